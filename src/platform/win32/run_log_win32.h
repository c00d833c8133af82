#pragma once

#include <string>

#include "platform/run_log.h"

namespace smetko {

// The record of runs in %LOCALAPPDATA%\Smetko\runs.log, written beside and moved over the old
// one, so that a crash leaves the old or the new record.
class Win32RunLog final : public RunLog {
  public:
    explicit Win32RunLog(std::wstring path = defaultPath());

    bool append(const std::string& line, const std::string& message, bool warning) override;
    std::optional<std::vector<std::string>> lines() override;

    static std::wstring defaultPath();

  private:
    std::wstring path_;
};

}  // namespace smetko
