#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace smetko {

// The items running processes hold: open files and folders, working folders, mapped files.
// Sockets and FIFOs count as in use by their kind and need no entry here.
class ItemsInUse {
  public:
    // Reads <procRoot>/<pid>/{fd/*,cwd,maps} of every process this user may read.
    void scan(const std::string& procRoot);

    bool holds(dev_t device, ino_t inode) const;

  private:
    // Open, mapped, or a working folder; sorted once scanned. Looked up for every item a walk
    // deletes: a sorted array keeps the look-up to a few neighbouring cache lines.
    std::vector<std::pair<dev_t, ino_t>> open_;
};

}  // namespace smetko
