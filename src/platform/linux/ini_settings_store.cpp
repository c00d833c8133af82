#include "platform/linux/ini_settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/linux/atomic_file.h"
#include "platform/linux/environment.h"
#include "platform/linux/ini_format.h"

namespace smetko {
namespace {}  // namespace

IniSettingsStore::IniSettingsStore(std::string filePath) : path_(std::move(filePath)) {}

std::string IniSettingsStore::defaultPath() {
    // Without a configuration folder there is no place for settings: they read empty and are
    // never written to the root.
    const std::string config = linux_env::configHome();
    return config.empty() ? std::string() : config + "/Smetko/Smetko.ini";
}

std::optional<std::string> IniSettingsStore::contents(const std::string& path) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return std::string();
        return std::nullopt;
    }
    struct stat data {};
    std::optional<std::string> text;
    if (fstat(fd, &data) == 0 && S_ISREG(data.st_mode)) {
        text.emplace();
        char buffer[65536];
        while (text->size() < kMaximumSize) {
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            text->append(buffer, static_cast<std::size_t>(got));
        }
        if (text->size() > kMaximumSize) {
            // Damaged: what its first MiB holds, up to the last whole line.
            text->resize(kMaximumSize);
            text->resize(text->find_last_of('\n') == std::string::npos ? 0
                                                                       : text->find_last_of('\n'));
        }
    }
    close(fd);
    return text;
}

std::string IniSettingsStore::readSetting(std::string_view section, std::string_view key) {
    const auto text = contents(path_);
    if (!text) return {};
    const ini::Document document = ini::parse(*text);
    const std::string* raw = document.find(section, key);
    if (raw == nullptr) return {};
    return ini::decodeText(*raw).value_or(std::string());
}

bool IniSettingsStore::writeSetting(std::string_view section, std::string_view key,
                                    std::string_view value) {
    // A settings file that is a link is written where the link leads, so the link stays.
    std::string target = path_;
    struct stat data {};
    if (lstat(path_.c_str(), &data) == 0 && S_ISLNK(data.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(path_.c_str(), resolved) == nullptr) return false;
        target = resolved;
    }
    const std::size_t cut = target.find_last_of('/');
    if (cut == std::string::npos || !makeFolders(cut == 0 ? "/" : target.substr(0, cut)))
        return false;
    const auto text = contents(target);
    if (!text) return false;
    ini::Document document = ini::parse(*text);
    document.set(section, key, ini::encodeText(value));
    return replaceFile(target, ini::serialise(document));
}

}  // namespace smetko
