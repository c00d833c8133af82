#include "platform/linux/run_log_linux.h"

#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/atomic_file.h"
#include "platform/linux/environment.h"

namespace smetko {
namespace {

// At most this much of the record is read: a hundred lines of a run are far less.
constexpr std::size_t kMostRead = std::size_t{1024} * 1024;

}  // namespace

LinuxRunLog::LinuxRunLog(std::string path, SystemLog systemLog)
    : path_(std::move(path)), systemLog_(std::move(systemLog)) {}

std::string LinuxRunLog::defaultPath() {
    std::string state = linux_env::stateHome();
    return state.empty() ? std::string() : state + "/smetko/runs.log";
}

void LinuxRunLog::toSyslog(bool warning, const std::string& message) {
    openlog("smetko", LOG_PID, LOG_USER);
    syslog(warning ? LOG_WARNING : LOG_INFO, "%s", message.c_str());
    closelog();
}

std::vector<std::string> LinuxRunLog::lines() {
    std::vector<std::string> lines;
    if (path_.empty()) return lines;
    const int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return lines;
    std::string text;
    char buffer[65536];
    for (ssize_t got; text.size() < kMostRead && (got = read(fd, buffer, sizeof buffer)) != 0;) {
        if (got < 0) {
            if (errno == EINTR) continue;
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
        if (end > start) lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

bool LinuxRunLog::append(const std::string& line, const std::string& message, bool warning) {
    if (systemLog_) systemLog_(warning, message);
    if (path_.empty()) return false;
    const std::size_t cut = path_.find_last_of('/');
    if (cut == std::string::npos || !makeFolders(path_.substr(0, cut))) return false;
    std::vector<std::string> kept = lines();
    kept.push_back(line);
    const std::size_t from = kept.size() > kRuns ? kept.size() - kRuns : 0;
    std::string text;
    for (std::size_t i = from; i < kept.size(); ++i) text += kept[i] + "\n";
    return replaceFile(path_, text);
}

}  // namespace smetko
