#include "platform/linux/shell_linux.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileDialog>
#include <QWidget>
#include <array>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

#include "cleaning/cleaning_steps.h"
#include "platform/linux/atomic_file.h"
#include "platform/linux/environment.h"

namespace smetko {
namespace {

constexpr std::string_view kEmptyRecentList =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xbel version=\"1.0\"\n"
    "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
    "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n"
    "></xbel>\n";

// Kernel and memory file systems: none of them holds a user's trash.
constexpr std::array kPseudoFileSystems = {
    "proc",    "sysfs",      "cgroup",     "cgroup2",  "devpts",          "devtmpfs",    "tmpfs",
    "overlay", "mqueue",     "securityfs", "debugfs",  "tracefs",         "pstore",      "bpf",
    "fusectl", "configfs",   "hugetlbfs",  "autofs",   "binfmt_misc",     "efivarfs",    "nsfs",
    "ramfs",   "rpc_pipefs", "selinuxfs",  "squashfs", "fuse.gvfsd-fuse", "fuse.portal",
};

bool isRealFolder(const std::string& path, struct stat& data) {
    return lstat(path.c_str(), &data) == 0 && S_ISDIR(data.st_mode);
}

bool isRealFolder(const std::string& path) {
    struct stat data {};
    return isRealFolder(path, data);
}

// Mount points in the table are written with \ooo escapes for blanks and the like.
std::string unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size()) {
            out += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 +
                                     (text[i + 3] - '0'));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Top folders of the mounts that may hold a trash: real, writable file systems (tmpfs only at
// /tmp).
std::vector<std::string> trashableMounts(const std::string& mountTable) {
    std::vector<std::string> tops;
    std::ifstream table(mountTable);
    for (std::string line; std::getline(table, line);) {
        // id parent major:minor root mount-point options [optional fields] - type source
        // super-options
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint, options, word;
        fields >> id >> parent >> device >> root >> mountPoint >> options;
        while (fields >> word && word != "-") {
        }
        std::string type;
        fields >> type;
        if (type.empty()) continue;
        mountPoint = unescaped(mountPoint);
        const bool readOnly = ("," + options + ",").find(",ro,") != std::string::npos;
        bool pseudo = false;
        for (const char* name : kPseudoFileSystems) pseudo = pseudo || type == name;
        if (type == "tmpfs" && mountPoint == "/tmp") pseudo = false;
        if (!readOnly && !pseudo && mountPoint.front() == '/') tops.push_back(mountPoint);
    }
    return tops;
}

std::string under(const std::string& top, const std::string& name) {
    return top == "/" ? "/" + name : top + "/" + name;
}

}  // namespace

LinuxShell::LinuxShell(std::string mountTable) : mountTable_(std::move(mountTable)) {}

std::optional<std::string> LinuxShell::specialFolderPath(WindowHandle, SpecialFolder which) {
    const std::string path = which == SpecialFolder::InternetCache
                                 ? linux_env::cacheHome()
                                 : linux_env::configHome() + "/autostart";
    if (path.empty() || path.front() != '/') return std::nullopt;
    return path;
}

std::optional<std::string> LinuxShell::browseForFolder(WindowHandle owner,
                                                       const std::string& title) {
    QWidget* parent = owner != 0 ? QWidget::find(static_cast<WId>(owner)) : nullptr;
    const QString folder = QFileDialog::getExistingDirectory(parent, QString::fromStdString(title),
                                                             QString(), QFileDialog::ShowDirsOnly);
    return folder.toStdString();
}

void LinuxShell::clearRecentDocuments() {
    const std::string data = linux_env::dataHome();
    if (data.empty()) return;
    const std::string list = data + "/recently-used.xbel";
    struct stat existing {};
    if (lstat(list.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        replaceFile(list, kEmptyRecentList);
    }
    const std::string documents = data + "/RecentDocuments";
    if (isRealFolder(documents)) emptyFolder(fileSystem_, documents);
}

std::vector<std::string> LinuxShell::trashFolders() const {
    std::vector<std::string> folders;
    std::set<std::pair<dev_t, ino_t>> seen;
    const auto add = [&](const std::string& path) {
        struct stat data {};
        if (isRealFolder(path, data) && seen.emplace(data.st_dev, data.st_ino).second) {
            folders.push_back(path);
        }
    };
    if (const std::string data = linux_env::dataHome(); !data.empty()) add(data + "/Trash");
    const std::string uid = std::to_string(getuid());
    for (const std::string& top : trashableMounts(mountTable_)) {
        struct stat shared {};
        // A shared .Trash counts only as a real folder with the sticky bit; never a link.
        if (isRealFolder(under(top, ".Trash"), shared) && (shared.st_mode & S_ISVTX) != 0) {
            add(under(top, ".Trash/" + uid));
        }
        add(under(top, ".Trash-" + uid));
    }
    return folders;
}

void LinuxShell::emptyRecycleBins(WindowHandle) {
    fileSystem_.beginStep();
    for (const std::string& trash : trashFolders()) emptyTrash(trash);
}

// Each trashed item goes before its record in info/, so that a record is never lost while its
// item stays; then items without a record, records without an item, and expunged/.
void LinuxShell::emptyTrash(const std::string& trash) {
    const std::string files = trash + "/files";
    const std::string info = trash + "/info";
    struct stat data {};
    const bool noFiles = lstat(files.c_str(), &data) != 0;
    if (!noFiles && !S_ISDIR(data.st_mode)) return;  // files/ is a link or worse: touch nothing
    const auto itemOf = [&](const std::string& record) -> std::optional<std::string> {
        constexpr std::string_view suffix = ".trashinfo";
        if (!record.ends_with(suffix)) return std::nullopt;
        const std::size_t start = info.size() + 1;
        return files + "/" + record.substr(start, record.size() - start - suffix.size());
    };
    const auto removeItem = [this](const std::string& path) {
        struct stat item {};
        if (lstat(path.c_str(), &item) != 0) return true;
        return S_ISDIR(item.st_mode) ? fileSystem_.DeleteFolder(path, true, Naming::Literal)
                                     : fileSystem_.DeleteFile(path, true, Naming::Literal);
    };
    const auto forEachRecord = [&](const auto& action) {
        if (!isRealFolder(info)) return;
        if (const auto records = fileSystem_.GetFolder(info)) {
            records->Files([&](const std::string& record) {
                if (const auto item = itemOf(record)) action(record, *item);
            });
        }
    };
    forEachRecord([&](const std::string& record, const std::string& item) {
        if (removeItem(item)) fileSystem_.DeleteFile(record, true, Naming::Literal);
    });
    for (const std::string& folder : {files, trash + "/expunged"}) {
        if (isRealFolder(folder)) emptyFolder(fileSystem_, folder);
    }
    forEachRecord([&](const std::string& record, const std::string& item) {
        struct stat left {};
        if (lstat(item.c_str(), &left) != 0) fileSystem_.DeleteFile(record, true, Naming::Literal);
    });
    const std::string sizes = trash + "/directorysizes";
    if (lstat(sizes.c_str(), &data) == 0 && S_ISREG(data.st_mode)) replaceFile(sizes, "");
}

}  // namespace smetko
