#include <sys/resource.h>

#include <QApplication>
#include <QIcon>
#include <QSocketNotifier>
#include <cstdio>
#include <optional>
#include <string>

#include "app/form_factory.h"
#include "cleaning/dry_run.h"
#include "cleaning/preview.h"
#include "platform/linux/desktop_linux.h"
#include "platform/linux/process_linux.h"
#include "platform/linux/qt_toolkit.h"
#include "platform/platform.h"
#include "startup/basMain.h"
#include "startup/startup_shortcut.h"
#include "window/application.h"

namespace {

// As system services do: the soft limit of open files raised to the hard one. Deleting needs only
// a few handles whatever the depth; the rest of the program may use what the system allows.
void raiseOpenFileLimit() {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
}

// The window the start asks for, opened once there is a toolkit to open it in.
struct FirstWindow final : smetko::FormOpener {
    void show(smetko::FormId form) override { this->form = form; }
    void nameNextRun(const std::string& name) override { runName = name; }
    std::optional<smetko::FormId> form;
    std::string runName;
};

}  // namespace

int main(int argc, char** argv) {
    raiseOpenFileLimit();
    auto process = smetko::platform::processServices(argc, argv);
    // What the command line asks to be told is printed, with no window and nothing else done.
    if (const auto asked = smetko::basMain::informationAsked(process->argumentText())) {
        const std::string text =
            *asked == smetko::basMain::Information::Usage
                ? smetko::basMain::usage(smetko::platform::wording(),
                                         *smetko::platform::openSettingsStore())
                : smetko::basMain::versionLine() + "\n";
        return std::fputs(text.c_str(), stdout) < 0 ? 1 : 0;
    }
    // What the program does not know is told how to use it, and nothing is done.
    if (smetko::basMain::malformed(process->argumentText())) {
        static_cast<void>(std::fputs(smetko::platform::wording().usage.c_str(), stderr));
        return 2;
    }
    auto store = smetko::platform::openSettingsStore();
    // A preview, printed: nothing is deleted or written, and no window opens.
    if (const auto dryRun = smetko::basMain::dryRunAsked(process->argumentText())) {
        auto shell = smetko::platform::createShell();
        const std::string text =
            smetko::dryRun(*store, smetko::platform::createFileSystem(), *shell,
                           smetko::platform::wording(), dryRun->profile);
        return std::fputs(text.c_str(), stdout) < 0 ? 1 : 0;
    }
    auto shell = smetko::platform::createShell();
    auto autostart = smetko::platform::createAutostart();
    auto runLog = smetko::platform::createRunLog();
    smetko::LinuxDesktop desktop;
    smetko::ui::Services services{*store,
                                  *process,
                                  *shell,
                                  desktop,
                                  *autostart,
                                  *runLog,
                                  smetko::platform::wording(),
                                  [] { return smetko::platform::createFileSystem(); },
                                  [] { return smetko::platform::createShell(); }};

    // The start decides first, with no display needed: a start that opens no window (another
    // Smetko runs, the cleaning ran today) ends without one.
    FirstWindow first;
    smetko::startup::yieldToMachineEntry(*shell, *autostart);
    const smetko::basMain::Start start = smetko::basMain::Main(*process, *store, first);
    smetko::basMain::recordWhyNothingRan(start, *process, *store, *runLog,
                                         smetko::platform::wording());
    if (start == smetko::basMain::Start::RunRefused) {
        const std::string text =
            "Smetko už běží, a tak se čištění " + process->argumentText() + " nespustilo.\n";
        static_cast<void>(std::fputs(text.c_str(), stderr));
        return 1;
    }
    if (!first.form) return 0;

    QApplication qtApp(argc, argv);
    QApplication::setApplicationName("Smetko");
    QApplication::setWindowIcon(QIcon(":/pictures/program.png"));
    smetko::QtToolkit::speakCzech();
    smetko::QtToolkit toolkit([&process] { return process->todayDateText(); });
    smetko::ui::Application app(services, toolkit, smetko::makeForm);
    app.nameNextRun(first.runName);
    app.open(*first.form);
    app.settle();
    if (app.quitRequested()) return 0;
    // Another start of the program asks for the window.
    auto& linuxProcess = static_cast<smetko::LinuxProcess&>(*process);
    if (const int requests = linuxProcess.frontRequests(); requests >= 0) {
        auto* notifier = new QSocketNotifier(requests, QSocketNotifier::Read, &qtApp);
        QObject::connect(notifier, &QSocketNotifier::activated, [&] {
            if (linuxProcess.takeFrontRequest()) app.bringToFront();
        });
    }
    const int result = QApplication::exec();
    smetko::Preview::waitForAll(1000);  // a measure still ending by itself
    return result;
}
