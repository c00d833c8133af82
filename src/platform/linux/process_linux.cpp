#include "platform/linux/process_linux.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>

#include "platform/linux/environment.h"

namespace smetko {

LinuxProcess::LinuxProcess(std::vector<std::string> arguments, std::vector<std::string> lockFolders)
    : arguments_(std::move(arguments)), lockFolders_(std::move(lockFolders)) {}

LinuxProcess::~LinuxProcess() {
    if (lockFd_ >= 0) close(lockFd_);
    if (socketFd_ >= 0) close(socketFd_);
}

std::vector<std::string> LinuxProcess::defaultLockFolders() {
    std::vector<std::string> folders;
    if (std::string runtime = linux_env::runtimeDir(); !runtime.empty()) folders.push_back(runtime);
    if (std::string config = linux_env::configHome(); !config.empty())
        folders.push_back(config + "/Smetko");
    return folders;
}

LinuxProcess::FileLock LinuxProcess::takeFileLock() {
    for (const std::string& folder : lockFolders_) {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        const std::string path = folder + "/smetko.lock";
        // Read access is enough for flock(), so a lock file in a read-only folder still serves.
        const int fd =
            open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        if (fd < 0) continue;
        struct stat data {};
        // Only the user's own regular file: one another user made could be held by anyone.
        if (fstat(fd, &data) != 0 || !S_ISREG(data.st_mode) || data.st_uid != geteuid()) {
            close(fd);
            continue;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            lockFd_ = fd;
            return FileLock::Held;
        }
        const bool elsewhere = errno == EWOULDBLOCK;
        close(fd);
        if (elsewhere) return FileLock::Elsewhere;
    }
    return FileLock::Unknown;
}

bool LinuxProcess::takeSocket() {
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const std::string settings = lockFolders_.empty() ? std::string() : lockFolders_.back();
    const std::string name = "smetko-" + std::to_string(geteuid()) + "-" +
                             std::to_string(std::hash<std::string>{}(settings));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Abstract namespace: the name starts with a NUL and no file stands for it.
    std::memcpy(address.sun_path + 1, name.data(),
                std::min(name.size(), sizeof address.sun_path - 1));
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 +
                                               std::min(name.size(), sizeof address.sun_path - 1));
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        close(fd);
        return false;
    }
    socketFd_ = fd;
    return true;
}

bool LinuxProcess::earlierInstanceRunning() {
    if (first_) return false;
    const bool socket = takeSocket();
    switch (takeFileLock()) {
        case FileLock::Held:
            first_ = true;
            break;
        case FileLock::Elsewhere:
            break;
        case FileLock::Unknown:
            first_ = socket;  // without a file to tell, the socket does; with neither: end
            break;
    }
    if (!first_) {
        if (socketFd_ >= 0) close(socketFd_);
        socketFd_ = -1;
    }
    return !first_;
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
    return {text, length};
}

}  // namespace smetko
