#include "platform/linux/shell_linux.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QLocale>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <set>
#include <string_view>

#include "platform/linux/atomic_file.h"
#include "platform/linux/environment.h"
#include "platform/linux/trash_places.h"
#include "platform/linux/unique_fd.h"

namespace smetko {
namespace {

constexpr std::string_view kEmptyRecentList =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xbel version=\"1.0\"\n"
    "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
    "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n"
    "></xbel>\n";

std::string under(const std::string& top, const std::string& name) {
    return top == "/" ? "/" + name : top + "/" + name;
}

}  // namespace

LinuxShell::LinuxShell(std::string mountTable, std::function<bool()> processorFree)
    : mountTable_(std::move(mountTable)), fileSystem_("/proc", std::move(processorFree)) {}

std::optional<std::string> LinuxShell::specialFolderPath(WindowHandle, SpecialFolder which) {
    std::string path;
    switch (which) {
        case SpecialFolder::InternetCache:
        case SpecialFolder::UserCaches:
            path = linux_env::cacheHome();
            break;
        case SpecialFolder::Startup:
            path = linux_env::configHome() + "/autostart";
            break;
        case SpecialFolder::UserSettings:
            path = linux_env::configHome();
            break;
        case SpecialFolder::UserHome:
            path = linux_env::home();
            break;
    }
    if (path.empty() || path.front() != '/') return std::nullopt;
    return path;
}

namespace {

// The process a browser's lock link names: "host-1234" (Chromium) or "127.0.0.1:+1234" (Firefox).
// Whether it lives, when the host is this machine; a lock of another machine (a home shared by
// the network) is taken as held, since that machine cannot be asked.
bool linkNamesALiveProcess(const std::string& target) {
    std::size_t digits = target.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(target[digits - 1])) != 0)
        --digits;
    if (digits == target.size() || digits == 0 || target.size() - digits > 9) return false;
    const long pid = std::stol(target.substr(digits));
    const std::string host = target.substr(0, digits - 1);
    const char mark = target[digits - 1];
    if (mark == '-') {
        char name[256] = {};
        if (gethostname(name, sizeof name - 1) == 0 && host != name) return true;
    } else if (mark != '+') {
        return false;
    }
    return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

}  // namespace

