#include "cleaning/cleaning_steps.h"

#include "platform/path_text.h"
#include "settings/encodings.h"
#include "settings/schema.h"

namespace smetko {

StepResult emptyFolder(FileSystem& fileSystem, std::string_view folderText) {
    StepResult result{.ran = true};
    const FolderCheck folder = fileSystem.checkFolderToEmpty(folderText);
    if (!folder) {
        result.obstacle = Obstacle::FolderRefused;
        result.refusal = folder.refusal;
        return result;
    }
    fileSystem.beginStep();
    // Folders before files; a failure of the first does not keep the second from running.
    fileSystem.DeleteFolder(folder.path + "*", true);
    fileSystem.DeleteFile(folder.path + "*.*", true);
    result.tally = fileSystem.tally();
    return result;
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

bool CleaningSteps::flagOn(std::string_view key) {
    return encoding::readFlag(store_.readSetting(schema::section::Temp, key));
}

void CleaningSteps::delTemp() {
    if (!flagOn(schema::key::Temp)) return;
    StepResult& result = resultOf(report, Step::Temp);
    if (!fileSystem) {
        result = {.ran = true, .obstacle = Obstacle::NoFileSystem};
    } else if (tempPath.empty()) {
        result = {.ran = true, .obstacle = Obstacle::NoTemporaryFolder};
    } else {
        result = emptyFolder(*fileSystem, tempPath);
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
    StepResult& result = resultOf(report, Step::UserDir);
    result = fileSystem ? emptyFolder(*fileSystem, userFolder)
                        : StepResult{.ran = true, .obstacle = Obstacle::NoFileSystem};
}

StepResult CleaningSteps::sweep() {
    StepResult result{.ran = true};
    if (!fileSystem) {
        result.obstacle = Obstacle::NoFileSystem;
        return result;
    }
    // No path (the buffer came back without an end), no folder, or a folder no step may empty:
    // the sweep does nothing and the run goes on.
    const auto reported = shell_.specialFolderPath(window, SpecialFolder::InternetCache);
    if (!reported) {
        result.obstacle = Obstacle::NoCacheFolder;
        return result;
    }
    const FolderCheck cacheFolder = fileSystem->checkFolderToEmpty(*reported);
    if (!cacheFolder) {
        result.obstacle = Obstacle::FolderRefused;
        result.refusal = cacheFolder.refusal;
        return result;
    }
    fileSystem->beginStep();
    const auto folder = fileSystem->GetFolder(cacheFolder.path);
    if (!folder) {
        result.obstacle = Obstacle::FolderRefused;
        result.refusal = FolderRefusal::Missing;
        return result;
    }
    ListDisk(*folder);
    result.tally = fileSystem->tally();
    return result;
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
