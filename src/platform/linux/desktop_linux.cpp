#include "platform/linux/desktop_linux.h"

#include <QProcess>
#include <QUrl>

namespace smetko {
namespace {

// xdg-open hands a URL to the desktop's default handler for it. Started directly, never through
// a shell, and not waited for.
void openWithDesktop(const QUrl& url) {
    QProcess::startDetached("xdg-open", {url.toString(QUrl::FullyEncoded)});
}

}  // namespace

void LinuxDesktop::openHelp(const std::string& helpPath) {
    openWithDesktop(QUrl::fromLocalFile(QString::fromStdString(helpPath)));
}

void LinuxDesktop::openWebAddress(const std::string& address) {
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    // Only a web address: the link never starts anything else.
    if (url.isValid() && (url.scheme() == "https" || url.scheme() == "http")) openWithDesktop(url);
}

}  // namespace smetko
