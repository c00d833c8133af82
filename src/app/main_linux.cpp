#include <QApplication>
#include <QIcon>

#include "app/form_factory.h"
#include "platform/linux/desktop_linux.h"
#include "platform/linux/qt_toolkit.h"
#include "platform/platform.h"
#include "startup/basMain.h"
#include "ui/application.h"

int main(int argc, char** argv) {
    auto process = smetko::platform::processServices(argc, argv);
    auto store = smetko::platform::openSettingsStore();
    auto shell = smetko::platform::createShell();
    auto autostart = smetko::platform::createAutostart();
    smetko::LinuxDesktop desktop;
    smetko::ui::Services services{
        *store, *process, *shell, desktop, *autostart, smetko::platform::wording(), [] {
            return smetko::platform::createFileSystem();
        }};

    QApplication qtApp(argc, argv);
    QApplication::setApplicationName("Smetko");
    QApplication::setWindowIcon(QIcon(":/pictures/program.png"));
    smetko::QtToolkit toolkit([&process] { return process->todayDateText(); });
    smetko::ui::Application app(services, toolkit, smetko::makeForm);

    smetko::basMain::Main(*process, *store, app);
    app.settle();
    if (app.quitRequested()) return 0;
    return QApplication::exec();
}
