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
#include "platform/linux/unique_fd.h"

namespace smetko {

namespace {

constexpr char kFrontRequest[] = "front";

// An abstract-namespace address: the name starts with a NUL and no file stands for it.
socklen_t abstractAddress(const std::string& name, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    const std::size_t length = std::min(name.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, name.data(), length);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

}  // namespace

LinuxProcess::LinuxProcess(std::vector<std::string> arguments, std::string settingsFolder)
    : arguments_(std::move(arguments)), settingsFolder_(std::move(settingsFolder)) {}

LinuxProcess::~LinuxProcess() {
    if (lockFd_ >= 0) close(lockFd_);
    if (socketFd_ >= 0) close(socketFd_);
}

std::string LinuxProcess::defaultSettingsFolder() {
    const std::string config = linux_env::configHome();
    return config.empty() ? std::string() : config + "/Smetko";
}

LinuxProcess::FileLock LinuxProcess::takeLock(UniqueFd fd) {
    struct stat data {};
    // Only the user's own: what another user owns could be held by anyone.
    if (!fd || fstat(fd.get(), &data) != 0 || data.st_uid != geteuid()) return FileLock::Unknown;
    if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? FileLock::Elsewhere : FileLock::Unknown;
    lockFd_ = fd.release();
    return FileLock::Held;
}

LinuxProcess::FileLock LinuxProcess::takeFileLock() {
    if (!settingsFolder_.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(settingsFolder_, ignored);
        // The settings folder itself: read access is enough for flock(), and no file in it
        // can be deleted and made anew under a running instance.
        const FileLock folder =
            takeLock(UniqueFd(open(settingsFolder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
        if (folder != FileLock::Unknown) return folder;
    }
    // No settings folder to hold: a file in the user's own runtime folder.
    const std::string runtime = linux_env::runtimeDir();
    if (runtime.empty()) return FileLock::Unknown;
    const UniqueFd folder(open(runtime.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) return FileLock::Unknown;
    UniqueFd file(openat(folder.get(), "smetko.lock",
                         O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
    struct stat data {};
    if (!file || fstat(file.get(), &data) != 0 || !S_ISREG(data.st_mode)) return FileLock::Unknown;
    return takeLock(std::move(file));
}

std::string LinuxProcess::socketName() const {
    // The settings folder by its identity, so that every way of spelling its path meets here.
    std::string name = "smetko-" + std::to_string(geteuid()) + "-";
    struct stat folder {};
    if (!settingsFolder_.empty() && stat(settingsFolder_.c_str(), &folder) == 0) {
        return name + std::to_string(folder.st_dev) + "-" + std::to_string(folder.st_ino);
    }
    return name + std::to_string(std::hash<std::string>{}(settingsFolder_));
}

bool LinuxProcess::takeSocket() {
    UniqueFd fd(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) return false;
    sockaddr_un address{};
    const socklen_t length = abstractAddress(socketName(), address);
    if (bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0) return false;
    // Requests carry their sender's credentials, so that only this user's are taken.
    const int on = 1;
    setsockopt(fd.get(), SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
    socketFd_ = fd.release();
    return true;
}

bool LinuxProcess::earlierInstanceRunning() {
    if (first_) return false;
    // The lock decides: held elsewhere, this start is the second. A start that can take no lock
    // at all runs (nothing says another one does). The socket only brings the window to the
    // front: one that cannot be bound (another user took its name) stops nothing.
    first_ = takeFileLock() != FileLock::Elsewhere;
    if (first_) static_cast<void>(takeSocket());
    return !first_;
}

void LinuxProcess::bringEarlierInstanceToFront() {
    const UniqueFd fd(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!fd) return;
    sockaddr_un address{};
    const socklen_t length = abstractAddress(socketName(), address);
    sendto(fd.get(), kFrontRequest, sizeof kFrontRequest - 1, MSG_DONTWAIT,
           reinterpret_cast<const sockaddr*>(&address), length);
}

bool LinuxProcess::takeFrontRequest() {
    if (socketFd_ < 0) return false;
    char text[16];
    iovec part{text, sizeof text};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t length = recvmsg(socketFd_, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    if (length != static_cast<ssize_t>(sizeof kFrontRequest - 1) ||
        std::memcmp(text, kFrontRequest, sizeof kFrontRequest - 1) != 0) {
        return false;
    }
    for (cmsghdr* item = CMSG_FIRSTHDR(&message); item != nullptr;
         item = CMSG_NXTHDR(&message, item)) {
        if (item->cmsg_level == SOL_SOCKET && item->cmsg_type == SCM_CREDENTIALS) {
            ucred sender{};
            std::memcpy(&sender, CMSG_DATA(item), sizeof sender);
            return sender.uid == geteuid();
        }
    }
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

namespace {

std::tm today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

}  // namespace

std::string LinuxProcess::todayDateText() {
    const std::tm local = today();
    return std::to_string(local.tm_mday) + ". " + std::to_string(local.tm_mon + 1) + ". " +
           std::to_string(local.tm_year + 1900);
}

std::string LinuxProcess::nowText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    return {text, std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local)};
}

bool LinuxProcess::isToday(std::string_view text) {
    if (text == todayDateText()) return true;
    // The user's short date form, as versions before 1.6 stored it.
    const std::tm local = today();
    locale_t userLocale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    if (userLocale == static_cast<locale_t>(nullptr)) {
        userLocale = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
    }
    char form[128];
    const std::size_t length = strftime_l(form, sizeof form, "%x", &local, userLocale);
    freelocale(userLocale);
    return length > 0 && text == std::string_view(form, length);
}

}  // namespace smetko
