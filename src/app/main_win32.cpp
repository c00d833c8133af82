#include "platform/win32/windows_api.h"

#include "app/form_factory.h"
#include "platform/platform.h"
#include "platform/win32/desktop_win32.h"
#include "platform/win32/win32_toolkit.h"
#include "startup/basMain.h"
#include "ui/application.h"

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
    smetko::Win32Desktop desktop;
    smetko::ui::Services services{
        *store, *process, *shell, desktop, *autostart, smetko::platform::wording(), [] {
            return smetko::platform::createFileSystem();
        }};
    smetko::Win32Toolkit toolkit([&process] { return process->todayDateText(); });
    smetko::ui::Application app(services, toolkit, smetko::makeForm);

    smetko::basMain::Main(*process, *store, app);
    app.settle();
    if (app.quitRequested()) return 0;
    return smetko::Win32Toolkit::run();
}
