#pragma once

#include "window/application.h"
#include "window/window.h"

namespace smetko {

// The main window: the three ways to clean, the program's settings, About, help, the web link,
// and the date of the last cleaning in the status bar.
class frmMain final : public ui::Window {
  public:
    explicit frmMain(ui::Application& app);

    void Form_Load() override;
    void cmdUs_Click(std::string_view profile);
    // A damaged settings file that was set aside is told of once.
    void tellSetAside();
    // An age rule of a profile that does not read keeps all it can: said once a run of the program.
    void tellUnreadableRules();

    ui::Frame Frame1;
    ui::Button cmdNaS;
    ui::Button cmdUs1;
    ui::Button cmdUs2;
    ui::Button cmdSetup;
    ui::Button cmdAbout;
    ui::Button cmdHelp;
    ui::Button cmdExit;
    ui::Image img1;
    ui::Image img2;
    ui::StatusBar StatusBar1;
};

}  // namespace smetko
