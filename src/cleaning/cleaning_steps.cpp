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

void CleaningSteps::takeFileSystem(std::unique_ptr<FileSystem> fs) {
    fileSystem = std::move(fs);
    tempPath.clear();
    report = {};
    if (fileSystem) {
        fileSystem->setAction(action_);
        fileSystem->setStop(stop_);
        if (const auto temp = fileSystem->GetSpecialFolder(FileSystem::TemporaryFolder)) {
            tempPath = *temp + path_text::separatorOf(*temp);
        }
    }
}

void CleaningSteps::loadFields(std::unique_ptr<FileSystem> fs) {
    takeFileSystem(std::move(fs));
    userFolder = store_ != nullptr ? store_->readSetting(schema::section::Temp, schema::key::UserF)
                                   : std::string();
}

void CleaningSteps::setAction(Action action) {
    action_ = action;
    shell_.setAction(action);
    if (fileSystem) fileSystem->setAction(action);
}

void CleaningSteps::setStop(const std::atomic<bool>* stop) {
    stop_ = stop;
    shell_.setStop(stop);
    if (fileSystem) fileSystem->setStop(stop);
}

void CleaningSteps::setAgeRules(int tempHours, int binDays) {
    tempHours_ = tempHours;
    binDays_ = binDays;
}

bool CleaningSteps::flagOn(std::string_view key) {
    return store_ != nullptr && encoding::readFlag(store_->readSetting(schema::section::Temp, key));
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

StepResult CleaningSteps::tempStep() {
    if (!fileSystem) return StepResult::stopped(Obstacle::NoFileSystem);
    if (tempPath.empty()) return StepResult::stopped(Obstacle::NoTemporaryFolder);
    if (tempHours_ > 0) fileSystem->keepChangedSince(clock() - std::int64_t{tempHours_} * 3600);
    StepResult result =
        systemFolderResult(*fileSystem, emptyFolder(*fileSystem, tempPath, FolderOrigin::System));
    fileSystem->keepChangedSince(std::nullopt);
    return result;
}

StepResult CleaningSteps::recentStep() {
    return {.ran = true, .tally = shell_.clearRecentDocuments()};
}

StepResult CleaningSteps::binsStep() {
    if (binDays_ > 0) shell_.keepDeletedSince(clock() - std::int64_t{binDays_} * 86400);
    StepResult result{.ran = true, .tally = shell_.emptyRecycleBins(window)};
    shell_.keepDeletedSince(std::nullopt);
    if (action_ == Action::Delete) shell_.updateRecycleBinIcon();
    return result;
}

StepResult CleaningSteps::userDirStep(std::string_view folder) {
    return fileSystem ? emptyFolder(*fileSystem, folder)
                      : StepResult::stopped(Obstacle::NoFileSystem);
}

StepResult CleaningSteps::stepOf(Step step, std::string_view folder) {
    switch (step) {
        case Step::Temp:
            return tempStep();
        case Step::Recent:
            return recentStep();
        case Step::Internet:
            return internetStep();
        case Step::Bins:
            return binsStep();
        case Step::UserDir:
            break;
    }
    return userDirStep(folder);
}

int CleaningSteps::ageRule(std::string_view key, int most) {
    return store_ != nullptr
               ? encoding::readWholeNumber(store_->readSetting(schema::section::Temp, key), most)
               : 0;
}

void CleaningSteps::delTemp() {
    if (!flagOn(schema::key::Temp)) return;
    tempHours_ = ageRule(schema::key::TempHod, schema::kMostKeptHours);
    resultOf(report, Step::Temp) = tempStep();
}

void CleaningSteps::delRecent() {
    if (flagOn(schema::key::Dok)) resultOf(report, Step::Recent) = recentStep();
}

void CleaningSteps::delInternet() {
    if (!flagOn(schema::key::Int)) return;
    startDel();
}

void CleaningSteps::delBins() {
    if (!flagOn(schema::key::Kos)) return;
    binDays_ = ageRule(schema::key::KosDni, schema::kMostKeptDays);
    resultOf(report, Step::Bins) = binsStep();
}

void CleaningSteps::delUserDir() {
    if (flagOn(schema::key::Dir)) resultOf(report, Step::UserDir) = userDirStep(userFolder);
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
    if (!fileSystem->sweepContent(cacheFolder.path)) {
        const auto folder = fileSystem->GetFolder(cacheFolder.path);
        if (!folder) return StepResult::stopped(Obstacle::FolderRefused, FolderRefusal::Missing);
        ListDisk(*folder);
    }
    return systemFolderResult(*fileSystem, {.ran = true, .tally = fileSystem->tally()});
}

void CleaningSteps::ListDisk(Folder& myFolder) {
    if (stopped()) return;
    myFolder.SubFolders([this](Folder& subFolder) {
        if (stopped()) return;
        ListDisk(subFolder);
        delTempFelder(subFolder.Path());
    });
    myFolder.Files([this](const std::string& path) {
        if (!stopped()) delTempFile(path);
    });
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
