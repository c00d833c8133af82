#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/helper_thread.h"

namespace smetko {

// What fstatat says of the items of one folder, read on the helper thread ahead of the thread
// that deletes them. A deletion needs the item's facts (owner, kind, inode, size) first; with
// them read ahead, the deleting thread is left with the unlinkat alone.
//
// The names of a folder's items are gathered with their inode numbers (at most kMost, or
// kMostText bytes of names), then `run` goes through them, a gathering of kSortFrom names or more
// in the order of their inodes: on the file systems of today an item's inode lies in a table, and
// deleting many items in the table's order touches each of its blocks once rather than again and
// again, as a listing's order (by the names' hashes) does. A smaller gathering keeps the
// listing's order, which is the order of the entries in the folder's own blocks: finding each
// entry there costs less, and that outweighs the table while its part fits in the caches.
//
// An item the helper has not reached yet is read on the calling thread, so that the helper never
// holds a deletion up; while the helper has another job, or where there is none (one processor),
// the caller reads the items itself, and hands the rest of the gathering to the helper as soon as
// it is free. Nothing is ever decided from what the helper read without the same rules as
// before: it only moves the fstatat earlier, as a listing moves the names earlier.
//
// One gathering at a time: `run` must not be called again from its own callback, and nothing may
// be added meanwhile (see `free`). Its owner's walks gather only while it is free.
//
// Each lies on cache lines of its own. A file system keeps two side by side, one for the walk on
// each thread, and `run` writes its place for every item: where the object came to lie so that
// this place shared a line with the other's names, each thread's next item missed the cache. On
// 1,000 folders of 100 files the cache step took 1.109 of the floor's processor time so, 1.085
// with lines of their own (sixteen rounds).
class alignas(64) StatAhead {
  public:
    // A folder of up to kMost items is gathered whole, and so deleted in one pass through the
    // inodes' order. On ext4, a folder of 100,000 files went in gatherings of 65,536 names in
    // 0.95 to 0.99 of the time of gatherings of 16,384, for 0.96 to 0.99 of the processor time
    // (one thread alone went as fast in gatherings of 16,384 as of 131,072). The memory stays
    // bounded: the names, and the facts at one cache line each, about 7 MB at most.
    static constexpr std::size_t kMost = 65536;
    static constexpr std::size_t kMostText = std::size_t{2048} * 1024;
    // Measured on ext4: folders of 1,000 and 3,300 files went a tenth faster in the listing's
    // order, of 10,000 the same, of 33,000 and 100,000 a tenth faster in the inodes' order.
    static constexpr std::size_t kSortFrom = 8192;
    // The helper's share of a large gathering (see `run`). Two threads deleting in one folder
    // wait for each other on its lock, and the waiting one spins: on ext4, a folder of 100,000
    // files went, against no share, in 0.96 to 0.98 of the time for 1.04 of the processor time
    // with a sixteenth, in 0.95 to 0.99 for 0.99 to 1.03 with a thirty-second; against a
    // sixteenth, a thirty-second took 0.98 to 1.02 of the time for 0.96 to 0.98 of the
    // processor time (five series of 7 to 15 rounds).
    static constexpr std::size_t kShareOf = 32;
    // Only the largest gatherings are shared: in smaller folders the walk's other ways of sharing
    // keep both threads busy in folders of their own, and a share only added to the processor
    // time (a chain of folders of 5,000 files: 1.04 of the floor's from 256 names, 1.02 from
    // 8,192, in the same time).
    static constexpr std::size_t kShareFrom = 8192;

    explicit StatAhead(Helper& helper) : helper_(helper) {}
    StatAhead(const StatAhead&) = delete;
    StatAhead& operator=(const StatAhead&) = delete;

    // Nothing gathered and not running: a caller may gather.
    bool free() const { return !running_ && entries_.empty(); }
    // Names gathered and not yet run.
    bool gathering() const { return !running_ && !entries_.empty(); }
    // Forgets what was gathered, unread.
    void discard() {
        text_.clear();
        entries_.clear();
    }
    bool full() const { return entries_.size() == kMost || text_.size() >= kMostText; }
    // One more name, with the inode its listing gave (the order only: nothing is decided by it).
    void add(const char* name, ino_t inode);

    // Calls `each` with every gathered name, in the order of their inodes (from kSortFrom names;
    // else as gathered), and its facts, or nullptr and the errno of fstatat (AT_SYMLINK_NOFOLLOW)
    // relative to `folderFd`. The facts are those the rules read (see Looked), and hold for the
    // call only. Empties the gathering.
    using Each = std::function<void(const char* name, const struct stat* item, int error)>;
    // `share`, where given, is called on the helper with the last part of a gathering (a
    // kShareOf of what is left when the helper comes, from kShareFrom items) and the facts it
    // read itself, through its own handle of the folder (`folderFd`), while `each` is called
    // with the rest; it must be safe to call there. `run` returns once both are done.
    using Share =
        std::function<void(int folderFd, const char* name, const struct stat* item, int error)>;
    void run(int folderFd, const Each& each, const Share* share = nullptr);
    // Gathers one more name, and runs the gathering once it is full: then true.
    bool gather(int folderFd, const char* name, ino_t inode, const Each& each,
                const Share* share = nullptr);

  private:
    enum : std::uint8_t { kOpen, kHelper, kCaller, kReady };

    struct Entry {
        ino_t inode;
        std::uint32_t start;  // where its name begins in text_
    };

    // What the rules read of an item's facts, in one cache line: written on the thread that
    // looked, read on the one that decides. A `struct stat` spans three. The times to the
    // second, as the age rule reads them.
    struct alignas(64) Looked {
        dev_t device;
        ino_t inode;
        nlink_t links;
        blkcnt_t blocks;
        time_t modified;
        time_t changed;
        mode_t mode;
        uid_t owner;
        gid_t group;
        int error;  // of fstatat; the rest holds only when it is 0
    };
    static_assert(sizeof(Looked) == 64);

    const char* name(std::size_t item) const;
    bool handOver();
    void help();
    // fstatat of the item into `facts` (the looking thread's own): 0 or its errno.
    int look(int folderFd, std::size_t item, struct stat& facts) const;
    // What the rules read of a look, kept for the caller (only what the helper read ahead).
    void keep(std::size_t item, const struct stat& facts, int error);
    // The facts that were looked at, back in a `struct stat`; every other field (and the times'
    // nanoseconds) zero.
    static void unpack(const Looked& looked, struct stat& facts);

    std::string text_;  // the gathered names, each ending in NUL
    std::vector<Entry> entries_;
    std::vector<Looked> looked_;  // as many as the largest gathering so far
    std::unique_ptr<std::atomic<std::uint8_t>[]> states_;  // kMost, made at the first run
    std::size_t count_ = 0;                                // items of the running gathering
    std::atomic<std::size_t> reached_{0};  // where the caller is: the helper starts there
    std::size_t shareFrom_ = 0;            // the caller's part ends here (count_: not shared)
    const Share* share_ = nullptr;
    int folderFd_ = -1;
    bool running_ = false;
    Helper& helper_;
};

}  // namespace smetko
