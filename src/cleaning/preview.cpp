#include "cleaning/preview.h"

#include <chrono>
#include <thread>

#include "cleaning/cleaning_steps.h"

namespace smetko {
namespace {

std::atomic<int> runningThreads{0};

}  // namespace

struct Preview::Job {
    std::atomic<bool> stop{false};
    std::string folder;
    AgeRules ages;
    std::vector<std::pair<Step, unsigned>> steps;  // with the measure each belongs to
};

Preview::Preview(ui::Application& app, Report report) : app_(app), report_(std::move(report)) {}

Preview::~Preview() {
    for (const auto& job : jobs_) job->stop = true;
    *alive_ = false;
}

void Preview::stop() {
    for (const auto& job : jobs_) job->stop = true;
    jobs_.clear();
    *alive_ = false;
    alive_ = std::make_shared<bool>(true);
}

void Preview::measure(std::string folder, const std::vector<Step>& steps, AgeRules ages) {
    auto job = std::make_shared<Job>();
    job->folder = std::move(folder);
    job->ages = ages;
    for (const Step step : steps)
        job->steps.emplace_back(step, ++newest_[static_cast<std::size_t>(step)]);
    // Jobs whose thread has ended are let go.
    std::erase_if(jobs_, [](const auto& earlier) { return earlier.use_count() == 1; });
    jobs_.push_back(job);
    ui::Services& services = app_.services();
    // What the thread needs, copied: the window and its preview may be gone before it ends.
    auto makeFileSystem = services.createFileSystem;
    auto makeShell = services.createShell;
    std::shared_ptr<ui::Poster> poster = app_.poster();
    // Reports reach this preview only while it lives (it lives on the windows' thread, where
    // they run) and the measure is the newest of its step.
    std::shared_ptr<bool> alive = alive_;
    Preview* self = this;
    const auto deliver = [poster, alive, self](Step step, unsigned measure,
                                               const StepResult& result) {
        poster->post([alive, self, step, measure, result] {
            if (!*alive || self->newest_[static_cast<std::size_t>(step)] != measure) return;
            self->report_(step, result);
        });
    };
    ++runningThreads;
    std::thread([job, makeFileSystem, makeShell, deliver] {
        std::unique_ptr<Shell> shell = makeShell ? makeShell() : nullptr;
        if (shell && !job->stop) {
            CleaningSteps steps(*shell);
            steps.setAction(Action::Measure);
            steps.setStop(&job->stop);
            steps.setAgeRules(job->ages.tempHours, job->ages.binDays);
            steps.takeFileSystem(makeFileSystem ? makeFileSystem() : nullptr);
            for (const auto& [step, measure] : job->steps) {
                if (job->stop) break;
                StepResult result;
                switch (step) {
                    case Step::Temp:
                        result = steps.tempStep();
                        break;
                    case Step::Recent:
                        result = steps.recentStep();
                        break;
                    case Step::Internet:
                        result = steps.internetStep();
                        break;
                    case Step::Bins:
                        result = steps.binsStep();
                        break;
                    case Step::UserDir:
                        result = steps.userDirStep(job->folder);
                        break;
                }
                if (!job->stop) deliver(step, measure, result);
            }
        }
        --runningThreads;
    }).detach();
}

int Preview::running() {
    return runningThreads;
}

void Preview::waitForAll(int milliseconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (runningThreads > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace smetko
