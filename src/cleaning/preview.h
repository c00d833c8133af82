#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cleaning/known_caches.h"
#include "cleaning/run_report.h"
#include "window/application.h"

namespace smetko {

// What a measure counts with, as a run would: the age rules (see CleaningSteps::setAgeRules; 0:
// none) and the caches chosen (see CleaningSteps::setCacheChoices).
struct MeasureRules {
    int tempHours = 0;
    int binDays = 0;
    CacheChoices caches;
};

// What the steps would remove and free now, counted off the windows' thread with a file-system
// object and a shell of its own, through the very steps a run calls (see CleaningSteps): each
// result reaches the window on its own thread, as it comes. A window never waits for it: stop()
// and dropping the preview end the counting at once (the thread ends by itself as soon as it
// notices, and whatever it still finds is dropped).
class Preview {
  public:
    using Report = std::function<void(Step, const StepResult&)>;

    // `report` runs on the windows' thread, for each step measured.
    Preview(ui::Application& app, Report report);
    ~Preview();
    Preview(const Preview&) = delete;
    Preview& operator=(const Preview&) = delete;

    // Measures the steps given, the chosen folder being `folder`, with the rules given. A
    // measure still in progress stops, and the steps it had not measured yet are measured by this
    // one: one measure at a time, and only the newest result of a step is reported.
    void measure(std::string folder, std::vector<Step> steps, MeasureRules rules = {});
    void measureAll(std::string folder, MeasureRules rules = {}) {
        measure(std::move(folder),
                {Step::Temp, Step::Recent, Step::Internet, Step::Bins, Step::UserDir},
                std::move(rules));
    }
    // Every measure in progress ends; nothing more is reported.
    void stop();

    // Until every measuring thread of the program has ended, or the time is up (the program's
    // end waits a little for them).
    static void waitForAll(int milliseconds);
    // How many measuring threads of the program are still running.
    static int running();

  private:
    struct Job;
    ui::Application& app_;
    Report report_;
    std::shared_ptr<Job> job_;          // the measure in progress, or the last one
    std::array<unsigned, 5> newest_{};  // per step: the measure whose result counts
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // false: reports are dropped
};

}  // namespace smetko
