#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "cleaning/known_caches.h"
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
// does nothing unless the flag is on; what each did is kept in the report. The same steps count
// what they would do instead when told to measure (a preview), through the very same calls.
class CleaningSteps {
  public:
    CleaningSteps(SettingsStore& store, Shell& shell) : store_(&store), shell_(shell) {}
    // Without the settings: only the steps' work (see tempStep and the others), as a preview does.
    explicit CleaningSteps(Shell& shell) : shell_(shell) {}

    // The load sequence's part: takes the file-system object (nullptr when it could not be made),
    // asks it for the temporary folder and reads "UserF". Without a file-system object or a
    // temporary folder, the steps that need them do nothing.
    void loadFields(std::unique_ptr<FileSystem> fs);
    // Takes the file-system object and asks it for the temporary folder; nothing is read.
    void takeFileSystem(std::unique_ptr<FileSystem> fs);

    // Deletes (as it does unless told otherwise), or only counts what the steps would delete.
    void setAction(Action action);
    // Raised from any thread, the step in progress ends as soon as it can.
    void setStop(const std::atomic<bool>* stop);

    // The age rules of tempStep and binsStep: temporary items changed within `tempHours` hours
    // and bin items deleted within `binDays` days stay; 0: none. They count from now, as the
    // clock says (seconds since the epoch). The run's steps take theirs from the working
    // section ("TempHod", "KosDni").
    void setAgeRules(int tempHours, int binDays);
    // What the Internet step deletes of the caches it knows, against their kinds' defaults. The
    // run's step takes them from the working section ("IntPonechat", "IntMazat").
    void setCacheChoices(CacheChoices choices) { cacheChoices_ = std::move(choices); }
    std::function<std::int64_t()> clock = [] {
        return static_cast<std::int64_t>(std::time(nullptr));
    };

    void delTemp();
    void delRecent();
    void delInternet();
    void delBins();
    void delUserDir();

    // What each step does, whatever its flag says.
    StepResult tempStep();
    StepResult recentStep();
    StepResult internetStep() { return sweep(); }
    StepResult binsStep();
    StepResult userDirStep(std::string_view folder);
    // The one of them that `step` names; `folder` is the chosen folder of the last step.
    StepResult stepOf(Step step, std::string_view folder);

    // The Internet cache sweep: depth first, subfolders before files at each level, each
    // subfolder deleted (without force) after its own sweep, files deleted with force, the cache
    // folder itself kept. A file system with a walk of its own for these rules does it in one
    // (FileSystem::sweepContent); ListDisk goes through the cache item by item otherwise.
    // The caches of the table (see knownCaches) are swept by the same rules, each by the choice
    // made of it: on Windows after the system's cache folder, in %LOCALAPPDATA%; on Linux they
    // lie in the cache folder, whose other folders go as a whole. A cache that a running
    // browser holds stays; one kept by choice is measured, to say what stayed.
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
    int ageRule(std::string_view key, int most);
    bool stopped() const { return stop_ != nullptr && stop_->load(std::memory_order_relaxed); }
    StepResult sweep();
    friend class CacheWalk;

    SettingsStore* store_ = nullptr;
    Shell& shell_;
    Action action_ = Action::Delete;
    const std::atomic<bool>* stop_ = nullptr;
    int tempHours_ = 0;
    int binDays_ = 0;
    CacheChoices cacheChoices_;
};

}  // namespace smetko
