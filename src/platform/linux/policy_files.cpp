#include "platform/linux/policy_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

#include "platform/linux/environment.h"
#include "platform/linux/ini_format.h"
#include "platform/linux/ini_settings_store.h"
#include "platform/linux/unique_fd.h"
#include "settings/policy_store.h"

namespace smetko::policy_files {
namespace {

// What no one but root can change: root's own, and writable by no one else (a group may write
// only when it is root's).
bool rootsAlone(const struct stat& data) {
    return data.st_uid == 0 && (data.st_mode & S_IWOTH) == 0 &&
           ((data.st_mode & S_IWGRP) == 0 || data.st_gid == 0);
}

// The text of an open regular file, its first MiB as the settings file is read.
std::optional<std::string> textOf(int fd) {
    std::string text;
    char buffer[65536];
    while (text.size() < IniSettingsStore::kMaximumSize) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    if (text.size() > IniSettingsStore::kMaximumSize) text.resize(IniSettingsStore::kMaximumSize);
    return text;
}

}  // namespace

FixedSettings valuesOf(std::string_view text) {
    const ini::Document document = ini::parse(text);
    FixedSettings values;
    for (const PolicyKey& key : policyKeys()) {
        const std::string* raw = document.find(key.section, key.key);
        if (raw == nullptr) continue;
        if (auto value = ini::decodeText(*raw)) values.set(key.section, key.key, std::move(*value));
    }
    return values;
}

Mandatory readMandatory() {
    using State = Mandatory::State;
    Mandatory result;
    // Links are resolved once; the walk below then follows none, so a folder changed since is
    // found out rather than followed.
    char resolved[PATH_MAX];
    if (realpath(kMandatory, resolved) == nullptr) {
        if (errno != ENOENT && errno != ENOTDIR) result.state = State::Ignored;
        return result;
    }
    result.state = State::Ignored;
    const std::string path(resolved);
    UniqueFd folder(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat data {};
    if (!folder || fstat(folder.get(), &data) != 0 || !rootsAlone(data)) return result;
    std::size_t start = 1;
    for (std::size_t slash; (slash = path.find('/', start)) != std::string::npos;
         start = slash + 1) {
        const std::string name = path.substr(start, slash - start);
        UniqueFd next(
            openat(folder.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next || fstat(next.get(), &data) != 0 || !rootsAlone(data)) return result;
        folder = std::move(next);
    }
    const UniqueFd file(openat(folder.get(), path.substr(start).c_str(),
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file || fstat(file.get(), &data) != 0 || !S_ISREG(data.st_mode) || !rootsAlone(data))
        return result;
    const auto text = textOf(file.get());
    if (!text) return result;
    result.state = State::Read;
    result.values = valuesOf(*text);
    return result;
}

std::vector<std::unique_ptr<SettingsStore>> readRecommended() {
    std::vector<std::unique_ptr<SettingsStore>> layers;
    for (const std::string& folder : linux_env::configDirs()) {
        const UniqueFd file(
            open((folder + "/Smetko/Smetko.ini").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        struct stat data {};
        if (!file || fstat(file.get(), &data) != 0 || !S_ISREG(data.st_mode)) continue;
        if (const auto text = textOf(file.get()))
            layers.push_back(std::make_unique<FixedSettings>(valuesOf(*text)));
    }
    return layers;
}

}  // namespace smetko::policy_files
