#pragma once

#include <functional>
#include <string>

#include "platform/run_log.h"

namespace smetko {

// The record of runs in $XDG_STATE_HOME/smetko/runs.log (default ~/.local/state), written by
// atomic replacement; each run also goes to the system log under the name "smetko".
class LinuxRunLog final : public RunLog {
  public:
    // What a message to the system log does: syslog(3) unless told otherwise (tests).
    using SystemLog = std::function<void(bool warning, const std::string& message)>;

    explicit LinuxRunLog(std::string path = defaultPath(), SystemLog systemLog = toSyslog);

    bool append(const std::string& line, const std::string& message, bool warning) override;
    std::optional<std::vector<std::string>> lines() override;

    static std::string defaultPath();
    static void toSyslog(bool warning, const std::string& message);

  private:
    std::string path_;
    SystemLog systemLog_;
};

}  // namespace smetko
