#include "platform/linux/ini_settings_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/linux/atomic_file.h"
#include "platform/linux/environment.h"
#include "platform/linux/ini_format.h"
#include "platform/linux/unique_dir.h"
#include "platform/linux/unique_fd.h"
#include "settings/schema.h"

namespace smetko {
namespace {

constexpr const char* kAsideMark = ".poskozeny-";

// Damaged copies kept beside the settings: the newest of them.
constexpr std::size_t kAsidesKept = 5;

// A name of its own beside the file for a damaged copy, and the file renamed to it (never over
// anything): the new name, or "" when it could not be put aside.
std::string putAside(const std::string& file) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    static_cast<void>(std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local));
    const std::string base = file + kAsideMark + stamp;
    for (int attempt = 1; attempt < 100; ++attempt) {
        std::string aside = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        if (renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return aside;
        if (errno != EEXIST) return {};
    }
    return {};
}

// What a file set aside for its size keeps less than what is read, for later writes.
constexpr std::size_t kRoomForWrites = std::size_t{64} * 1024;

// The damaged copies beside the file but the newest kAsidesKept: the user's own regular files of
// that name, removed through the folder's handle. Newest by the time each was put aside (a
// rename changes a file's status time), as a name freed may be taken again.
void keepNewestAsides(const std::string& file) {
    const std::size_t cut = file.find_last_of('/');
    if (cut == std::string::npos) return;
    UniqueFd fd(
        open(cut == 0 ? "/" : file.substr(0, cut).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    UniqueDir listing(fd ? fdopendir(fd.get()) : nullptr);
    if (!listing) return;
    fd.release();
    const std::string prefix = file.substr(cut + 1) + kAsideMark;
    std::vector<std::pair<timespec, std::string>> asides;
    while (const dirent* entry = readdir(listing.get())) {
        struct stat data {};
        if (std::string_view(entry->d_name).starts_with(prefix) &&
            fstatat(listing.fd(), entry->d_name, &data, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(data.st_mode) && data.st_uid == geteuid())
            asides.emplace_back(data.st_ctim, entry->d_name);
    }
    if (asides.size() <= kAsidesKept) return;
    std::sort(asides.begin(), asides.end(), [](const auto& a, const auto& b) {
        return std::tie(a.first.tv_sec, a.first.tv_nsec, a.second) <
               std::tie(b.first.tv_sec, b.first.tv_nsec, b.second);
    });
    for (std::size_t i = 0; i + kAsidesKept < asides.size(); ++i)
        unlinkat(listing.fd(), asides[i].second.c_str(), 0);
}

bool readWhole(const std::string& text, bool whole) {
    return whole && ini::parse(text).unreadLines == 0;
}

// The program's own sections, which a file set aside keeps before anything else.
bool isProgramSection(std::string_view name) {
    using namespace schema::section;
    return name == Temp || name == User1 || name == User2 || name == Prog;
}

// The document as a file the store reads back whole: what the program keeps of a damaged file,
// written again, may grow (names and values encoded anew) past what is read. Then only the
// program's own sections are kept, then only their short values.
std::string fittingText(ini::Document document) {
    std::string text = ini::serialise(document);
    if (text.size() <= IniSettingsStore::kMaximumSize) return text;
    std::erase_if(document.sections,
                  [](const ini::Section& section) { return !isProgramSection(section.name); });
    text = ini::serialise(document);
    if (text.size() <= IniSettingsStore::kMaximumSize) return text;
    constexpr std::size_t kLongest = std::size_t{16} * 1024;  // longer than any value of ours
    for (ini::Section& section : document.sections) {
        std::erase_if(section.entries,
                      [](const ini::Entry& entry) { return entry.raw.size() > kLongest; });
    }
    return ini::serialise(document);
}

}  // namespace

IniSettingsStore::IniSettingsStore(std::string filePath) : path_(std::move(filePath)) {}

std::string IniSettingsStore::defaultPath() {
    // Without a configuration folder there is no place for settings: they read empty and are
    // never written to the root.
    const std::string config = linux_env::configHome();
    return config.empty() ? std::string() : config + "/Smetko/Smetko.ini";
}

std::optional<IniSettingsStore::Text> IniSettingsStore::contents(const std::string& path) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return Text{};
        return std::nullopt;
    }
    struct stat data {};
    std::optional<Text> read;
    if (fstat(fd, &data) == 0 && S_ISREG(data.st_mode)) {
        read.emplace();
        std::string& text = read->text;
        char buffer[65536];
        while (text.size() <= kMaximumSize) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            text.append(buffer, static_cast<std::size_t>(got));
        }
        if (text.size() > kMaximumSize) {
            // What its first MiB holds, up to the last whole line.
            read->whole = false;
            text.resize(kMaximumSize);
            const std::size_t last = text.find_last_of("\r\n");
            text.resize(last == std::string::npos ? 0 : last);
        }
    }
    close(fd);
    return read;
}

