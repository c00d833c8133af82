#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace smetko {

// Whether a processor is free for one more thread of this process now: fewer threads ready to
// run on the machine (the caller among them) than processors the process may use. Looked up
// anew at most every 20 ms while the answer is yes, every 2 ms while it is no.
bool processorFree();

// Someone who takes one job at a time from a thread that owns it, and only when it has none.
class Helper {
  public:
    virtual ~Helper() = default;
    // True when a job handed now would start at once.
    virtual bool free() = 0;
    // Runs `job` and true, when free; false, and nothing run, otherwise. A job that throws is
    // abandoned where it threw.
    virtual bool hand(std::function<void()> job) = 0;
    // Until the job handed last is done.
    virtual void wait() = 0;
};

// A second thread for the walks of one file system object: it takes one job at a time from the
// thread that owns it, and only when it has none, so that the owner never waits for a job it
// could have done itself. Started at the first job; never on a single processor, and handed a
// job only while `mayRun` says a processor is free for it: two threads that take turns on one
// processor cost more than one doing it all.
//
// While the owner waits for a job, it is a helper of that job in turn (`owner()`): the job may
// hand it jobs of its own that hand nothing further (reading ahead, deleting a folder's files),
// which the owner runs until its job is done.
class HelperThread final : public Helper {
  public:
    explicit HelperThread(std::function<bool()> mayRun = processorFree)
        : mayRun_(std::move(mayRun)), owner_(*this) {}
    ~HelperThread() override;
    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;

    // True when the helper is there, has no job, and a processor is free for it.
    bool free() override;
    // Ask free() first.
    bool hand(std::function<void()> job) override;
    // Runs what a job hands back meanwhile.
    void wait() override;

    // The owning thread as a helper, for the jobs running on this one; free while it waits.
    Helper& owner() { return owner_; }

  private:
    class Owner final : public Helper {
      public:
        explicit Owner(HelperThread& thread) : thread_(thread) {}
        bool free() override;
        bool hand(std::function<void()> job) override;
        void wait() override;

      private:
        HelperThread& thread_;
    };

    bool start();
    bool idle();
    void loop();
    void runHandedBack();

    std::function<bool()> mayRun_;
    std::function<void()> job_;
    // A job is handed by raising `handed_`, and done once `done_` has reached it.
    std::atomic<std::uint32_t> handed_{0};
    std::atomic<std::uint32_t> done_{0};
    std::atomic<bool> stopping_{false};
    // What a job hands back to its owner, the same way.
    std::function<void()> back_;
    std::atomic<std::uint32_t> backHanded_{0};
    std::atomic<std::uint32_t> backDone_{0};
    std::atomic<bool> ownerWaits_{false};
    // Raised whenever a job is done or one is handed back: what a waiting owner sleeps on.
    std::atomic<std::uint32_t> events_{0};
    Owner owner_;
    std::thread thread_;
    bool tried_ = false;
};

}  // namespace smetko
