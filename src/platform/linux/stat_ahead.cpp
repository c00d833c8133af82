#include "platform/linux/stat_ahead.h"

#include <fcntl.h>

#include <cerrno>
#include <thread>

#include "platform/linux/unique_fd.h"

namespace smetko {
namespace {

// Below this many items, waking the helper costs more than the fstatat calls it would take over.
constexpr std::size_t kWorthHelp = 8;

void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

void StatAhead::add(const char* name) {
    starts_.push_back(static_cast<std::uint32_t>(text_.size()));
    text_.append(name).push_back('\0');
}

void StatAhead::gather(int folderFd, const char* name, const Each& each) {
    add(name);
    if (full()) run(folderFd, each);
}

const char* StatAhead::name(std::size_t item) const {
    return text_.data() + starts_[item];
}

void StatAhead::look(int folderFd, std::size_t item) {
    errors_[item] =
        fstatat(folderFd, name(item), &facts_[item], AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

void StatAhead::help() {
    // A handle of its own to the same folder ("." of the caller's): a handle both threads used
    // would have its count raised and lowered by every call of each, from two processors, which
    // costs the deleting thread more than the fstatat saves it.
    const UniqueFd own(openat(folderFd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const int folderFd = own ? own.get() : folderFd_;
    for (std::size_t item = 0; item < starts_.size(); ++item) {
        std::uint8_t open = kOpen;
        if (!states_[item].compare_exchange_strong(open, kHelper, std::memory_order_acquire)) {
            continue;  // the caller got there first
        }
        look(folderFd, item);
        states_[item].store(kReady, std::memory_order_release);
    }
}

void StatAhead::run(int folderFd, const Each& each) {
    if (starts_.empty()) return;
    running_ = true;
    folderFd_ = folderFd;
    const std::size_t count = starts_.size();
    for (std::size_t item = 0; item < count; ++item) {
        states_[item].store(kOpen, std::memory_order_relaxed);
    }
    const bool helped = count >= kWorthHelp && helper_.free() && helper_.hand([this] { help(); });
    for (std::size_t item = 0; item < count; ++item) {
        std::uint8_t open = kOpen;
        if (!helped ||
            states_[item].compare_exchange_strong(open, kCaller, std::memory_order_acquire)) {
            look(folderFd, item);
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
        }
        each(name(item), errors_[item] == 0 ? &facts_[item] : nullptr, errors_[item]);
    }
    // The helper reads the gathering until it is done with it.
    if (helped) helper_.wait();
    text_.clear();
    starts_.clear();
    running_ = false;
}

}  // namespace smetko
