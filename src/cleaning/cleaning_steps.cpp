#include "cleaning/cleaning_steps.h"

#include "platform/path_text.h"
#include "settings/encodings.h"
#include "settings/schema.h"

namespace smetko {

void emptyFolder(FileSystem& fileSystem, std::string_view folderText) {
    const auto folder = fileSystem.folderToEmpty(folderText);
    if (!folder) return;
    fileSystem.beginStep();
    // Folders before files; a failure of the first does not keep the second from running.
    fileSystem.DeleteFolder(*folder + "*", true);
    fileSystem.DeleteFile(*folder + "*.*", true);
}

void CleaningSteps::loadFields(std::unique_ptr<FileSystem> fs) {
    fileSystem = std::move(fs);
    tempPath.clear();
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
    if (!flagOn(schema::key::Temp) || !fileSystem) return;
    emptyFolder(*fileSystem, tempPath);
}

void CleaningSteps::delRecent() {
    if (!flagOn(schema::key::Dok)) return;
    shell_.clearRecentDocuments();
}

void CleaningSteps::delInternet() {
    if (!flagOn(schema::key::Int)) return;
    startDel();
}

void CleaningSteps::delBins() {
    if (!flagOn(schema::key::Kos)) return;
    shell_.emptyRecycleBins(window);
    shell_.updateRecycleBinIcon();
}

void CleaningSteps::delUserDir() {
    if (!flagOn(schema::key::Dir) || !fileSystem) return;
    emptyFolder(*fileSystem, userFolder);
}

void CleaningSteps::startDel() {
    if (!fileSystem) return;
    // No path (the buffer came back without an end), no folder, or a folder no step may empty:
    // the sweep does nothing and the run goes on.
    const auto reported = shell_.specialFolderPath(window, SpecialFolder::InternetCache);
    if (!reported) return;
    const auto cacheFolder = fileSystem->folderToEmpty(*reported);
    if (!cacheFolder) return;
    fileSystem->beginStep();
    const auto folder = fileSystem->GetFolder(*cacheFolder);
    if (!folder) return;
    ListDisk(*folder);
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
    fileSystem->DeleteFolder(tempFolder, false, Naming::Literal);
}

void CleaningSteps::delTempFile(const std::string& tempFolder) {
    fileSystem->DeleteFile(tempFolder, true, Naming::Literal);
}

}  // namespace smetko
