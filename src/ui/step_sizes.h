#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cleaning/preview.h"
#include "ui/folder_choice.h"
#include "window/controls.h"

namespace smetko::ui {

// Beside each step of a setup window, what it would free now, and under them what the ticked
// steps would free together ("Uvolní se asi 1,2 GB"): measured off the window's thread when the
// window opens and whenever it comes back to the front, a step again when it is ticked, the
// chosen folder again whenever it changes (half a second after the last change of the text).
// "…" while it counts; the window never waits for it, and a newer measure stops an older one.
class StepSizes {
  public:
    // The labels at the right of the frame, on the rows of the five steps' boxes; the total on
    // its own row under them.
    StepSizes(Window& window, Frame& frame, const std::array<CheckBox*, 5>& steps,
              FolderChoice& folder, int totalTop);

    // The profile editor's age rules: what they keep is not counted, and a step is measured again
    // once its number rests (half a second after its last change).
    void followAgeRules(NumberBox& tempHours, NumberBox& binDays);

    // Measuring starts (the window's load); it stops before a run, and with the window.
    void start();
    void stop();
    // Every step again, as it is now (the window is back in front): after start() only.
    void refresh();

    Label lblVel1, lblVel2, lblVel3, lblVel4, lblVel5;
    Label lblCelkem;
    Button cmdObsah;  // opens the list of what the Internet step would touch (frmMezipamet)
    Timer tmrSlozka;  // the chosen folder is measured again once its text rests
    Timer tmrVek;     // so is a step once its age rule rests

    // The Internet step's caches as chosen in the window (its defaults until then), which the
    // measure counts by and the window stores.
    CacheChoices caches;
    // Why the choices of caches cannot be changed here ("" while they can).
    std::string cachesHeld;
    // New choices: the Internet step is measured again by them.
    void chooseCaches(CacheChoices choices);
    // Runs whenever a measure of the Internet step arrives (the list of its caches follows it).
    std::function<void()> onInternetMeasured;

    // What was measured of each step so far (nothing while it is being counted).
    const std::optional<StepResult>& measured(Step step) const {
        return measured_[static_cast<std::size_t>(step)];
    }

  private:
    std::array<Label*, 5> labels() { return {&lblVel1, &lblVel2, &lblVel3, &lblVel4, &lblVel5}; }
    void counting(Step step);
    void tie(Step step);
    void show(Step step, const StepResult& result);
    void showTotal();
    MeasureRules ages() const;

    Window& window_;
    std::array<CheckBox*, 5> steps_;
    FolderChoice& folder_;
    std::array<std::optional<StepResult>, 5> measured_;
    NumberBox* tempHours_ = nullptr;
    NumberBox* binDays_ = nullptr;
    std::vector<Step> ageChanged_;  // steps whose rule changed since they were last measured
    bool started_ = false;
    Preview preview_;
};

// A window that shows what its steps would free (the setup windows): the list of the caches
// opened over it reads and changes its choices.
class MeasuringWindow {
  public:
    virtual ~MeasuringWindow() = default;
    virtual StepSizes& stepSizes() = 0;
};

}  // namespace smetko::ui