bool LinuxShell::lockHeld(const std::string& path) {
    struct stat facts {};
    if (lstat(path.c_str(), &facts) != 0) return false;
    if (S_ISLNK(facts.st_mode)) {
        char target[512];
        const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
        return length > 0 &&
               linkNamesALiveProcess(std::string(target, static_cast<std::size_t>(length)));
    }
    if (!S_ISREG(facts.st_mode)) return false;
    // A file the browser locks while it runs: another process's lock on it shows.
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd) return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return fcntl(fd.get(), F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

namespace {

// The folders' kind in the dialog's list in Czech, as the rest of it is: the system's own name
// for it comes from its (English) type database.
class CzechKinds final : public QFileIconProvider {
  public:
    QString type(const QFileInfo& info) const override {
        return info.isDir() ? QStringLiteral("Složka") : QFileIconProvider::type(info);
    }
};

}  // namespace

std::optional<std::string> LinuxShell::browseForFolder(WindowHandle owner,
                                                       const std::string& title) {
    QWidget* parent = owner != 0 ? QWidget::find(static_cast<WId>(owner)) : nullptr;
    QFileDialog dialog(parent, QString::fromStdString(title));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // Czech throughout, whatever the system's language: Qt's texts come from its translations,
    // the dates from the Czech locale, the folders' kind from here.
    dialog.setLocale(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    CzechKinds kinds;
    dialog.setIconProvider(&kinds);
    dialog.setLabelText(QFileDialog::FileName, "Složka:");
    dialog.setDirectory(QDir::homePath());
    dialog.setLabelText(QFileDialog::Accept, "OK");  // as the title asks: "... a stiskněte OK"
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return "";
    return dialog.selectedFiles().constFirst().toStdString();
}

namespace {

// At most this much of the recent list is read to count its entries.
constexpr std::size_t kMostListRead = std::size_t{64} << 20;

// What the recent list holds: its entries (<bookmark> elements) and the space that the empty list
// in its place gives back. Read through a handle that follows no link; nullopt when there is no
// list as a regular file.
struct RecentList {
    std::uint64_t entries = 0;
    std::uint64_t freed = 0;
};

std::optional<RecentList> recentListIn(int dataFd) {
    const UniqueFd fd(openat(dataFd, "recently-used.xbel",
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat data {};
    if (!fd || fstat(fd.get(), &data) != 0 || !S_ISREG(data.st_mode)) return std::nullopt;
    const std::string text = readUpTo(fd.get(), kMostListRead).value_or(std::string());
    RecentList list;
    constexpr std::string_view kEntry = "<bookmark";
    for (std::size_t at = text.find(kEntry); at != std::string::npos;
         at = text.find(kEntry, at + kEntry.size())) {
        const char next = at + kEntry.size() < text.size() ? text[at + kEntry.size()] : '\0';
        if (next == ' ' || next == '>' || next == '\n' || next == '\t' || next == '\r' ||
            next == '/')
            ++list.entries;
    }
    // The empty list takes a block of the file system where the old one took its blocks.
    const auto block = static_cast<std::uint64_t>(std::max<blksize_t>(data.st_blksize, 512));
    const std::uint64_t emptyTakes = (kEmptyRecentList.size() + block - 1) / block * block;
    const std::uint64_t takes = static_cast<std::uint64_t>(data.st_blocks) * 512;
    list.freed = takes > emptyTakes ? takes - emptyTakes : 0;
    return list;
}

}  // namespace

Tally LinuxShell::clearRecentDocuments() {
    fileSystem_.setAction(action_);
    fileSystem_.setStop(stop_);
    fileSystem_.beginStep();
    const std::string data = linux_env::dataHome();
    if (data.empty()) return {};
    const UniqueFd dataFd(open(data.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dataFd) return {};
    // The list's entries count as the items the step removes, as the documents' links do.
    Tally tally;
    if (const auto list = recentListIn(dataFd.get()); list && list->entries > 0) {
        if (action_ == Action::Delete) removeLeftoversAt(dataFd.get(), "recently-used.xbel", 60);
        if (action_ == Action::Measure ||
            replaceFileAt(dataFd.get(), "recently-used.xbel", kEmptyRecentList)) {
            tally.removed = list->entries;
            tally.bytes = list->freed;
        } else {
            tally.*walk::refusalReason(errno) = list->entries;
        }
    }
    const UniqueFd documents(
        openat(dataFd.get(), "RecentDocuments", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (const auto held = documents ? LinuxFileSystem::hold(documents.get()) : std::nullopt) {
        fileSystem_.emptyAt(*held, true);
    }
    return tally += fileSystem_.tally();
}

namespace {

// A trash the user may empty: a real folder of the user's own that no one else can write to.
bool isOwnTrash(int fd, struct stat& data) {
    return fstat(fd, &data) == 0 && S_ISDIR(data.st_mode) && data.st_uid == geteuid() &&
           (data.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A folder below an open one, never through a link.
UniqueFd openBelow(int folderFd, const char* name) {
    return UniqueFd(openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

}  // namespace

std::vector<LinuxShell::OpenTrash> LinuxShell::openTrashes() const {
    std::vector<OpenTrash> trashes;
    std::set<std::pair<dev_t, ino_t>> seen;
    const auto add = [&](UniqueFd fd, const std::string& path) {
        struct stat data {};
        if (fd && isOwnTrash(fd.get(), data) && seen.emplace(data.st_dev, data.st_ino).second) {
            trashes.push_back({path, std::move(fd)});
        }
    };
    // An entry of a folder that no other user than root can rename meanwhile: one they could
    // swap for a folder of the user's own (renamed there from elsewhere) is left alone.
    const uid_t self = geteuid();
    const auto safeBelow = [self](int folderFd, const char* name) {
        struct stat folder {};
        struct stat entry {};
        return fstat(folderFd, &folder) == 0 &&
               fstatat(folderFd, name, &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
               !isSwappable(folder, entry, self);
    };
    if (const std::string data = linux_env::dataHome(); !data.empty()) {
        const UniqueFd dataFd(open(data.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dataFd) add(openBelow(dataFd.get(), "Trash"), data + "/Trash");
    }
    const std::string uid = std::to_string(geteuid());
    std::ifstream table(mountTable_);
    const std::string tableText{std::istreambuf_iterator<char>(table),
                                std::istreambuf_iterator<char>()};
    for (const std::string& top : trash_places::trashableMounts(tableText)) {
        const UniqueFd topFd(open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!topFd) continue;
        // A shared .Trash counts only as a real folder with the sticky bit; never a link.
        const UniqueFd shared =
            safeBelow(topFd.get(), ".Trash") ? openBelow(topFd.get(), ".Trash") : UniqueFd();
        struct stat sharedData {};
        if (shared && fstat(shared.get(), &sharedData) == 0 &&
            (sharedData.st_mode & S_ISVTX) != 0 && safeBelow(shared.get(), uid.c_str())) {
            add(openBelow(shared.get(), uid.c_str()), under(top, ".Trash/" + uid));
        }
        const std::string own = ".Trash-" + uid;
        if (safeBelow(topFd.get(), own.c_str())) {
            add(openBelow(topFd.get(), own.c_str()), under(top, own));
        }
    }
    return trashes;
}

std::vector<std::string> LinuxShell::trashFolders() const {
    std::vector<std::string> paths;
    for (const OpenTrash& trash : openTrashes()) paths.push_back(trash.path);
    return paths;
}

namespace {

// A trash's parts, each opened below its handle; nullopt when one that is there is no folder of
// the user's own on the trash's file system (a link, a file, another owner's folder): the whole
// trash is odd and stays as it is.
struct TrashParts {
    UniqueFd files, info, expunged;
};

std::optional<TrashParts> partsOf(int trashFd) {
    struct stat trash {};
    if (fstat(trashFd, &trash) != 0) return std::nullopt;
    bool odd = false;
    const auto part = [&](const char* name) {
        UniqueFd fd = openBelow(trashFd, name);
        struct stat data {};
        if (!fd) {
            odd = odd || errno != ENOENT;
        } else if (fstat(fd.get(), &data) != 0 || data.st_uid != geteuid() ||
                   data.st_dev != trash.st_dev) {
            odd = true;
        }
        return fd;
    };
    TrashParts parts{part("files"), part("info"), part("expunged")};
    if (odd) return std::nullopt;
    return parts;
}

}  // namespace

Tally LinuxShell::emptyRecycleBins(WindowHandle) {
    fileSystem_.setAction(action_);
    fileSystem_.setStop(stop_);
    fileSystem_.beginStep();
    young_ = 0;
    for (const OpenTrash& trash : openTrashes()) {
        if (keepSince_) {
            emptyOldItems(trash.fd.get(), *keepSince_);
        } else {
            emptyTrash(trash.fd.get());
        }
    }
    Tally tally = fileSystem_.tally();
    tally.young += young_;
    return tally;
}

namespace {

// A record's text, read through the info/ folder's handle: never through a link, never more than
// a record can hold; nullopt when there is no such regular file.
std::optional<std::string> recordText(int infoFd, const char* record) {
    const UniqueFd fd(
        openat(infoFd, record, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat data {};
    if (!fd || fstat(fd.get(), &data) != 0 || !S_ISREG(data.st_mode)) return std::nullopt;
    std::string text(std::min<std::size_t>(static_cast<std::size_t>(data.st_size), 65536), '\0');
    const ssize_t got = read(fd.get(), text.data(), text.size());
    if (got < 0) return std::nullopt;
    text.resize(static_cast<std::size_t>(got));
    return text;
}

// The size cache without the lines of items that are gone ("size mtime name", the name
// percent-encoded), written in the trash's handle.
void keepSizesOfItemsLeft(int trashFd, int filesFd) {
    const UniqueFd fd(openat(trashFd, "directorysizes",
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat data {};
    if (!fd || fstat(fd.get(), &data) != 0 || !S_ISREG(data.st_mode) || data.st_uid != geteuid())
        return;
    std::string text(std::min<std::size_t>(static_cast<std::size_t>(data.st_size), 1 << 20), '\0');
    const ssize_t got = read(fd.get(), text.data(), text.size());
    if (got < 0) return;
    text.resize(static_cast<std::size_t>(got));
    std::string kept;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        const std::size_t cut = line.find_last_of(' ');
        if (cut == std::string_view::npos) continue;
        std::string name;
        for (std::size_t i = cut + 1; i < line.size(); ++i) {
            if (line[i] == '%' && i + 2 < line.size() + 0 &&
                std::isxdigit(static_cast<unsigned char>(line[i + 1])) &&
                std::isxdigit(static_cast<unsigned char>(line[i + 2]))) {
                name +=
                    static_cast<char>(std::stoi(std::string(line.substr(i + 1, 2)), nullptr, 16));
                i += 2;
            } else {
                name += line[i];
            }
        }
        struct stat item {};
        if (trash_places::trashedItemOf(name + ".trashinfo") &&
            fstatat(filesFd, name.c_str(), &item, AT_SYMLINK_NOFOLLOW) == 0)
            kept.append(line).push_back('\n');
    }
    if (kept.size() != text.size()) replaceFileAt(trashFd, "directorysizes", kept);
}

}  // namespace

// The bins' age rule: an item goes, with its record, only when the record says it was trashed
// before `since`; an item whose record is missing or unreadable, or dated later than now, is taken
// as trashed now, and stays. Each item that stays counts once, as young.
void LinuxShell::emptyOldItems(int trashFd, std::int64_t since) {
    const auto parts = partsOf(trashFd);
    if (!parts) return;
    const UniqueFd& files = parts->files;
    const UniqueFd& info = parts->info;
    const UniqueFd& expunged = parts->expunged;
    const auto filesHeld = files ? LinuxFileSystem::hold(files.get()) : std::nullopt;
    const std::int64_t now = std::time(nullptr);
    const auto old = [&](const char* record) {
        const auto text = recordText(info.get(), record);
        const auto when = text ? trash_places::deletionDateOf(*text) : std::nullopt;
        return when && *when < since && *when <= now;
    };
    if (filesHeld) {
        forEachName(files.get(), [&](const char* item) {
            const std::string record = std::string(item) + ".trashinfo";
            if (!info || !old(record.c_str())) {
                ++young_;
                return;
            }
            if (fileSystem_.removeAt(*filesHeld, item, true) && action_ == Action::Delete)
                unlinkat(info.get(), record.c_str(), 0);
        });
    }
    if (const auto expungedHeld = expunged ? LinuxFileSystem::hold(expunged.get()) : std::nullopt)
        fileSystem_.emptyAt(*expungedHeld, true);
    if (action_ == Action::Measure) return;
    // Records without an item.
    if (info) {
        forEachName(info.get(), [&](const char* record) {
            const auto item = trash_places::trashedItemOf(record);
            struct stat data {};
            if (item &&
                (!files || (fstatat(files.get(), item->c_str(), &data, AT_SYMLINK_NOFOLLOW) != 0 &&
                            errno == ENOENT)))
                unlinkat(info.get(), record, 0);
        });
    }
    if (files) keepSizesOfItemsLeft(trashFd, files.get());
}

// Everything happens relative to the trash's handle and to handles opened below it: a trash
// whose parts are swapped for links or other folders meanwhile leads nowhere else. files/ goes
// as one walk, so that both threads share it, and the record of each item the walk removed goes
// as soon as it did; then expunged/; then the other records whose item is gone. A record is
// never lost while its item stays (one in use, one stopped before). Last goes the size cache.
void LinuxShell::emptyTrash(int trashFd) {
    const auto parts = partsOf(trashFd);
    if (!parts) return;
    const UniqueFd& files = parts->files;
    const UniqueFd& info = parts->info;
    const UniqueFd& expunged = parts->expunged;
    const auto held = [](const UniqueFd& fd) {
        return fd ? LinuxFileSystem::hold(fd.get()) : std::nullopt;
    };
    // Measured, this is what would go: every item in files/ and expunged/, each once.
    if (const auto filesHeld = held(files)) {
        if (action_ == Action::Delete && info) {
            // The record of an item the walk removed goes beside the walk (on either thread).
            const int infoFd = info.get();
            fileSystem_.emptyAt(*filesHeld, true, [infoFd](const char* item) {
                constexpr std::string_view kSuffix = ".trashinfo";
                std::array<char, NAME_MAX + 1> record{};
                const std::size_t length = std::strlen(item);
                if (length + kSuffix.size() >= record.size()) return;  // no such record
                std::memcpy(record.data(), item, length);
                std::memcpy(record.data() + length, kSuffix.data(), kSuffix.size());
                unlinkat(infoFd, record.data(), 0);
            });
        } else {
            fileSystem_.emptyAt(*filesHeld, true);
        }
    }
    if (const auto expungedHeld = held(expunged)) fileSystem_.emptyAt(*expungedHeld, true);
    if (action_ == Action::Measure) return;

    const auto itemIsGone = [&](const std::string& item) {
        struct stat data {};
        return !files || (fstatat(files.get(), item.c_str(), &data, AT_SYMLINK_NOFOLLOW) != 0 &&
                          errno == ENOENT);
    };
    if (info) {
        forEachName(info.get(), [&](const char* record) {
            if (const auto item = trash_places::trashedItemOf(record); item && itemIsGone(*item))
                unlinkat(info.get(), record, 0);
        });
    }
    // The size cache is emptied in place, through a handle that cannot lead elsewhere.
    const UniqueFd sizes(openat(trashFd, "directorysizes",
                                O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat data {};
    if (sizes && fstat(sizes.get(), &data) == 0 && S_ISREG(data.st_mode) &&
        data.st_uid == geteuid())
        ftruncate(sizes.get(), 0);
}

}  // namespace smetko
