#pragma once

#include <string>

#include "platform/process.h"

namespace smetko::test {

inline constexpr const char* kToday = "13. 12. 2026";

// The process as a test wants it: its arguments, its date, another instance or not.
class ScriptedProcess final : public ProcessServices {
  public:
    bool earlierInstanceRunning() override { return earlier; }
    void bringEarlierInstanceToFront() override { ++frontRequests; }
    std::string argumentText() override {
        argumentsRead = true;
        return arguments;
    }
    std::string programFolder() override { return folder; }
    std::string todayDateText() override { return kToday; }
    std::string nowText() override { return "2026-12-13 18:30"; }

    bool earlier = false;
    int frontRequests = 0;
    bool argumentsRead = false;
    std::string arguments;
    std::string folder = "/opt/smetko";
};

}  // namespace smetko::test
