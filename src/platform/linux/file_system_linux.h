#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/linux/helper_thread.h"
#include "platform/linux/items_in_use.h"
#include "platform/linux/stat_ahead.h"
#include "platform/linux/unique_fd.h"
#include "platform/linux/walk.h"

namespace smetko {

class LinuxFolder;

// The item a folder's collections handed out last, with what its listing said of it and the
// folder it lies in, open: deleting it right after goes through that handle, never through the
// folder's path again. With the folders the sweep has open, from the top down.
struct ListedItem {
    std::string path;
    unsigned char type = 0;              // DT_* of the listing, 0 when unknown
    const struct stat* known = nullptr;  // what fstatat said of it, while it is being handed out
    walk::OpenFolder folder;             // where it lies
    // The folder that handed it out, which hears whether it went; and for a folder handed out
    // for its own deletion, whether all its content went (would go, when measuring).
    LinuxFolder* holder = nullptr;
    bool contentGone = true;
    // The temporary folder, which the collections recognise as they go down.
    dev_t tempDevice = 0;
    ino_t tempInode = 0;
    std::vector<LinuxFolder*> open;
};

// Calls `each` with the name of every entry of an open folder but "." and "..", from a listing
// of its own, so that the handle's own reading position stays. Entries may be deleted meanwhile.
void forEachName(int folderFd, const std::function<void(const char* name)>& each);

// The file-system object on Linux: every deletion is made relative to an open folder, never
// following a link and never entering another mount (see walk.h, which it hands its work to).
// Read-only means "no owner write bit": such files and folders are deleted only with force. An
// item inside a folder that is itself read-only can still be deleted when the item qualifies:
// the folder gets its owner write bit for that moment and its mode back right after.
// In the temporary folder only the user's own items are touched.
//
// The folder a check accepted stays open: DeleteFolder and DeleteFile on items of that folder,
// and GetFolder of it, work through that handle, so that what was checked is what is emptied.
class LinuxFileSystem final : public FileSystem {
  public:
    // `processorFree`: whether the walks' second thread may take a job now (see HelperThread).
    explicit LinuxFileSystem(std::string procRoot = "/proc",
                             std::function<bool()> processorFree = smetko::processorFree);
    ~LinuxFileSystem() override;
    LinuxFileSystem(const LinuxFileSystem&) = delete;
    LinuxFileSystem& operator=(const LinuxFileSystem&) = delete;

    // The user database whose people's homes no folder to empty may hold: a file in the form of
    // /etc/passwd instead of the system's own (tests).
    void setUserDatabase(std::string file) { userDatabase_ = std::move(file); }

    std::optional<std::string> GetSpecialFolder(int which) override;
    std::unique_ptr<Folder> GetFolder(const std::string& path) override;
    bool DeleteFolder(const std::string& path, bool force, Naming naming) override;
    bool DeleteFile(const std::string& path, bool force, Naming naming) override;
    // The text is followed component by component, links included, each opened without
    // following it; a component another user could swap (see isSwappable) refuses the folder.
    FolderCheck checkFolderToEmpty(std::string_view text, FolderOrigin origin) override;
    bool sweepContent(const std::string& folderPath) override;
    // Through the handle the folder was listed by.
    bool sweepFolder(Folder& folder) override;
    // Through the folder's listing, as DeleteFile with wildcards goes through its folder.
    bool sweepFiles(Folder& folder, const std::function<bool(const char*)>& take) override;
    // On the walks' second thread, while it is free, for a folder lying directly in the one
    // GetFolder handed out, whose handle stays open meanwhile.
    bool sweepAway(Folder& folder, const std::function<void(const Tally&)>& done) override;
    void settleSweeps(bool wait = true) override;

    // A folder handle the caller opened and checked itself (a trash), with what deletions
    // relative to it need to know; nullopt when the handle is no folder.
    static std::optional<walk::OpenFolder> hold(int folderFd);

    // Deletion relative to a held folder, so that nothing is looked up by path again. The item
    // of that name goes (a real folder with its content, anything else as itself); true when it
    // is gone or was not there.
    bool removeAt(const walk::OpenFolder& folder, const char* name, bool force);
    // Deletes everything in the held folder; true when it is empty afterwards.
    bool emptyAt(const walk::OpenFolder& folder, bool force);
    // The same, telling `went` the name of each item of the folder itself that it removed (not
    // every one), all before it returns: beside the walk, on the other thread while that is free,
    // or on this one. `went` must be safe to call on either.
    bool emptyAt(const walk::OpenFolder& folder, bool force,
                 const std::function<void(const char*)>& went);

  protected:
    void startStep() override;

  private:
    walk::Rules rules(bool force);
    // A step's start but for what running processes hold, which readInUse() reads.
    void prepareStep();
    void readInUse();
    bool deleteMatching(const std::string& path, bool force, Naming naming, bool folders);
    bool deleteOne(std::string_view folderPath, const char* name, const std::string& path,
                   bool folders, const walk::Rules& rules);
    // The folder of a path, open: the checked folder's handle when it is that folder.
    std::optional<walk::OpenFolder> openFolder(std::string_view folderPath, UniqueFd& owned);
    bool isTemporary(std::string_view folderPath, const walk::Facts& facts) const;
    bool onKernelFileSystem(int folderFd) const;
    void forgetParent();
    // Waits for a sweep handed away and forgets it, uncounted.
    void dropSweep();

    std::string procRoot_;
    std::string userDatabase_;  // "" for the system's own
    ItemsInUse inUse_;
    bool inUseRead_ = false;  // since the step began
    walk::Caller caller_;
    std::string tempFolder_;  // resolved at each step, "" when there is none
    dev_t tempDevice_ = 0;
    ino_t tempInode_ = 0;
    walk::AgeRule age_;
    walk::LinkCount links_;

    // The folder the last check accepted, open.
    struct Checked {
        std::string path;  // resolved, without the final separator
        UniqueFd fd;
    };
    Checked checked_;

    // The folder of the last single-item deletion, kept open for the next one in the same folder
    // (the sweep deletes a folder's files one by one). Dropped whenever a folder is deleted and
    // at each step.
    struct OpenParent {
        std::string path;
        UniqueFd fd;
        walk::OpenFolder folder;
    };
    OpenParent parent_;
    ListedItem listed_;
    HelperThread helper_;
    StatAhead ahead_{helper_};
    StatAhead helperAhead_{helper_.owner()};
    struct SweptAway;
    std::unique_ptr<SweptAway> away_;  // running on helper_, or done and not yet settled
};

// Whether another user than root could swap the entry of a folder for something else: the
// folder is writable by others (another owner, or group or others with write permission), and
// no sticky bit of a folder of the user or root keeps the entry, the user's or root's, in place.
bool isSwappable(const struct stat& folder, const struct stat& entry, uid_t uid);

}  // namespace smetko
