#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace smetko {

// Whether a processor is free for one more thread of this process now: fewer threads ready to
// run on the machine (the caller among them) than processors the process may use. Looked up
// anew at most every 20 ms.
bool processorFree();

// A second thread for the walks of one file system object: it takes one job at a time from the
// thread that owns it, and only when it has none, so that the owner never waits for a job it
// could have done itself. Started at the first job; never on a single processor, and handed a
// job only while `mayRun` says a processor is free for it: two threads that take turns on one
// processor cost more than one doing it all.
class HelperThread {
  public:
    explicit HelperThread(std::function<bool()> mayRun = processorFree)
        : mayRun_(std::move(mayRun)) {}
    ~HelperThread();
    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;

    // True when the helper is there, has no job, and a processor is free for it.
    bool free();
    // Runs `job` on the helper and true, when it is there and has no job; false, and nothing
    // run, otherwise. Ask free() first. A job that throws is abandoned where it threw.
    bool hand(std::function<void()> job);
    // Until the job handed last is done.
    void wait();

  private:
    bool start();
    bool idle();
    void loop();

    std::function<bool()> mayRun_;
    std::function<void()> job_;
    // A job is handed by raising `handed_`, and done once `done_` has reached it.
    std::atomic<std::uint32_t> handed_{0};
    std::atomic<std::uint32_t> done_{0};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    bool tried_ = false;
};

}  // namespace smetko
