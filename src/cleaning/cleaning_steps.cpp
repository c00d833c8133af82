#include "cleaning/cleaning_steps.h"

#include "platform/path_text.h"
#include "settings/encodings.h"
#include "settings/schema.h"

namespace smetko {

StepResult emptyFolder(FileSystem& fileSystem, std::string_view folderText, FolderOrigin origin) {
    const FolderCheck folder = fileSystem.checkFolderToEmpty(folderText, origin);
    if (!folder) return StepResult::stopped(Obstacle::FolderRefused, folder.refusal);
    fileSystem.beginStep();
    // Folders before files; a failure of the first does not keep the second from running.
    fileSystem.DeleteFolder(folder.path + "*", true);
    fileSystem.DeleteFile(folder.path + "*.*", true);
    return {.ran = true, .tally = fileSystem.tally()};
}

void CleaningSteps::loadFields(std::unique_ptr<FileSystem> fs) {
    fileSystem = std::move(fs);
    tempPath.clear();
    report = {};
    if (fileSystem) {
        if (const auto temp = fileSystem->GetSpecialFolder(FileSystem::TemporaryFolder)) {
            tempPath = *temp + path_text::separatorOf(*temp);
        }
    }
    userFolder = store_.readSetting(schema::section::Temp, schema::key::UserF);
}

namespace {

// A step in a folder the system fills: what the system keeps there is no fault of the run.
StepResult systemFolderResult(const FileSystem& fileSystem, StepResult result) {
    if (fileSystem.deniedIsKept()) {
        result.tally.kept += result.tally.denied;
        result.tally.denied = 0;
    }
    return result;
}

}  // namespace

bool CleaningSteps::flagOn(std::string_view key) {
    return encoding::readFlag(store_.readSetting(schema::section::Temp, key));
}

void CleaningSteps::delTemp() {
    if (!flagOn(schema::key::Temp)) return;
    StepResult& result = resultOf(report, Step::Temp);
    if (!fileSystem) {
        result = StepResult::stopped(Obstacle::NoFileSystem);
    } else if (tempPath.empty()) {
        result = StepResult::stopped(Obstacle::NoTemporaryFolder);
    } else {
        result = systemFolderResult(*fileSystem,
                                    emptyFolder(*fileSystem, tempPath, FolderOrigin::System));
    }
}

void CleaningSteps::delRecent() {
    if (!flagOn(schema::key::Dok)) return;
    resultOf(report, Step::Recent) = {.ran = true, .tally = shell_.clearRecentDocuments()};
}

void CleaningSteps::delInternet() {
    if (!flagOn(schema::key::Int)) return;
    startDel();
}

void CleaningSteps::delBins() {
    if (!flagOn(schema::key::Kos)) return;
    resultOf(report, Step::Bins) = {.ran = true, .tally = shell_.emptyRecycleBins(window)};
    shell_.updateRecycleBinIcon();
}

void CleaningSteps::delUserDir() {
    if (!flagOn(schema::key::Dir)) return;
    resultOf(report, Step::UserDir) = fileSystem ? emptyFolder(*fileSystem, userFolder)
                                                 : StepResult::stopped(Obstacle::NoFileSystem);
}

StepResult CleaningSteps::sweep() {
    if (!fileSystem) return StepResult::stopped(Obstacle::NoFileSystem);
    // No path (the buffer came back without an end), no folder, or a folder no step may empty:
    // the sweep does nothing and the run goes on.
    const auto reported = shell_.specialFolderPath(window, SpecialFolder::InternetCache);
    if (!reported) return StepResult::stopped(Obstacle::NoCacheFolder);
    const FolderCheck cacheFolder = fileSystem->checkFolderToEmpty(*reported, FolderOrigin::System);
    if (!cacheFolder) return StepResult::stopped(Obstacle::FolderRefused, cacheFolder.refusal);
    fileSystem->beginStep();
    const auto folder = fileSystem->GetFolder(cacheFolder.path);
    if (!folder) return StepResult::stopped(Obstacle::FolderRefused, FolderRefusal::Missing);
    ListDisk(*folder);
    return systemFolderResult(*fileSystem, {.ran = true, .tally = fileSystem->tally()});
}

void CleaningSteps::ListDisk(Folder& myFolder) {
    myFolder.SubFolders([this](Folder& subFolder) {
        ListDisk(subFolder);
        delTempFelder(subFolder.Path());
    });
    myFolder.Files([this](const std::string& path) { delTempFile(path); });
}

// Single items are named literally: a name may hold "*" or "?" on Linux.
void CleaningSteps::delTempFelder(const std::string& tempFolder) {
    // Its content was gone through just before, and what stayed in it counted then.
    fileSystem->countLeftInside(false);
    fileSystem->DeleteFolder(tempFolder, false, Naming::Literal);
    fileSystem->countLeftInside(true);
}

void CleaningSteps::delTempFile(const std::string& tempFolder) {
    fileSystem->DeleteFile(tempFolder, true, Naming::Literal);
}

}  // namespace smetko
