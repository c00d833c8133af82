#include "platform/win32/windows_api.h"

#include "app/form_factory.h"
#include "cleaning/preview.h"
#include "platform/platform.h"
#include "platform/win32/desktop_win32.h"
#include "platform/win32/win32_toolkit.h"
#include "startup/basMain.h"
#include "window/application.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    SetProcessDPIAware();
    auto process = smetko::platform::processServices(0, nullptr);
    // "/?" and "--version" are answered in a message box, with nothing else done.
    if (const auto asked = smetko::basMain::informationAsked(process->argumentText())) {
        const std::string text = *asked == smetko::basMain::Information::Usage
                                     ? smetko::platform::wording().usage
                                     : smetko::basMain::versionLine();
        smetko::Win32Toolkit([] {
            return std::string();
        }).messageBox(nullptr, text, "Smetko", smetko::ui::MessageIcon::Information);
        return 0;
    }
    auto store = smetko::platform::openSettingsStore();
    auto shell = smetko::platform::createShell();
    auto autostart = smetko::platform::createAutostart();
    auto runLog = smetko::platform::createRunLog();
    smetko::Win32Desktop desktop;
    smetko::ui::Services services{*store,
                                  *process,
                                  *shell,
                                  desktop,
                                  *autostart,
                                  *runLog,
                                  smetko::platform::wording(),
                                  [] { return smetko::platform::createFileSystem(); },
                                  [] { return smetko::platform::createShell(); }};
    smetko::Win32Toolkit toolkit([&process] { return process->todayDateText(); });
    smetko::ui::Application app(services, toolkit, smetko::makeForm);

    smetko::basMain::Main(*process, *store, app);
    app.settle();
    if (app.quitRequested()) return 0;
    const int result = smetko::Win32Toolkit::run();
    smetko::Preview::waitForAll(1000);  // a measure still ending by itself
    return result;
}