std::string IniSettingsStore::readSetting(std::string_view section, std::string_view key) {
    const auto read = contents(path_);
    if (!read) return {};
    const ini::Document document = ini::parse(read->text);
    const std::string* raw = document.find(section, key);
    if (raw == nullptr) return {};
    return ini::decodeText(*raw).value_or(std::string());
}

std::optional<std::string> IniSettingsStore::target() const {
    std::string file = path_;
    struct stat data {};
    if (lstat(path_.c_str(), &data) == 0 && S_ISLNK(data.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(path_.c_str(), resolved) == nullptr) return std::nullopt;
        file = resolved;
    }
    const std::size_t cut = file.find_last_of('/');
    if (cut == std::string::npos || !makeFolders(cut == 0 ? "/" : file.substr(0, cut)))
        return std::nullopt;
    return file;
}

bool IniSettingsStore::damaged() {
    const auto read = contents(path_);
    return read && !readWhole(read->text, read->whole);
}

std::string IniSettingsStore::setDamagedAside() {
    const auto file = target();
    const auto read = file ? contents(*file) : std::nullopt;
    if (!read || readWhole(read->text, read->whole)) return {};
    return setAside(*file, *read);
}

std::string IniSettingsStore::setAside(const std::string& file, const Text& read) {
    std::string aside = putAside(file);
    if (aside.empty()) return {};
    // Room for what the program writes after it: a file too large stays within what is read.
    std::string_view kept = read.text;
    if (!read.whole) {
        kept = kept.substr(0, kMaximumSize - kRoomForWrites);
        kept = kept.substr(0, std::min(kept.size(), kept.find_last_of("\r\n")));
    }
    ini::Document document = ini::parse(kept);
    document.unreadLines = 0;
    document.set(schema::section::Prog, schema::key::Odlozeno, ini::encodeText(aside));
    if (!replaceFile(file, fittingText(std::move(document)))) {
        // As it was, rather than no settings at all.
        static_cast<void>(rename(aside.c_str(), file.c_str()));
        return {};
    }
    keepNewestAsides(file);
    return aside;
}

bool IniSettingsStore::writeSetting(std::string_view section, std::string_view key,
                                    std::string_view value) {
    const auto file = target();
    if (!file) return false;
    auto read = contents(*file);
    if (!read) return false;
    if (!readWhole(read->text, read->whole)) {
        // Never written back: what could not be read would be lost.
        if (setDamagedAside().empty()) return false;
        read = contents(*file);
        if (!read) return false;
    }
    removeLeftovers(*file);
    const auto written = [&](const Text& text) {
        ini::Document document = ini::parse(text.text);
        document.set(section, key, ini::encodeText(value));
        return ini::serialise(document);
    };
    std::string text = written(*read);
    if (text.size() > kMaximumSize &&
        ini::serialise(ini::parse(read->text)).size() > kMaximumSize) {
        // Written again, the file would grow past what is read (names and values encoded anew),
        // and be found damaged by the next read: it is set aside whole instead, and the write
        // goes on with what the program keeps of it.
        if (setAside(*file, *read).empty()) return false;
        read = contents(*file);
        if (!read) return false;
        text = written(*read);
    }
    // What the store writes it reads back whole: a value too large for the file is refused.
    if (text.size() > kMaximumSize) {
        errno = EFBIG;
        return false;
    }
    return replaceFile(*file, text);
}

}  // namespace smetko
