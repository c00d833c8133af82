#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace smetko {

// The items running processes hold: open files and folders, working folders, mapped files.
// Sockets and FIFOs count as in use by their kind and need no entry here.
//
// An item is known by its device and inode, as they were when the processes were read. An inode
// held then may have been let go of and freed since, and given to an item made later: such an
// item, which looks held, has changed since the reading began, and is looked for again among what
// the other processes hold now and what this one held then (now it holds the folders it walks).
class ItemsInUse {
  public:
    // Reads <procRoot>/<pid>/{fd/*,cwd,maps} of every process this user may read.
    void scan(const std::string& procRoot);

    // `changed`: the newest of the item's times, in seconds.
    bool holds(dev_t device, ino_t inode, std::int64_t changed) const;

    // At most this many fresh readings per scan; past them an item that looks held stays held.
    static constexpr int kMostLooksAgain = 16;

  private:
    using Items = std::vector<std::pair<dev_t, ino_t>>;
    // What the processes hold, unsorted; with `own`, this process's part apart, else none of it.
    static Items read(const std::string& procRoot, Items* own);

    // Open, mapped, or a working folder; sorted once scanned. Looked up for every item a walk
    // deletes: a sorted array keeps the look-up to a few neighbouring cache lines.
    Items open_;
    Items own_;  // of them, what this process held
    std::string procRoot_;
    std::int64_t since_ = 0;  // seconds, the file systems' clock, when the reading began
    mutable std::atomic<int> looksAgain_{0};  // from both threads of a walk
};

}  // namespace smetko
