#include "platform/linux/helper_thread.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <system_error>
#include <utility>

namespace smetko {
namespace {

// Processors this process may run on.
int allowedProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return CPU_COUNT(&set);
}

// Threads ready to run on the whole machine now, the caller among them (the fourth field of
// /proc/loadavg, "running/all"); nullopt when it cannot be read.
std::optional<int> runningThreads() {
    const int fd = open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char text[128];
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    if (got <= 0) return std::nullopt;
    text[got] = '\0';
    const char* field = text;
    for (int skip = 0; skip < 3 && field != nullptr; ++skip) {
        field = std::strchr(field, ' ');
        if (field != nullptr) ++field;
    }
    if (field == nullptr) return std::nullopt;
    char* end = nullptr;
    const long running = std::strtol(field, &end, 10);
    if (end == field || *end != '/' || running < 0 || running > INT_MAX) return std::nullopt;
    return static_cast<int>(running);
}

}  // namespace

bool processorFree() {
    static const int processors = allowedProcessors();
    if (processors < 2) return false;
    // One answer for a while: the look costs three calls, a hand-off is far cheaper. A "no" holds
    // briefly: a thread of the system that was ready for a moment (one freeing what was deleted,
    // say, or the helper itself on its way to sleep) is no reason to work alone for long, and
    // another program that keeps a processor busy is still seen at every look.
    thread_local std::int64_t lookedAt = -1;
    thread_local bool free = true;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    const std::int64_t ms = static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    if (lookedAt < 0 || ms - lookedAt >= (free ? 20 : 2)) {
        lookedAt = ms;
        const std::optional<int> running = runningThreads();
        free = !running || *running < processors;
    }
    return free;
}

HelperThread::~HelperThread() {
    if (!thread_.joinable()) return;
    wait();
    stopping_.store(true, std::memory_order_relaxed);
    handed_.fetch_add(1, std::memory_order_release);
    handed_.notify_one();
    thread_.join();
}

bool HelperThread::start() {
    if (thread_.joinable()) return true;
    if (tried_) return false;
    tried_ = true;
    if (std::thread::hardware_concurrency() < 2) return false;
    try {
        thread_ = std::thread([this] { loop(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool HelperThread::idle() {
    return start() &&
           done_.load(std::memory_order_acquire) == handed_.load(std::memory_order_relaxed);
}

bool HelperThread::free() {
    return idle() && mayRun_();
}

bool HelperThread::hand(std::function<void()> job) {
    // Whether a processor is free was asked by free() just before, where it matters.
    if (!idle()) return false;
    job_ = std::move(job);
    handed_.fetch_add(1, std::memory_order_release);
    handed_.notify_one();
    return true;
}

void HelperThread::wait() {
    const std::uint32_t handed = handed_.load(std::memory_order_relaxed);
    if (done_.load(std::memory_order_acquire) == handed) return;
    ownerWaits_.store(true, std::memory_order_seq_cst);
    for (;;) {
        const std::uint32_t seen = events_.load(std::memory_order_acquire);
        if (done_.load(std::memory_order_acquire) == handed) break;
        if (backHanded_.load(std::memory_order_acquire) !=
            backDone_.load(std::memory_order_relaxed)) {
            runHandedBack();
            continue;
        }
        events_.wait(seen, std::memory_order_acquire);
    }
    // The job is done, and with it all it handed back.
    ownerWaits_.store(false, std::memory_order_relaxed);
}

void HelperThread::runHandedBack() {
    try {
        back_();
    } catch (...) {  // NOLINT(bugprone-empty-catch): the job that handed it sees what is undone
    }
    back_ = nullptr;
    backDone_.store(backHanded_.load(std::memory_order_relaxed), std::memory_order_release);
    backDone_.notify_one();
}

bool HelperThread::Owner::free() {
    return thread_.ownerWaits_.load(std::memory_order_acquire) &&
           thread_.backDone_.load(std::memory_order_acquire) ==
               thread_.backHanded_.load(std::memory_order_relaxed);
}

bool HelperThread::Owner::hand(std::function<void()> job) {
    // Only the helper thread hands back, from within the job its owner waits for.
    if (!free()) return false;
    thread_.back_ = std::move(job);
    thread_.backHanded_.fetch_add(1, std::memory_order_release);
    thread_.events_.fetch_add(1, std::memory_order_release);
    thread_.events_.notify_one();
    return true;
}

void HelperThread::Owner::wait() {
    const std::uint32_t handed = thread_.backHanded_.load(std::memory_order_relaxed);
    for (std::uint32_t done = thread_.backDone_.load(std::memory_order_acquire); done != handed;
         done = thread_.backDone_.load(std::memory_order_acquire)) {
        thread_.backDone_.wait(done, std::memory_order_acquire);
    }
}

void HelperThread::loop() {
    std::uint32_t seen = 0;
    for (;;) {
        handed_.wait(seen, std::memory_order_acquire);
        seen = handed_.load(std::memory_order_acquire);
        if (stopping_.load(std::memory_order_relaxed)) return;
        try {
            job_();
        } catch (...) {  // NOLINT(bugprone-empty-catch): the job's owner sees what it left undone
        }
        job_ = nullptr;
        done_.store(seen, std::memory_order_release);
        events_.fetch_add(1, std::memory_order_release);
        events_.notify_one();
    }
}

}  // namespace smetko
