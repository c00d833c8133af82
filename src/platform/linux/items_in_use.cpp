#include "platform/linux/items_in_use.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "platform/linux/unique_dir.h"

namespace smetko {
namespace {

// A mapped file of a /proc/<pid>/maps line: "address perms offset major:minor inode path", the
// device in hex. Nothing for an anonymous mapping or a line that does not parse.
struct MappedFile {
    dev_t device;
    ino_t inode;
    std::string path;
};

std::optional<MappedFile> mappedFile(std::string_view line) {
    const auto field = [&line]() {
        const std::size_t start = line.find_first_not_of(' ');
        if (start == std::string_view::npos) return std::string_view();
        const std::size_t end = line.find(' ', start);
        const std::string_view word = line.substr(start, end - start);
        line = end == std::string_view::npos ? std::string_view() : line.substr(end);
        return word;
    };
    field();  // address
    field();  // perms
    field();  // offset
    const std::string_view device = field();
    const std::string_view inodeText = field();
    const std::size_t colon = device.find(':');
    unsigned major = 0;
    unsigned minor = 0;
    std::uint64_t inode = 0;
    if (colon == std::string_view::npos ||
        std::from_chars(device.data(), device.data() + colon, major, 16).ec != std::errc() ||
        std::from_chars(device.data() + colon + 1, device.data() + device.size(), minor, 16).ec !=
            std::errc() ||
        std::from_chars(inodeText.data(), inodeText.data() + inodeText.size(), inode).ec !=
            std::errc() ||
        inode == 0) {
        return std::nullopt;
    }
    std::string_view path = line.substr(std::min(line.size(), line.find_first_not_of(' ')));
    while (!path.empty() && (path.back() == '\n' || path.back() == ' ')) path.remove_suffix(1);
    return MappedFile{makedev(major, minor), static_cast<ino_t>(inode), std::string(path)};
}

}  // namespace

void ItemsInUse::scan(const std::string& procRoot) {
    // The coarse clock is the one the file systems stamp items with: an item made after this
    // moment has no time before it.
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    since_ = now.tv_sec;
    procRoot_ = procRoot;
    looksAgain_.store(0, std::memory_order_relaxed);
    open_ = read(procRoot, &own_);
    std::sort(own_.begin(), own_.end());
    open_.insert(open_.end(), own_.begin(), own_.end());
    std::sort(open_.begin(), open_.end());
    open_.erase(std::unique(open_.begin(), open_.end()), open_.end());
}

ItemsInUse::Items ItemsInUse::read(const std::string& procRoot, Items* own) {
    Items open;
    if (own != nullptr) own->clear();
    std::unordered_set<std::string> mappedPaths;
    UniqueDir processes(opendir(procRoot.c_str()));
    if (!processes) return open;
    const std::string self = std::to_string(getpid());
    Items* into = &open;
    const auto add = [&into](dev_t device, ino_t inode) { into->emplace_back(device, inode); };
    const auto note = [&add](const std::string& path) {
        struct stat item {};
        if (stat(path.c_str(), &item) == 0) add(item.st_dev, item.st_ino);
    };
    while (const dirent* entry = readdir(processes.get())) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        into = &open;
        if (entry->d_name == self) {
            if (own == nullptr) continue;
            into = own;
        }
        const std::string base = procRoot + "/" + entry->d_name;
        note(base + "/cwd");
        if (UniqueDir fds(opendir((base + "/fd").c_str())); fds) {
            while (const dirent* fd = readdir(fds.get())) {
                if (fd->d_name[0] != '.') note(base + "/fd/" + fd->d_name);
            }
        }
        // Mapped files: "address perms offset major:minor inode path". The device there is the
        // file system's own, which a stacked one (overlay) shows differently; the path, looked
        // at once, gives what this process sees.
        if (FILE* maps = std::fopen((base + "/maps").c_str(), "re")) {
            char line[4096 + 256];
            while (std::fgets(line, sizeof line, maps) != nullptr) {
                const auto mapped = mappedFile(line);
                if (!mapped) continue;
                add(mapped->device, mapped->inode);
                if (mapped->path.starts_with("/") && mappedPaths.insert(mapped->path).second)
                    note(mapped->path);
            }
            (void)std::fclose(maps);
        }
    }
    return open;
}

bool ItemsInUse::holds(dev_t device, ino_t inode, std::int64_t changed) const {
    const std::pair<dev_t, ino_t> item(device, inode);
    if (!std::binary_search(open_.begin(), open_.end(), item)) return false;
    if (changed < since_ ||
        looksAgain_.fetch_add(1, std::memory_order_relaxed) >= kMostLooksAgain) {
        return true;
    }
    // One item to find: no sorting of the fresh reading.
    const Items now = read(procRoot_, nullptr);
    return std::find(now.begin(), now.end(), item) != now.end() ||
           std::binary_search(own_.begin(), own_.end(), item);
}

}  // namespace smetko
