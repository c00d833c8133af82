#include "platform/linux/autostart_linux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "build_settings.h"
#include "platform/linux/atomic_file.h"
#include "platform/linux/environment.h"
#include "platform/linux/unique_fd.h"

namespace smetko {
namespace {

// Characters that make an Exec argument need quotes, as desktop launchers split the Exec line.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
// Characters that need a backslash inside quotes.
constexpr std::string_view kEscapedInQuotes = "\"`$\\";

// The escapes of a string value: backslash, and the control characters the format names.
std::string escapedValue(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

std::string LinuxAutostart::execProgram(const std::string& programPath) {
    std::string argument;
    if (programPath.find_first_of(kReserved) == std::string::npos) {
        argument = programPath;
    } else {
        argument += '"';
        for (const char c : programPath) {
            if (kEscapedInQuotes.find(c) != std::string_view::npos) argument += '\\';
            argument += c;
        }
        argument += '"';
    }
    std::string fieldCodesSafe;
    for (const char c : argument) {
        fieldCodesSafe += c;
        if (c == '%') fieldCodesSafe += '%';
    }
    return escapedValue(fieldCodesSafe);
}

std::string LinuxAutostart::entryText(const std::string& programPath,
                                      const std::string& arguments) {
    std::string exec = execProgram(programPath);
    if (!arguments.empty()) exec += " " + arguments;
    // TryExec: once the program is gone, the desktop skips the entry. The icon is the one the
    // package installs under the application id.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Smetko\n"
           "Comment=Vyčistí dočasná data po přihlášení\n"
           "Icon=" +
           std::string(kApplicationId) +
           "\n"
           "TryExec=" +
           escapedValue(programPath) +
           "\n"
           "Exec=" +
           exec +
           "\n"
           "Terminal=false\n";
}

namespace {

// The entry's folder, opened without following a link in its place (made when missing, its
// parents too); an invalid handle when it cannot be had, `linked` when a link stands in its
// place. `name`: the entry's name in it.
UniqueFd entryFolder(const std::string& entryPath, std::string& name, bool make, bool& linked) {
    linked = false;
    const std::size_t cut = entryPath.find_last_of('/');
    if (cut == std::string::npos || cut == 0) return {};
    name = entryPath.substr(cut + 1);
    const std::string folder = entryPath.substr(0, cut);
    const std::size_t up = folder.find_last_of('/');
    const std::string parent = up == 0 ? "/" : folder.substr(0, up);
    const std::string last = folder.substr(up + 1);
    if (make && !makeFolders(parent)) return {};
    const UniqueFd parentFd(open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parentFd) return {};
    if (make) mkdirat(parentFd.get(), last.c_str(), 0700);
    UniqueFd fd(
        openat(parentFd.get(), last.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) {
        const int error = errno;
        struct stat data {};
        linked = fstatat(parentFd.get(), last.c_str(), &data, AT_SYMLINK_NOFOLLOW) == 0 &&
                 S_ISLNK(data.st_mode);
        errno = error;
    }
    return fd;
}

}  // namespace

bool LinuxAutostart::create(const std::string& entryPath, const std::string& programPath,
                            const std::string& arguments) {
    std::string name;
    bool linked = false;
    const UniqueFd folder = entryFolder(entryPath, name, true, linked);
    // The entry replaces whatever stands in its place, a link included, and never follows it.
    return folder && replaceFileAt(folder.get(), name, entryText(programPath, arguments));
}

bool LinuxAutostart::remove(const std::string& entryPath) {
    std::string name;
    bool linked = false;
    const UniqueFd folder = entryFolder(entryPath, name, false, linked);
    if (!folder) {
        // No folder there, or a file in its place: no entry either. A link in the folder's
        // place is not followed, and what the desktop finds through it stays.
        return !linked && (errno == ENOENT || errno == ENOTDIR);
    }
    return unlinkat(folder.get(), name.c_str(), 0) == 0 || errno == ENOENT;
}

std::optional<std::string> LinuxAutostart::machineEntry() const {
    struct stat data {};
    const std::string own = linux_env::configHome() + "/autostart/" + entryFileName();
    if (linux_env::configHome().empty() || stat(own.c_str(), &data) == 0) return std::nullopt;
    for (const std::string& folder : linux_env::configDirs()) {
        std::string entry = folder + "/autostart/" + entryFileName();
        if (stat(entry.c_str(), &data) == 0 && S_ISREG(data.st_mode)) return entry;
    }
    return std::nullopt;
}

std::string LinuxAutostart::argumentsOf(const std::string& entryPath) const {
    const UniqueFd file(open(entryPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat data {};
    if (!file || fstat(file.get(), &data) != 0 || !S_ISREG(data.st_mode)) return {};
    std::string text(std::min<std::size_t>(static_cast<std::size_t>(data.st_size), 65536), '\0');
    const ssize_t got = read(file.get(), text.data(), text.size());
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    // What follows the program on the Exec line of the entry's group: the switches Smetko takes
    // hold no space or quote.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = std::string_view(text).substr(start, end - start);
        if (line.starts_with("[") && line != "[Desktop Entry]") break;
        if (line.starts_with("Exec=")) {
            const std::size_t space = line.rfind(' ');
            return space == std::string_view::npos ? std::string()
                                                   : std::string(line.substr(space + 1));
        }
        start = end + 1;
    }
    return {};
}

}  // namespace smetko
