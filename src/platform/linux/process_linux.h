#pragma once

#include <string>
#include <vector>

#include "platform/process.h"

namespace smetko {

class LinuxProcess final : public ProcessServices {
  public:
    // The lock folders are tried in order; the last one names the instance socket too.
    LinuxProcess(std::vector<std::string> arguments, std::vector<std::string> lockFolders);
    ~LinuxProcess() override;
    LinuxProcess(const LinuxProcess&) = delete;
    LinuxProcess& operator=(const LinuxProcess&) = delete;

    // Two locks held until the process ends: an exclusive flock() on "smetko.lock" in the first
    // lock folder where the user's own lock file can be had, and an abstract-namespace socket
    // named after the user and the settings folder. The file lock decides; without one, the
    // socket does. A start that can take neither ends as a second instance would.
    bool earlierInstanceRunning() override;
    std::string argumentText() override;  // the arguments joined by single blanks
    std::string programFolder() override;
    std::string todayDateText() override;  // strftime "%x" in the user's LC_TIME locale

    // $XDG_RUNTIME_DIR when it is set, then the settings folder.
    static std::vector<std::string> defaultLockFolders();

  private:
    std::vector<std::string> arguments_;
    // The file lock: held, held by another instance, or not to be had in any folder.
    enum class FileLock { Held, Elsewhere, Unknown };
    FileLock takeFileLock();
    bool takeSocket();

    std::vector<std::string> lockFolders_;
    int lockFd_ = -1;
    int socketFd_ = -1;
    bool first_ = false;
};

}  // namespace smetko
