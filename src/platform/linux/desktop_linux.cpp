#include "platform/linux/desktop_linux.h"

#include <QDesktopServices>
#include <QUrl>

namespace smetko {

void LinuxDesktop::openHelp(const std::string& helpPath) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(helpPath)));
}

void LinuxDesktop::openWebAddress(const std::string& address) {
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    // Only a web address: the link never starts anything else.
    if (url.isValid() && (url.scheme() == "https" || url.scheme() == "http")) QDesktopServices::openUrl(url);
}

}  // namespace smetko
