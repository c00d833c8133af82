#pragma once

#include "platform/desktop.h"

namespace smetko {

// The help and the web page go to the desktop's default handlers (xdg-open).
class LinuxDesktop final : public Desktop {
  public:
    std::string helpFileSuffix() const override { return "/help/index.html"; }
    void openHelp(const std::string& helpPath) override;
    void openWebAddress(const std::string& address) override;
};

}  // namespace smetko
