#include "platform/linux/stat_ahead.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "platform/linux/unique_fd.h"

namespace smetko {
namespace {

// Below this many items, waking the helper costs more than the fstatat calls it would take over.
constexpr std::size_t kWorthHelp = 8;
// While the caller reads the items itself, it asks this often whether the helper became free.
constexpr std::size_t kAskAgain = 64;

void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

void StatAhead::add(const char* name, ino_t inode) {
    entries_.push_back({inode, static_cast<std::uint32_t>(text_.size())});
    text_.append(name).push_back('\0');
}

bool StatAhead::gather(int folderFd, const char* name, ino_t inode, const Each& each,
                       const Share* share) {
    add(name, inode);
    if (!full()) return false;
    run(folderFd, each, share);
    return true;
}

const char* StatAhead::name(std::size_t item) const {
    return text_.data() + entries_[item].start;
}

int StatAhead::look(int folderFd, std::size_t item, struct stat& facts) const {
    return fstatat(folderFd, name(item), &facts, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

void StatAhead::keep(std::size_t item, const struct stat& facts, int error) {
    Looked& looked = looked_[item];
    looked.error = error;
    if (error != 0) return;
    looked.device = facts.st_dev;
    looked.inode = facts.st_ino;
    looked.links = facts.st_nlink;
    looked.blocks = facts.st_blocks;
    looked.modified = facts.st_mtim.tv_sec;
    looked.changed = facts.st_ctim.tv_sec;
    looked.mode = facts.st_mode;
    looked.owner = facts.st_uid;
    looked.group = facts.st_gid;
}

void StatAhead::unpack(const Looked& looked, struct stat& facts) {
    facts = {};
    facts.st_dev = looked.device;
    facts.st_ino = looked.inode;
    facts.st_nlink = looked.links;
    facts.st_blocks = looked.blocks;
    facts.st_mtim.tv_sec = looked.modified;
    facts.st_ctim.tv_sec = looked.changed;
    facts.st_mode = looked.mode;
    facts.st_uid = looked.owner;
    facts.st_gid = looked.group;
}

bool StatAhead::handOver() {
    return helper_.free() && helper_.hand([this] { help(); });
}

void StatAhead::help() {
    // A handle of its own to the same folder ("." of the caller's): a handle both threads used
    // would have its count raised and lowered by every call of each, from two processors, which
    // costs the deleting thread more than the fstatat saves it.
    const UniqueFd own(openat(folderFd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const int folderFd = own ? own.get() : folderFd_;
    // Its own part first, all of it, then ahead of the caller in the caller's part.
    struct stat facts {};
    for (std::size_t item = shareFrom_; item < count_; ++item) {
        const int error = look(folderFd, item, facts);
        (*share_)(folderFd, name(item), error == 0 ? &facts : nullptr, error);
    }
    // What lies before the caller's place it has read itself, or is reading.
    for (std::size_t item = reached_.load(std::memory_order_relaxed); item < shareFrom_; ++item) {
        std::uint8_t open = kOpen;
        if (!states_[item].compare_exchange_strong(open, kHelper, std::memory_order_acquire)) {
            continue;  // the caller got there first
        }
        keep(item, facts, look(folderFd, item, facts));
        states_[item].store(kReady, std::memory_order_release);
    }
}

void StatAhead::run(int folderFd, const Each& each, const Share* share) {
    if (entries_.empty()) return;
    if (entries_.size() >= kSortFrom) {
        std::sort(entries_.begin(), entries_.end(),
                  [](const Entry& a, const Entry& b) { return a.inode < b.inode; });
    }
    count_ = entries_.size();
    if (looked_.size() < count_) looked_.resize(count_);
    if (!states_) states_ = std::make_unique<std::atomic<std::uint8_t>[]>(kMost);
    for (std::size_t item = 0; item < count_; ++item) {
        states_[item].store(kOpen, std::memory_order_relaxed);
    }
    reached_.store(0, std::memory_order_relaxed);
    running_ = true;
    folderFd_ = folderFd;
    share_ = share;
    shareFrom_ = count_;
    bool helped = false;
    // Whatever `each` does, the helper is done with this gathering before it is emptied.
    struct Done {
        StatAhead& ahead;
        const bool& helped;
        ~Done() {
            if (helped) ahead.helper_.wait();
            ahead.text_.clear();
            ahead.entries_.clear();
            ahead.running_ = false;
        }
    } done{*this, helped};
    struct stat facts {};
    for (std::size_t item = 0; item < shareFrom_; ++item) {
        reached_.store(item, std::memory_order_relaxed);
        if (!helped && item % kAskAgain == 0 && count_ - item >= kWorthHelp) {
            // The helper's part is settled before it comes, and stays as it is.
            if (share_ != nullptr && count_ - item >= kShareFrom)
                shareFrom_ = count_ - (count_ - item) / kShareOf;
            helped = handOver();
            if (!helped) shareFrom_ = count_;
        }
        std::uint8_t open = kOpen;
        int error = 0;
        if (!helped ||
            states_[item].compare_exchange_strong(open, kCaller, std::memory_order_acquire)) {
            error = look(folderFd, item, facts);
        } else {
            // The helper has it in hand: one fstatat away.
            for (unsigned spins = 0; states_[item].load(std::memory_order_acquire) != kReady;
                 ++spins) {
                if (spins < 1000) {
                    pause();
                } else {
                    std::this_thread::yield();
                }
            }
            error = looked_[item].error;
            if (error == 0) unpack(looked_[item], facts);
        }
        each(name(item), error == 0 ? &facts : nullptr, error);
    }
}

}  // namespace smetko
