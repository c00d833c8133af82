#pragma once

#include <sys/types.h>

#include <set>
#include <string>
#include <unordered_set>
#include <utility>

#include "platform/file_system.h"

namespace smetko {

// The items running processes hold: open files and folders, working folders, mapped files.
// Sockets and FIFOs count as in use by their kind and need no entry here.
class ItemsInUse {
public:
    // Reads <procRoot>/<pid>/{fd/*,cwd,maps} of every process this user may read.
    void scan(const std::string& procRoot);

    // A quick test on the inode number alone: false means certainly not in use.
    bool mayHold(ino_t inode) const { return inodes_.contains(inode); }
    bool holds(dev_t device, ino_t inode) const;

private:
    std::unordered_set<ino_t> inodes_;
    std::set<std::pair<dev_t, ino_t>> open_;  // open descriptors and working folders
    std::unordered_set<ino_t> mapped_;         // maps name devices differently on some file systems
};

// The file-system object on Linux: every deletion is made relative to an open folder
// (openat/unlinkat), never following a link and never entering another mount.
// Read-only means "no owner write bit": such files and folders are deleted only with force. An
// item inside a folder that is itself read-only can still be deleted when the item qualifies:
// the folder gets its owner write bit for that moment and its mode back right after.
// In the temporary folder only the user's own items are touched.
class LinuxFileSystem final : public FileSystem {
public:
    explicit LinuxFileSystem(std::string procRoot = "/proc");

    std::optional<std::string> GetSpecialFolder(int which) override;
    std::unique_ptr<Folder> GetFolder(const std::string& path) override;
    bool DeleteFolder(const std::string& path, bool force, Naming naming) override;
    bool DeleteFile(const std::string& path, bool force, Naming naming) override;
    std::optional<std::string> folderToEmpty(std::string_view text) override;
    void beginStep() override;

private:
    bool deleteMatching(const std::string& path, bool force, Naming naming, bool folders);

    std::string procRoot_;
    ItemsInUse inUse_;
    uid_t uid_;
    std::string tempFolder_;  // resolved at each step, "" when there is none
};

}  // namespace smetko
