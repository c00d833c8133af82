#pragma once

#ifdef _WIN32
#include <windows.h>
#undef DeleteFile
#endif

#include <cstdlib>
#include <filesystem>
#include <string>

namespace smetko::test {

#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// The user's home folder as the file-system object sees it, and the root of the system drive.
inline std::string homeFolder() {
#ifdef _WIN32
    const char* profile = std::getenv("USERPROFILE");
    return profile ? profile : "";
#else
    const char* home = std::getenv("HOME");
    return home ? home : "";
#endif
}

inline std::string rootFolder() {
#ifdef _WIN32
    return "C:\\";
#else
    return "/";
#endif
}

// A folder of the operating system, which no step may empty by the user's choice.
inline std::string systemFolder() {
#ifdef _WIN32
    return "C:\\windows";
#else
    return "/etc";
#endif
}

// Clears every write permission (Linux) or sets the read-only attribute (Windows).
inline void makeReadOnly(const std::string& path) {
#ifdef _WIN32
    const std::wstring wide =
        std::filesystem::path(std::u8string(path.begin(), path.end())).wstring();
    SetFileAttributesW(wide.c_str(), GetFileAttributesW(wide.c_str()) | FILE_ATTRIBUTE_READONLY);
    return;
#endif
    std::filesystem::permissions(std::filesystem::path(std::u8string(path.begin(), path.end())),
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
}

inline bool isReadOnly(const std::string& path) {
#ifdef _WIN32
    const std::wstring wide =
        std::filesystem::path(std::u8string(path.begin(), path.end())).wstring();
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
#else
    const auto status =
        std::filesystem::status(std::filesystem::path(std::u8string(path.begin(), path.end())));
    return (status.permissions() & std::filesystem::perms::owner_write) ==
           std::filesystem::perms::none;
#endif
}

}  // namespace smetko::test
