#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "platform/file_system.h"
#include "platform/linux/stat_ahead.h"
#include "platform/tally_counter.h"

namespace smetko {

// The items running processes hold: open files and folders, working folders, mapped files.
// Sockets and FIFOs count as in use by their kind and need no entry here.
class ItemsInUse {
  public:
    // Reads <procRoot>/<pid>/{fd/*,cwd,maps} of every process this user may read.
    void scan(const std::string& procRoot);

    bool holds(dev_t device, ino_t inode) const;

  private:
    std::set<std::pair<dev_t, ino_t>> open_;  // open, mapped, or a working folder
};

// What the rules need to know of a folder or item, read without following a link.
struct FolderIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    uid_t owner = 0;
    std::uint64_t bytes = 0;  // allocated
    std::uint64_t mount = 0;  // mount id, or the device where the kernel gives none
    bool mountRoot = false;
};

// The item a folder's collections handed out last, with what its listing said of it and the
// folder it lies in, open: deleting it right after goes through that handle, never through the
// folder's path again.
struct ListedItem {
    std::string path;
    unsigned char type = 0;              // DT_* of the listing, 0 when unknown
    const struct stat* known = nullptr;  // what fstatat said of it, while it is being handed out
    int folderFd = -1;
    std::uint64_t folderMount = 0;
    bool folderInTemp = false;
    // The temporary folder, which the collections recognise as they go down.
    dev_t tempDevice = 0;
    ino_t tempInode = 0;
};

struct Rules {
    const ItemsInUse& inUse;
    uid_t uid;
    bool force;
    dev_t tempDevice;
    ino_t tempInode;
    TallyCounter count;
    // The walk's second thread, which empties a folder while this one goes on with the next, and
    // what reads a folder's files' facts ahead on it; none on that thread itself.
    HelperThread* helper;
    StatAhead* ahead;

    // The rules for the content of a folder being deleted.
    Rules inside() const {
        Rules rules = *this;
        rules.count = count.inside();
        return rules;
    }
};

// Where an item the system refused to delete or replace (errno) counts: no permission, in use,
// or an error of the system.
std::uint64_t Tally::*refusalReason(int error);

// Calls `each` with the name of every entry of an open folder but "." and "..", from a listing
// of its own, so that the handle's own reading position stays. Entries may be deleted meanwhile.
void forEachName(int folderFd, const std::function<void(const char* name)>& each);

// The file-system object on Linux: every deletion is made relative to an open folder
// (openat/unlinkat), never following a link and never entering another mount.
// Read-only means "no owner write bit": such files and folders are deleted only with force. An
// item inside a folder that is itself read-only can still be deleted when the item qualifies:
// the folder gets its owner write bit for that moment and its mode back right after.
// In the temporary folder only the user's own items are touched.
class LinuxFileSystem final : public FileSystem {
  public:
    explicit LinuxFileSystem(std::string procRoot = "/proc");
    ~LinuxFileSystem() override;
    LinuxFileSystem(const LinuxFileSystem&) = delete;
    LinuxFileSystem& operator=(const LinuxFileSystem&) = delete;

    std::optional<std::string> GetSpecialFolder(int which) override;
    std::unique_ptr<Folder> GetFolder(const std::string& path) override;
    bool DeleteFolder(const std::string& path, bool force, Naming naming) override;
    bool DeleteFile(const std::string& path, bool force, Naming naming) override;
    FolderCheck checkFolderToEmpty(std::string_view text, FolderOrigin origin) override;

    // A folder handle the caller opened and checked itself (a trash), with what deletions
    // relative to it need to know; nullopt when the handle is no folder.
    struct HeldFolder {
        int fd;
        std::uint64_t mount;
    };
    static std::optional<HeldFolder> hold(int folderFd);

    // Deletion relative to a held folder, so that nothing is looked up by path again. The item
    // of that name goes (a real folder with its content, anything else as itself); true when it
    // is gone or was not there.
    bool removeAt(const HeldFolder& folder, const char* name, bool force);
    // Deletes everything in the held folder; true when it is empty afterwards.
    bool emptyAt(const HeldFolder& folder, bool force);

  protected:
    void startStep() override;

  private:
    Rules rules(bool force);
    bool deleteMatching(const std::string& path, bool force, Naming naming, bool folders);
    bool deleteOne(std::string_view folderPath, const char* name, const std::string& path,
                   bool folders, const Rules& rules);
    bool isTemporary(std::string_view folderPath, const FolderIdentity& facts) const;
    bool onKernelFileSystem(const std::string& folder) const;
    void forgetParent();

    std::string procRoot_;
    ItemsInUse inUse_;
    uid_t uid_;
    std::string tempFolder_;  // resolved at each step, "" when there is none
    dev_t tempDevice_ = 0;
    ino_t tempInode_ = 0;

    // The folder of the last single-item deletion, kept open for the next one in the same folder
    // (the sweep deletes a folder's files one by one). Dropped whenever a folder is deleted and
    // at each step.
    struct OpenParent {
        std::string path;
        int fd = -1;
        std::uint64_t mount = 0;
        bool inTemp = false;
    };
    OpenParent parent_;
    ListedItem listed_;
    HelperThread helper_;
    StatAhead ahead_{helper_};
};

}  // namespace smetko
