#pragma once

#include <string>
#include <vector>

#include "platform/process.h"

namespace smetko {

class LinuxProcess final : public ProcessServices {
  public:
    LinuxProcess(std::vector<std::string> arguments, std::string lockFolder);
    ~LinuxProcess() override;
    LinuxProcess(const LinuxProcess&) = delete;
    LinuxProcess& operator=(const LinuxProcess&) = delete;

    // An exclusive flock() on "<lockFolder>/smetko.lock", held until the process ends.
    bool earlierInstanceRunning() override;
    std::string argumentText() override;  // the arguments joined by single blanks
    std::string programFolder() override;
    std::string todayDateText() override;  // strftime "%x" in the user's LC_TIME locale

    // $XDG_RUNTIME_DIR when it is set, else the settings folder.
    static std::string defaultLockFolder();

  private:
    std::vector<std::string> arguments_;
    std::string lockFolder_;
    int lockFd_ = -1;
};

}  // namespace smetko
