#pragma once

#include "ui/folder_choice.h"
#include "ui/step_sizes.h"
#include "window/application.h"
#include "window/window.h"

namespace smetko {

// The quick-run window: the steps of one run, chosen here and started at once. It reads nothing
// from the settings, so it always opens as designed.
class frmNaS final : public ui::Window, public ui::MeasuringWindow {
  public:
    explicit frmNaS(ui::Application& app);

    void Form_Load() override;
    void Form_Activate() override { sizes.refresh(); }
    ui::StepSizes& stepSizes() override { return sizes; }
    void cmdStart_Click();

    // Declared in focus order; the frame is declared before what it holds.
    ui::Button cmdZpet;
    ui::Frame Frame1;
    ui::CheckBox ch1;
    ui::CheckBox ch2;
    ui::CheckBox ch3;
    ui::CheckBox ch4;
    ui::FolderChoice folder;  // ch5, txtDir, cmdDir
    ui::StepSizes sizes;      // what each step would free, and all ticked ones together
    ui::Button cmdStart;
    ui::Button cmdHelp;
};

}  // namespace smetko
