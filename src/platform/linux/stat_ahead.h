#pragma once

#include <sys/stat.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/linux/helper_thread.h"

namespace smetko {

// What fstatat says of the items of one folder, read on the helper thread ahead of the thread
// that deletes them. A deletion needs the item's facts (owner, kind, inode, size) first; with
// them read ahead, the deleting thread is left with the unlinkat alone.
//
// The names of a folder's items are gathered (at most kMost), then `run` goes through them in
// their order. An item the helper has not reached yet is read on the calling thread, so that the
// helper never holds a deletion up; while the helper has another job, or where there is none (one
// processor), every item is read there. Nothing is ever decided from what the helper read without
// the same rules as before: it only moves the fstatat earlier, as a listing moves the names
// earlier.
//
// One gathering at a time: `run` must not be called again from its own callback, and nothing may
// be added meanwhile (see `free`). Its owner's walks gather only while it is free.
class StatAhead {
  public:
    static constexpr std::size_t kMost = 256;

    explicit StatAhead(HelperThread& helper) : helper_(helper) {}
    StatAhead(const StatAhead&) = delete;
    StatAhead& operator=(const StatAhead&) = delete;

    // Nothing gathered and not running: a caller may gather.
    bool free() const { return !running_ && starts_.empty(); }
    // Names gathered and not yet run.
    bool gathering() const { return !running_ && !starts_.empty(); }
    // Forgets what was gathered, unread.
    void discard() {
        text_.clear();
        starts_.clear();
    }
    bool full() const { return starts_.size() == kMost; }
    void add(const char* name);

    // Calls `each` with every gathered name, in order, and its facts, or nullptr and the errno
    // of fstatat (AT_SYMLINK_NOFOLLOW) relative to `folderFd`. Empties the gathering.
    using Each = std::function<void(const char* name, const struct stat* item, int error)>;
    void run(int folderFd, const Each& each);
    // Gathers one more name, and runs the gathering once it is full.
    void gather(int folderFd, const char* name, const Each& each);

  private:
    enum : std::uint8_t { kOpen, kHelper, kCaller, kReady };

    const char* name(std::size_t item) const;
    void help();
    void look(int folderFd, std::size_t item);

    std::string text_;                   // the gathered names, each ending in NUL
    std::vector<std::uint32_t> starts_;  // where each begins in text_
    std::array<struct stat, kMost> facts_{};
    std::array<int, kMost> errors_{};
    std::array<std::atomic<std::uint8_t>, kMost> states_{};
    int folderFd_ = -1;
    bool running_ = false;
    HelperThread& helper_;
};

}  // namespace smetko
