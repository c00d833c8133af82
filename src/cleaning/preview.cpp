#include "cleaning/preview.h"

#include <algorithm>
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
    MeasureRules rules;
    std::vector<std::pair<Step, unsigned>> steps;  // with the measure each belongs to
    std::array<std::atomic<bool>, 5> measured{};   // per step: its result was handed over
};

Preview::Preview(ui::Application& app, Report report) : app_(app), report_(std::move(report)) {}

Preview::~Preview() {
    if (job_) job_->stop = true;
    *alive_ = false;
}

void Preview::stop() {
    if (job_) job_->stop = true;
    job_.reset();
    *alive_ = false;
    alive_ = std::make_shared<bool>(true);
}

void Preview::measure(std::string folder, std::vector<Step> steps, MeasureRules rules) {
    // A newer measure replaces the one in progress: that one stops at once, and what it had not
    // measured yet is measured by this one, with the newest folder and age rules.
    if (job_) {
        job_->stop = true;
        for (const auto& [step, measure] : job_->steps) {
            if (!job_->measured[static_cast<std::size_t>(step)] &&
                std::find(steps.begin(), steps.end(), step) == steps.end())
                steps.push_back(step);
        }
    }
    auto job = std::make_shared<Job>();
    job->folder = std::move(folder);
    job->rules = std::move(rules);
    std::sort(steps.begin(), steps.end());  // in the order a run takes them
    for (const Step step : steps)
        job->steps.emplace_back(step, ++newest_[static_cast<std::size_t>(step)]);
    job_ = job;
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
            steps.setAgeRules(job->rules.tempHours, job->rules.binDays);
            steps.setCacheChoices(job->rules.caches);
            steps.takeFileSystem(makeFileSystem ? makeFileSystem() : nullptr);
            for (const auto& [step, measure] : job->steps) {
                if (job->stop) break;
                const StepResult result = steps.stepOf(step, job->folder);
                if (job->stop) break;
                deliver(step, measure, result);
                job->measured[static_cast<std::size_t>(step)] = true;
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
