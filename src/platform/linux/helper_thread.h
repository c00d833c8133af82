#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace smetko {

// A second thread for the walks of one file system object: it takes one job at a time from the
// thread that owns it, and only when it has none, so that the owner never waits for a job it
// could have done itself. Started at the first job; never on a single processor.
class HelperThread {
  public:
    HelperThread() = default;
    ~HelperThread();
    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;

    // True when the helper is there and has no job.
    bool free();
    // Runs `job` on the helper and true, when it is there and free; false, and nothing run,
    // otherwise. A job that throws is abandoned where it threw.
    bool hand(std::function<void()> job);
    // Until the job handed last is done.
    void wait();

  private:
    bool start();
    void loop();

    std::function<void()> job_;
    // A job is handed by raising `handed_`, and done once `done_` has reached it.
    std::atomic<std::uint32_t> handed_{0};
    std::atomic<std::uint32_t> done_{0};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    bool tried_ = false;
};

}  // namespace smetko
