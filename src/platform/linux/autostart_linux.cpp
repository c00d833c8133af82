#include "platform/linux/autostart_linux.h"

#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/linux/atomic_file.h"
#include "ui/build_settings.h"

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

bool LinuxAutostart::create(const std::string& entryPath, const std::string& programPath,
                            const std::string& arguments) {
    const std::size_t cut = entryPath.find_last_of('/');
    if (cut == std::string::npos || cut == 0) return false;
    if (!makeFolders(entryPath.substr(0, cut))) return false;
    return replaceFile(entryPath, entryText(programPath, arguments));
}

bool LinuxAutostart::remove(const std::string& entryPath) {
    return unlink(entryPath.c_str()) == 0 || errno == ENOENT || errno == ENOTDIR;
}

}  // namespace smetko
