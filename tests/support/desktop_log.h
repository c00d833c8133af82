/*
 * Stands in for the desktop in tests: it opens nothing, notes requests as text in order, and
 * reports failure where the test has set one.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace smetko::test {

class DesktopLog final : public Desktop {
  public:
    std::string helpFileSuffix() const override { return "/help/index.html"; }
    // Noted before the failure is reported, so whatever the handler opens in turn comes later in
    // the list.
    void openHelp(const std::string& path, std::function<void(HelpFailure)> failed) override {
        calls.push_back("help " + path);
        if (helpFails && failed) failed(*helpFails);
    }
    std::optional<HelpFailure> helpFails;
    void openWebAddress(const std::string& address, std::function<void()> failed) override {
        calls.push_back("web " + address);
        if (webFails && failed) failed();
    }
    bool webFails = false;
    std::vector<std::string> calls;
};

}  // namespace smetko::test
