#include "platform/linux/helper_thread.h"

#include <system_error>
#include <utility>

namespace smetko {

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

bool HelperThread::free() {
    return start() &&
           done_.load(std::memory_order_acquire) == handed_.load(std::memory_order_relaxed);
}

bool HelperThread::hand(std::function<void()> job) {
    if (!free()) return false;
    job_ = std::move(job);
    handed_.fetch_add(1, std::memory_order_release);
    handed_.notify_one();
    return true;
}

void HelperThread::wait() {
    const std::uint32_t handed = handed_.load(std::memory_order_relaxed);
    for (std::uint32_t done = done_.load(std::memory_order_acquire); done != handed;
         done = done_.load(std::memory_order_acquire)) {
        done_.wait(done, std::memory_order_acquire);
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
        done_.notify_one();
    }
}

}  // namespace smetko
