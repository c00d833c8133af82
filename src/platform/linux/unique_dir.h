/*
 * Closes a directory stream exactly once: it can be moved but not copied, and a move leaves the
 * source null.
 */
#pragma once

#include <dirent.h>

#include <utility>

namespace smetko {

// An open folder listing, closed with its owner.
class UniqueDir {
  public:
    explicit UniqueDir(DIR* dir = nullptr) : dir_(dir) {}
    ~UniqueDir() { reset(); }
    UniqueDir(UniqueDir&& other) noexcept : dir_(std::exchange(other.dir_, nullptr)) {}
    UniqueDir& operator=(UniqueDir&& other) noexcept {
        if (this != &other) {
            reset();
            dir_ = std::exchange(other.dir_, nullptr);
        }
        return *this;
    }
    DIR* get() const { return dir_; }
    // The descriptor stays the stream's own: closedir closes it, so a caller must not, and it ends
    // with reset.
    int fd() const { return dirfd(dir_); }
    explicit operator bool() const { return dir_ != nullptr; }
    void reset() {
        if (dir_ != nullptr) closedir(dir_);
        dir_ = nullptr;
    }

  private:
    DIR* dir_;
};

}  // namespace smetko
