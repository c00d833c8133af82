#pragma once

#include <sys/types.h>

#include <set>
#include <string>
#include <utility>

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

}  // namespace smetko
