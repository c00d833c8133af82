#include "platform/linux/desktop_linux.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <vector>

namespace smetko {
namespace {

// xdg-open hands a URL to the desktop's default handler for it: started directly, never through
// a shell, and not waited for; `done` runs from the event loop, with whether something opened it.
void openWithDesktop(const QUrl& url, std::function<void(bool opened)> done) {
    // Kept in a list that lives as long as the program, and never killed: xdg-open may run the
    // browser in its own process, which must outlive Smetko's windows.
    static auto* const running = new std::vector<QProcess*>();
    auto* process = new QProcess();
    running->push_back(process);
    const auto end = [process, done = std::move(done)](bool opened) {
        std::erase(*running, process);
        process->deleteLater();
        if (done) done(opened);
    };
    QObject::connect(process, &QProcess::errorOccurred, [end](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) end(false);
    });
    QObject::connect(process, &QProcess::finished,
                     [end](int exitCode, QProcess::ExitStatus status) {
                         end(status == QProcess::NormalExit && exitCode == 0);
                     });
    process->start("xdg-open", {url.toString(QUrl::FullyEncoded)});
}

}  // namespace

std::string LinuxDesktop::helpFileSuffixFor(const std::string& programFolder) {
    constexpr const char* kInstalled = "/../share/smetko/help/index.html";
    return QFileInfo::exists(QString::fromStdString(programFolder + kInstalled))
               ? kInstalled
               : "/help/index.html";
}

std::string LinuxDesktop::helpFileSuffix() const {
    static const std::string suffix =
        helpFileSuffixFor(QCoreApplication::applicationDirPath().toStdString());
    return suffix;
}

void LinuxDesktop::openHelp(const std::string& helpPath, std::function<void(HelpFailure)> failed) {
    if (!QFileInfo(QString::fromStdString(helpPath)).isFile()) {
        if (failed) failed(HelpFailure::Missing);
        return;
    }
    openWithDesktop(QUrl::fromLocalFile(QString::fromStdString(helpPath)),
                    [failed = std::move(failed)](bool opened) {
                        if (!opened && failed) failed(HelpFailure::NoViewer);
                    });
}

void LinuxDesktop::openWebAddress(const std::string& address, std::function<void()> failed) {
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    // Only a web address: the link never starts anything else.
    if (!url.isValid() || (url.scheme() != "https" && url.scheme() != "http")) return;
    openWithDesktop(url, [failed = std::move(failed)](bool opened) {
        if (!opened && failed) failed();
    });
}

}  // namespace smetko
