#pragma once

#include <string>

#include "ui/folder_choice.h"
#include "ui/step_sizes.h"
#include "window/application.h"
#include "window/window.h"

namespace smetko {

// The profile editor: one profile's name, steps with their age rules, folder, "close after the
// run" and on/off. The
// settings window names the profile ("User1" or "User2") in its hidden label lblStr just before
// it opens the editor; every read and write goes to that section.
class frmUNaS final : public ui::Window, public ui::MeasuringWindow {
  public:
    explicit frmUNaS(ui::Application& app);

    void Form_Load() override;
    void Form_Activate() override { sizes.refresh(); }
    ui::StepSizes& stepSizes() override { return sizes; }
    void cmdSave_Click();
    const std::string& section() const { return section_; }

    ui::Frame Frame1;
    ui::Label Label1;
    ui::TextBox txtJmeno;
    ui::CheckBox ch1;
    ui::Label Label2;          // the temporary folder's age rule: "Ponechat … za posledních"
    ui::NumberBox txtTempHod;  // hours, "TempHod"
    ui::Label Label3;          // "hodin"
    ui::CheckBox ch2;
    ui::CheckBox ch3;
    ui::CheckBox ch4;
    ui::Label Label4;         // the bins' age rule
    ui::NumberBox txtKosDni;  // days, "KosDni"
    ui::Label Label5;         // "dní"
    ui::FolderChoice folder;  // ch5, txtDir, cmdDir
    ui::CheckBox ch6;
    ui::StepSizes sizes;  // what each step would free, and all ticked ones together
    ui::Frame Frame2;
    ui::OptionButton z1;
    ui::OptionButton z0;
    ui::Button cmdStorno;
    ui::Button cmdSave;
    ui::Button cmdHelp;

  private:
    std::string section_;
};

}  // namespace smetko
