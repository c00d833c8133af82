/*
 * Keeps a text file with one line for each run and passes each run's message to the system log.
 * Appending reads the lines already there, adds the new one and replaces the whole file. Reading
 * tells an empty history from a failed one, and a failed read stops the append before it writes.
 */
#include "platform/linux/run_log_linux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/atomic_file.h"
#include "platform/linux/environment.h"
#include "platform/linux/unique_fd.h"

namespace smetko {
LinuxRunLog::LinuxRunLog(std::string path, SystemLog systemLog)
    : path_(std::move(path)), systemLog_(std::move(systemLog)) {}

std::string LinuxRunLog::defaultPath() {
    std::string state = linux_env::stateHome();
    // An empty path means no file: lines() then gives an empty list and append() returns false.
    return state.empty() ? std::string() : state + "/smetko/runs.log";
}

void LinuxRunLog::toSyslog(bool warning, const std::string& message) {
    openlog("smetko", LOG_PID, LOG_USER);
    // The message goes in as an argument, so a percent sign in it is not taken as a format.
    syslog(warning ? LOG_WARNING : LOG_INFO, "%s", message.c_str());
    closelog();
}

std::optional<std::vector<std::string>> LinuxRunLog::lines() {
    if (path_.empty()) return std::vector<std::string>();
    // Never through a link in the record's own place.
    const UniqueFd fd(
        open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    if (!fd) {
        // With no file yet, the first append can start one.
        if (errno == ENOENT) return std::vector<std::string>();
        return std::nullopt;
    }
    struct stat data {};
    // O_NONBLOCK lets a FIFO open without waiting for a writer; it is turned away here.
    if (fstat(fd.get(), &data) != 0 || !S_ISREG(data.st_mode)) return std::nullopt;
    // Of a file larger than a record ever is, the newest part.
    const bool tail = static_cast<std::uint64_t>(data.st_size) > kMostRead;
    // A file of kMostRead + 10 bytes is read from offset 10, which may fall inside a line.
    if (tail && lseek(fd.get(), data.st_size - static_cast<off_t>(kMostRead), SEEK_SET) < 0)
        return std::nullopt;
    const auto text = readUpTo(fd.get(), kMostRead);
    if (!text) return std::nullopt;
    return linesOf(*text, tail);
}

bool LinuxRunLog::append(const std::string& line, const std::string& message, bool warning) {
    // Logged first, so the message goes out even when the file cannot be written.
    if (systemLog_) systemLog_(warning, message);
    if (path_.empty()) return false;
    const std::size_t cut = path_.find_last_of('/');
    if (cut == std::string::npos || !makeFolders(path_.substr(0, cut))) return false;
    auto read = lines();
    if (!read) return false;  // the record there stays, rather than begin anew
    removeLeftovers(path_);
    std::vector<std::string>& kept = *read;
    kept.push_back(line);
    // With kRuns + 1 lines, from is 1 and the oldest is dropped.
    const std::size_t from = kept.size() > kRuns ? kept.size() - kRuns : 0;
    std::string text;
    for (std::size_t i = from; i < kept.size(); ++i) text += kept[i] + "\n";
    return replaceFile(path_, text);
}

}  // namespace smetko
