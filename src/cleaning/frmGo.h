#pragma once

#include "cleaning/cleaning_steps.h"
#include "window/application.h"
#include "window/window.h"

namespace smetko {

// The run window, one design in two modes: frmGo (an interactive run, which ends with a message
// and the main window unless "Exit" is on) and frmGoStart (a start-up run, which just ends).
// About a second after it opens, the first tick of Timer2 runs the five steps with no other
// event handled, advancing the bar after each.
class frmGo final : public ui::Window {
  public:
    enum class Mode { Interactive, Startup };

    frmGo(ui::Application& app, Mode mode);

    void Form_Load() override;
    void closeBox() override {}  // the window has no close box
    void Timer1_Timer();
    void Timer2_Timer();

    Mode mode() const { return mode_; }
    CleaningSteps& steps() { return steps_; }

    ui::Label lblStav;
    ui::Image i1;
    ui::Image i2;
    ui::ProgressBar Bar1;
    ui::Timer Timer1;
    ui::Timer Timer2;

  private:
    void addToBar(double amount);

    Mode mode_;
    CleaningSteps steps_;
    std::string runName_;  // as the record of runs names it
};

}  // namespace smetko
