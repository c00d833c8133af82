#pragma once

#include <memory>
#include <string>

#include "cleaning/run_report.h"
#include "platform/file_system.h"
#include "platform/shell.h"
#include "settings/settings_store.h"

namespace smetko {

// Empties one folder as the temporary-folder and selected-folder steps do: its subfolders, then
// its own files, both with force. The folder itself stays. Does nothing when the file-system
// object refuses the text as a folder to empty (see FileSystem::checkFolderToEmpty), and says
// so in the result.
StepResult emptyFolder(FileSystem& fileSystem, std::string_view folderText,
                       FolderOrigin origin = FolderOrigin::User);

// The five cleaning steps and the Internet cache sweep, on the fields that the run window fills
// when it loads. Each step reads its flag from the working section at the moment it runs and
// does nothing unless the flag is on; what each did is kept in the report.
class CleaningSteps {
  public:
    CleaningSteps(SettingsStore& store, Shell& shell) : store_(store), shell_(shell) {}

    // The load sequence's part: takes the file-system object (nullptr when it could not be made),
    // asks it for the temporary folder and reads "UserF". Without a file-system object or a
    // temporary folder, the steps that need them do nothing.
    void loadFields(std::unique_ptr<FileSystem> fs);

    void delTemp();
    void delRecent();
    void delInternet();
    void delBins();
    void delUserDir();

    // The Internet cache sweep: depth first, subfolders before files at each level, each
    // subfolder deleted (without force) after its own sweep, files deleted with force, the cache
    // folder itself kept.
    void startDel() { resultOf(report, Step::Internet) = sweep(); }
    void ListDisk(Folder& myFolder);
    void delTempFelder(const std::string& tempFolder);
    void delTempFile(const std::string& tempFolder);

    std::unique_ptr<FileSystem> fileSystem;
    std::string tempPath;    // the temporary folder with the separator appended, or ""
    std::string userFolder;  // the working section's "UserF"
    WindowHandle window = 0;
    RunReport report;

  private:
    bool flagOn(std::string_view key);
    StepResult sweep();

    SettingsStore& store_;
    Shell& shell_;
};

}  // namespace smetko
