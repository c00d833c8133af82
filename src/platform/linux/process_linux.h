#pragma once

#include <string>
#include <vector>

#include "platform/linux/unique_fd.h"
#include "platform/process.h"

namespace smetko {

class LinuxProcess final : public ProcessServices {
  public:
    // settingsFolder: the folder of the settings file, which names the instance lock: every
    // start of the same user with the same settings meets the same lock, whatever else its
    // environment says.
    LinuxProcess(std::vector<std::string> arguments, std::string settingsFolder);
    ~LinuxProcess() override;
    LinuxProcess(const LinuxProcess&) = delete;
    LinuxProcess& operator=(const LinuxProcess&) = delete;

    // An exclusive flock() held until the process ends, on the settings folder itself (made when
    // missing), or where there is none on "smetko.lock" in $XDG_RUNTIME_DIR: held elsewhere, this
    // is a second start. A start that can take no lock at all runs. The first also binds an
    // abstract-namespace socket named after the user and the folder's identity, through which
    // later starts bring its window forward; when it cannot, it runs all the same.
    bool earlierInstanceRunning() override;
    // A datagram to the first instance's socket, which takes it from the same user only.
    void bringEarlierInstanceToFront() override;
    std::string argumentText() override;  // the arguments joined by single blanks
    std::string programFolder() override;
    // "13. 12. 2026", the Czech form, whatever the locale.
    std::string todayDateText() override;
    // Also today in the short form of the user's LC_TIME locale, which earlier versions stored.
    bool isToday(std::string_view text) override;
    std::string nowText() override;

    // The first instance's socket, readable when another start asks for the window (-1 when
    // there is none), and the request itself: true when it came from this user.
    int frontRequests() const { return first_ ? socketFd_ : -1; }
    bool takeFrontRequest();

    // $XDG_CONFIG_HOME/Smetko.
    static std::string defaultSettingsFolder();

  private:
    enum class FileLock { Held, Elsewhere, Unknown };
    FileLock takeFileLock();
    FileLock takeLock(UniqueFd fd);
    bool takeSocket();

  public:
    // The front socket's name (for a test that takes it first).
    std::string socketName() const;

  private:
    std::vector<std::string> arguments_;
    std::string settingsFolder_;
    int lockFd_ = -1;
    int socketFd_ = -1;
    bool first_ = false;
};

}  // namespace smetko
