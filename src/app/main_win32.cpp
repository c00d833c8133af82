#include "platform/win32/windows_api.h"

#include "app/form_factory.h"
#include "cleaning/dry_run.h"
#include "cleaning/preview.h"
#include "platform/platform.h"
#include "platform/win32/desktop_win32.h"
#include "platform/win32/utf.h"
#include "platform/win32/win32_toolkit.h"
#include "startup/basMain.h"
#include "startup/startup_shortcut.h"
#include "window/application.h"

namespace {

// A text for whoever started the program from a command line: on the stream it was given (a
// pipe or a file, in UTF-8), else on the console it was started from, else in a message box.
void tell(const std::string& text, bool problem) {
    HANDLE stream = GetStdHandle(problem ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if ((stream == nullptr || stream == INVALID_HANDLE_VALUE) &&
        AttachConsole(ATTACH_PARENT_PROCESS)) {
        stream = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                             nullptr);
    }
    if (stream != nullptr && stream != INVALID_HANDLE_VALUE) {
        DWORD mode = 0;
        DWORD written = 0;
        if (GetConsoleMode(stream, &mode)) {
            std::wstring wide = smetko::win32::wide(text);
            for (std::size_t at = 0; (at = wide.find(L'\n', at)) != std::wstring::npos; at += 2)
                wide.insert(at, 1, L'\r');
            if (WriteConsoleW(stream, wide.c_str(), static_cast<DWORD>(wide.size()), &written,
                              nullptr))
                return;
        } else if (WriteFile(stream, text.data(), static_cast<DWORD>(text.size()), &written,
                             nullptr)) {
            return;
        }
    }
    smetko::Win32Toolkit([] { return std::string(); })
        .messageBox(
            nullptr, text, "Smetko",
            problem ? smetko::ui::MessageIcon::Warning : smetko::ui::MessageIcon::Information);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    SetProcessDPIAware();
    auto process = smetko::platform::processServices(0, nullptr);
    // What the command line asks to be told, with nothing else done.
    if (const auto asked = smetko::basMain::informationAsked(process->argumentText())) {
        tell(*asked == smetko::basMain::Information::Usage
                 ? smetko::basMain::usage(smetko::platform::wording(),
                                          *smetko::platform::openSettingsStore())
                 : smetko::basMain::versionLine() + "\n",
             false);
        return 0;
    }
    if (smetko::basMain::malformed(process->argumentText())) {
        tell(smetko::platform::wording().usage, true);
        return 2;
    }
    auto store = smetko::platform::openSettingsStore();
    // A preview: nothing is deleted or written, and no window opens but for its message.
    if (const auto dryRun = smetko::basMain::dryRunAsked(process->argumentText())) {
        auto shell = smetko::platform::createShell();
        tell(smetko::dryRun(*store, smetko::platform::createFileSystem(), *shell,
                            smetko::platform::wording(), dryRun->profile),
             false);
        return 0;
    }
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

    // A run that another Smetko keeps from starting ends with code 1, silently (at logon no one
    // is there to read it).
    smetko::startup::yieldToMachineEntry(*shell, *autostart);
    const smetko::basMain::Start start = smetko::basMain::Main(*process, *store, app);
    smetko::basMain::recordWhyNothingRan(start, *process, *store, *runLog,
                                         smetko::platform::wording());
    if (start == smetko::basMain::Start::RunRefused) return 1;
    app.settle();
    if (app.quitRequested()) return 0;
    const int result = smetko::Win32Toolkit::run();
    smetko::Preview::waitForAll(1000);  // a measure still ending by itself
    return result;
}
