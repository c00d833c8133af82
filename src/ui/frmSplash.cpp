#include "ui/frmSplash.h"

#include "build_settings.h"
#include "ui/HTMLHelp.h"

namespace smetko {
namespace {

ui::WindowStyle splashStyle() {
    ui::WindowStyle style;
    style.border = ui::Border::FixedDialog;
    style.titleBar = false;
    style.controlBox = false;
    style.inTaskbar = false;
    return style;
}

ui::WindowStyle aboutStyle() {
    ui::WindowStyle style;
    style.border = ui::Border::FixedDialog;
    style.inTaskbar = false;
    style.icon = ui::Picture::AboutIcon;
    return style;
}

constexpr ui::Color kBlue{0, 0, 255};

}  // namespace

frmSplash::frmSplash(ui::Application& app)
    : Window(app, FormId::frmSplash, "", 2325, 2445, splashStyle()),
      Frame1(*this, {.name = "Frame1", .place = {80, 0, 2160, 2355}}),
      Image1(*this, {.name = "Image1",
                     .parent = &Frame1,
                     .place = {240, 240, 1500, 1530},
                     .picture = ui::Picture::SplashImage}),
      Label1(*this, {.name = "Label1",
                     .parent = &Frame1,
                     .place = {120, 1800, 855, 255},
                     .text = kVersionText}),
      Label2(*this, {.name = "Label2",
                     .parent = &Frame1,
                     .place = {120, 2040, 1935, 255},
                     .text = kCopyrightText}),
      Timer1(*this, {.name = "Timer1", .enabled = true, .interval = 1000}) {
    Timer1.onTimer = [this] { Timer1_Timer(); };
}

void frmSplash::Timer1_Timer() {
    Timer1.setRunning(false);
    ui::Application& application = app();
    close();
    application.open(FormId::frmMain);
}

frmAbout::frmAbout(ui::Application& app)
    : Window(app, FormId::frmAbout, "O programu", 2250, 2580, aboutStyle()),
      Image2(
          *this,
          {.name = "Image2", .place = {120, 120, 1665, 630}, .picture = ui::Picture::AboutImage}),
      Image1(*this,
             {.name = "Image1", .place = {1440, 720, 510, 510}, .picture = ui::Picture::AboutIcon}),
      Label1(*this, {.name = "Label1",
                     .place = {120, 960, 1335, 255},
                     .text = kVersionText,
                     .transparent = true}),
      Label2(*this, {.name = "Label2",
                     .place = {120, 1200, 2055, 255},
                     .text = kCopyrightText,
                     .transparent = true}),
      Label3(*this, {.name = "Label3",
                     .place = {398, 1560, 1455, 255},
                     .text = webAddressText(),
                     .color = kBlue,
                     .transparent = true,
                     .handCursor = true}),
      Image4(*this, {.name = "Image4",
                     .place = {533, 1800, 1185, 285},
                     .handCursor = true,
                     .accessibleName = "Webová stránka programu",
                     .picture = ui::Picture::WebLink}),
      cmdOK(*this, {.name = "cmdOK", .place = {698, 2160, 855, 375}, .text = "&OK"}) {
    focusOnOpen = &cmdOK;
    setDialogButtons(&cmdOK, &cmdOK);
    Label3.onClick = [this] { openWebLink(this->app()); };
    Image4.onClick = [this] { openWebLink(this->app()); };
    cmdOK.onClick = [this] { leadTo(FormId::frmMain); };
}

}  // namespace smetko
