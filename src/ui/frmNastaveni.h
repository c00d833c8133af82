#pragma once

#include <memory>
#include <vector>

#include "window/application.h"
#include "window/window.h"

namespace smetko {

// The program settings window: whether and how a profile runs at logon (saved to "Prog" and
// carried out by the Startup entry), and a summary of both profiles with the way to edit each.
class frmNastaveni final : public ui::Window {
  public:
    explicit frmNastaveni(ui::Application& app);

    void Form_Load() override;
    void chStart_Click();
    void cmdSSave_Click();
    void cmdC_Click(std::string_view profile);
    // The close box, "OK" and "Nastavit" leave the window; with start options changed and not
    // saved, the user is asked first whether to save them.
    void closeBox() override;
    bool unsaved() const { return unsaved_; }

    // Spuštění
    ui::Frame Frame3;
    ui::CheckBox chStart;
    ui::OptionButton o1;
    ui::OptionButton o2;
    ui::Button cmdSSave;
    ui::Frame Frame5;
    ui::OptionButton op1;
    ui::OptionButton op2;
    // Vlastní čištění
    ui::Label Label1;
    ui::Line Line1;
    ui::Line Line2;
    ui::Frame Frame1;
    ui::Label stav1, temp1, start1, int1, kos1, dir1, exit1;
    ui::Button cmdC1;
    ui::Frame Frame2;
    ui::Label stav2, temp2, start2, int2, kos2, dir2, exit2;
    ui::Button cmdC2;
    ui::Button cmdOk;
    ui::Button cmdHelp;
    ui::Label lblStr;  // never shown: the profile the editor is to edit

  private:
    // Saves the start options and brings the Startup entry in line; false when nothing could be
    // saved (the user was told why).
    bool save();
    // A logon run of a profile that is switched off: asks whether to switch it on ("Ano"), to
    // save as it stands ("Ne") or to stay ("Storno", false).
    bool offerToSwitchOn();
    // The value labels' names: their row's caption with the value ("Temp: ANO").
    void nameValues();
    bool mayLeave();

    std::vector<std::unique_ptr<ui::Label>> rowCaptions_;
    bool unsaved_ = false;
};

}  // namespace smetko
