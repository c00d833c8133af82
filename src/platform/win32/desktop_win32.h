#pragma once

#include "platform/desktop.h"

namespace smetko {

// HTML Help from hhctrl.ocx, loaded when first needed; web addresses through ShellExecuteW.
class Win32Desktop final : public Desktop {
  public:
    std::string helpFileSuffix() const override { return "\\help.chm"; }
    // The file in its window type "Main".
    void openHelp(const std::string& helpPath, std::function<void(HelpFailure)> failed) override;
    void openWebAddress(const std::string& address, std::function<void()> failed) override;
};

}  // namespace smetko
