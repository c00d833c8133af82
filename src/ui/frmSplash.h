#pragma once

#include "window/application.h"
#include "window/window.h"

namespace smetko {

// Shown for one second at an ordinary start; then it closes and the main window opens.
class frmSplash final : public ui::Window {
  public:
    explicit frmSplash(ui::Application& app);
    void Timer1_Timer();

    ui::Frame Frame1;
    ui::Image Image1;
    ui::Label Label1;
    ui::Label Label2;
    ui::Timer Timer1;
};

// The About window: version, copyright, the web link, and OK back to the main window.
class frmAbout final : public ui::Window {
  public:
    explicit frmAbout(ui::Application& app);

    ui::Image Image2;
    ui::Image Image1;
    ui::Label Label1;
    ui::Label Label2;
    ui::Label Label3;
    ui::Image Image4;
    ui::Button cmdOK;
};

}  // namespace smetko
