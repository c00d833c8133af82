/*
 * Turns environment variables into base folders. Each single-folder lookup goes through
 * absoluteVariable, and the config, data, cache and state folders fall back through underHome to
 * home, which may ask the user database. An empty string passes failure up to the caller; no
 * folder is created or checked for existence.
 */
#include "platform/linux/environment.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace smetko::linux_env {
namespace {

// Relative values are ignored, as the base-directory rules require.
std::string absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    // An empty value fails here too, its first character being the NUL.
    if (value == nullptr || value[0] != '/') return {};
    std::string path(value);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string underHome(std::string_view relative) {
    const std::string base = home();
    // Without this check an empty home would give "/.config", a folder in the root.
    return base.empty() ? std::string{} : base + "/" + std::string(relative);
}

}  // namespace

std::string home() {
    if (std::string path = absoluteVariable("HOME"); !path.empty()) return path;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir[0] == '/') {
        // Copied into the result, since a later getpwuid may overwrite the entry.
        return entry->pw_dir;
    }
    return {};
}

std::string configHome() {
    std::string path = absoluteVariable("XDG_CONFIG_HOME");
    return path.empty() ? underHome(".config") : path;
}

std::vector<std::string> configDirs() {
    const char* value = std::getenv("XDG_CONFIG_DIRS");
    // Only an unset or empty variable gets the default; a list of relative entries alone yields no
    // folders.
    if (value == nullptr || value[0] == '\0') return {"/etc/xdg"};
    std::vector<std::string> folders;
    const std::string_view list(value);
    for (std::size_t start = 0; start <= list.size();) {
        // With no ":" left, end is list.size(), so start passes it and the loop ends: "/a/:b:/c"
        // gives "/a" and "/c".
        const std::size_t end = std::min(list.find(':', start), list.size());
        std::string folder(list.substr(start, end - start));
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        if (folder.starts_with('/')) folders.push_back(std::move(folder));
        start = end + 1;
    }
    return folders;
}

std::string dataHome() {
    std::string path = absoluteVariable("XDG_DATA_HOME");
    return path.empty() ? underHome(".local/share") : path;
}

std::string cacheHome() {
    std::string path = absoluteVariable("XDG_CACHE_HOME");
    return path.empty() ? underHome(".cache") : path;
}

std::string stateHome() {
    std::string path = absoluteVariable("XDG_STATE_HOME");
    return path.empty() ? underHome(".local/state") : path;
}

std::string runtimeDir() {
    return absoluteVariable("XDG_RUNTIME_DIR");
}

std::string tempDir() {
    std::string path = absoluteVariable("TMPDIR");
    return path.empty() ? std::string("/tmp") : path;
}

}  // namespace smetko::linux_env
