#pragma once

#include "platform/desktop.h"

namespace smetko {

// The help and the web page go to the desktop's default handlers (xdg-open).
class LinuxDesktop final : public Desktop {
  public:
    // Installed, the help lies in ../share/smetko/help beside the program's folder (/usr/bin);
    // in the build tree, in help/ inside it.
    std::string helpFileSuffix() const override;
    static std::string helpFileSuffixFor(const std::string& programFolder);
    // xdg-open, watched: when it cannot start or ends saying that nothing opened the page
    // (no browser), `failed` runs from the event loop.
    void openHelp(const std::string& helpPath, std::function<void(HelpFailure)> failed) override;
    void openWebAddress(const std::string& address, std::function<void()> failed) override;
};

}  // namespace smetko
