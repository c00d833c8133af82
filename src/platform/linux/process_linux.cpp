#include "platform/linux/process_linux.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>

#include "platform/linux/environment.h"

namespace smetko {

LinuxProcess::LinuxProcess(std::vector<std::string> arguments, std::string lockFolder)
    : arguments_(std::move(arguments)), lockFolder_(std::move(lockFolder)) {}

LinuxProcess::~LinuxProcess() {
    if (lockFd_ >= 0) close(lockFd_);
}

std::string LinuxProcess::defaultLockFolder() {
    std::string folder = linux_env::runtimeDir();
    return folder.empty() ? linux_env::configHome() + "/Smetko" : folder;
}

bool LinuxProcess::earlierInstanceRunning() {
    if (lockFd_ >= 0) return false;
    std::error_code ignored;
    std::filesystem::create_directories(lockFolder_, ignored);
    const std::string path = lockFolder_ + "/smetko.lock";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // Without a lock file nothing can be told about other instances; this one goes on.
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool heldElsewhere = errno == EWOULDBLOCK;
        close(fd);
        return heldElsewhere;
    }
    lockFd_ = fd;
    return false;
}

std::string LinuxProcess::argumentText() {
    std::string text;
    for (const std::string& argument : arguments_) {
        if (&argument != &arguments_.front()) text += ' ';
        text += argument;
    }
    return text;
}

std::string LinuxProcess::programFolder() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : self.parent_path().string();
}

std::string LinuxProcess::todayDateText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    locale_t userLocale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    if (userLocale == static_cast<locale_t>(nullptr)) {
        userLocale = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
    }
    char text[128];
    const std::size_t length = strftime_l(text, sizeof text, "%x", &local, userLocale);
    freelocale(userLocale);
    return std::string(text, length);
}

}  // namespace smetko
