#include "platform/linux/desktop_linux.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <vector>

namespace smetko {
namespace {

// xdg-open hands a URL to the desktop's default handler for it. Started directly, never through
// a shell, and not waited for.
void openWithDesktop(const QUrl& url) {
    QProcess::startDetached("xdg-open", {url.toString(QUrl::FullyEncoded)});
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
    // Kept in a list that lives as long as the program, and never killed: xdg-open may run the
    // browser in its own process, which must outlive Smetko's windows.
    static auto* const running = new std::vector<QProcess*>();
    auto* process = new QProcess();
    running->push_back(process);
    const auto done = [process, failed = std::move(failed)](bool opened) {
        std::erase(*running, process);
        process->deleteLater();
        if (!opened && failed) failed(HelpFailure::NoViewer);
    };
    QObject::connect(process, &QProcess::errorOccurred, [done](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) done(false);
    });
    QObject::connect(process, &QProcess::finished,
                     [done](int exitCode, QProcess::ExitStatus status) {
                         done(status == QProcess::NormalExit && exitCode == 0);
                     });
    process->start(
        "xdg-open",
        {QUrl::fromLocalFile(QString::fromStdString(helpPath)).toString(QUrl::FullyEncoded)});
}

void LinuxDesktop::openWebAddress(const std::string& address) {
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    // Only a web address: the link never starts anything else.
    if (url.isValid() && (url.scheme() == "https" || url.scheme() == "http")) openWithDesktop(url);
}

}  // namespace smetko
