#include "platform/linux/file_system_linux.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "platform/linux/environment.h"
#include "platform/linux/stat_ahead.h"
#include "platform/linux/unique_fd.h"
#include "platform/wildcard.h"

namespace smetko {
namespace {

class UniqueDir {
  public:
    explicit UniqueDir(DIR* dir = nullptr) : dir_(dir) {}
    ~UniqueDir() {
        if (dir_ != nullptr) closedir(dir_);
    }
    UniqueDir(UniqueDir&& other) noexcept : dir_(std::exchange(other.dir_, nullptr)) {}
    UniqueDir& operator=(UniqueDir&& other) noexcept {
        if (this != &other) {
            if (dir_ != nullptr) closedir(dir_);
            dir_ = std::exchange(other.dir_, nullptr);
        }
        return *this;
    }
    DIR* get() const { return dir_; }
    int fd() const { return dirfd(dir_); }
    explicit operator bool() const { return dir_ != nullptr; }

  private:
    DIR* dir_;
};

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

bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// File systems of the kernel and of devices: nothing in them is the user's temporary data, and
// as root a walk through /dev or /sys would try to delete device nodes and kernel objects.
constexpr const char* kKernelFileSystems[] = {
    "proc",    "sysfs",       "devtmpfs", "devpts", "cgroup",     "cgroup2",   "securityfs",
    "debugfs", "tracefs",     "pstore",   "bpf",    "fusectl",    "configfs",  "hugetlbfs",
    "mqueue",  "binfmt_misc", "efivarfs", "nsfs",   "rpc_pipefs", "selinuxfs", "autofs",
};

// The listing's type of an item from what fstatat says of it.
unsigned char typeOf(mode_t mode) {
    return S_ISDIR(mode)    ? DT_DIR
           : S_ISLNK(mode)  ? DT_LNK
           : S_ISSOCK(mode) ? DT_SOCK
           : S_ISFIFO(mode) ? DT_FIFO
           : S_ISREG(mode)  ? DT_REG
           : S_ISBLK(mode)  ? DT_BLK
           : S_ISCHR(mode)  ? DT_CHR
                            : DT_UNKNOWN;
}

std::string resolved(const std::string& path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : std::string();
}

// A listing of an open folder on a description of its own: readdir moves the offset of the
// description it reads from, which the handle's other users must not see.
UniqueDir listingOf(int folderFd) {
    UniqueFd own(openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    UniqueDir listing(own ? fdopendir(own.get()) : nullptr);
    if (listing) own.release();
    return listing;
}

// A folder being emptied, open for reading and for *at calls.
struct OpenFolder {
    int fd;
    std::uint64_t mount;  // mount id (or device number where the kernel gives no mount id)
    bool ownerOnly;       // in the temporary folder: only the user's own items
};

using Facts = FolderIdentity;

bool factsOf(int fd, const char* name, Facts& facts) {
    struct statx data {};
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (name[0] == '\0' ? AT_EMPTY_PATH : 0);
    if (statx(fd, name, flags, STATX_BASIC_STATS | STATX_MNT_ID, &data) != 0) return false;
    facts.device = makedev(data.stx_dev_major, data.stx_dev_minor);
    facts.inode = data.stx_ino;
    facts.mode = data.stx_mode;
    facts.owner = data.stx_uid;
    facts.bytes = data.stx_blocks * 512;
    facts.mount = (data.stx_mask & STATX_MNT_ID) != 0 ? data.stx_mnt_id : facts.device;
    facts.mountRoot = (data.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
                      (data.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    return true;
}

// unlinkat, and when the folder refuses because it is read-only and the user's own, once more
// with its owner write bit, which is then given back. 0, or the error of the last try.
int unlinkIn(int folderFd, const char* name, int flags, uid_t uid) {
    if (unlinkat(folderFd, name, flags) == 0) return 0;
    const int error = errno;
    if (error != EACCES && error != EPERM) return error;
    struct stat folder {};
    if (fstat(folderFd, &folder) != 0 || folder.st_uid != uid || (folder.st_mode & S_IWUSR) != 0) {
        return error;
    }
    if (fchmod(folderFd, (folder.st_mode & 07777) | S_IWUSR) != 0) return error;
    const int result = unlinkat(folderFd, name, flags) == 0 ? 0 : errno;
    fchmod(folderFd, folder.st_mode & 07777);
    return result;
}

// Space an item gives back when this name goes: its blocks, unless another name still holds
// them.
std::uint64_t freedBy(const struct stat& item) {
    return S_ISDIR(item.st_mode) || item.st_nlink <= 1
               ? static_cast<std::uint64_t>(item.st_blocks) * 512
               : 0;
}

// An item that stays because the system refused it (errno); nothing when it went, or vanished
// meanwhile.
void countRefusal(const TallyCounter& count, int error) {
    if (error == 0 || error == ENOENT) return;
    count.left(refusalReason(error));
}

// Unlinks an item the rules let go, and counts the outcome; true when it is gone. `unlisted`: a
// folder whose content could not be read, so that one that is not empty stays for want of the
// permission to read it.
bool unlinkCounted(int folderFd, const char* name, int flags, std::uint64_t freed,
                   const Rules& rules, bool unlisted = false) {
    const int error = unlinkIn(folderFd, name, flags, rules.uid);
    if (error == 0) {
        rules.count.removed(freed);
        return true;
    }
    countRefusal(rules.count, unlisted && (error == ENOTEMPTY || error == EEXIST) ? EACCES : error);
    return false;
}

bool removeFolder(const OpenFolder& parent, const char* name, const Rules& rules);
bool removeContent(const OpenFolder& folder, DIR* listing, const Rules& rules);

// Anything that is not a real folder: a file, a link of any kind (removed as itself), a device,
// with what fstatat said of it. Sockets and FIFOs are how running programs talk: they stay, as in
// use.
bool removeStated(const OpenFolder& parent, const char* name, const struct stat& item,
                  const Rules& rules) {
    if (S_ISDIR(item.st_mode)) return false;
    if (parent.ownerOnly && item.st_uid != rules.uid) return false;
    if (S_ISSOCK(item.st_mode) || S_ISFIFO(item.st_mode) ||
        rules.inUse.holds(item.st_dev, item.st_ino)) {
        rules.count.left(&Tally::inUse);
        return false;
    }
    if (!rules.force && !S_ISLNK(item.st_mode) && (item.st_mode & S_IWUSR) == 0) {
        rules.count.left(&Tally::readOnly);
        return false;
    }
    return unlinkCounted(parent.fd, name, 0, freedBy(item), rules);
}

// An item of a listing with what fstatat said of it, or the errno it gave: true when it is gone.
bool removeListed(const OpenFolder& parent, const char* name, const struct stat* item, int error,
                  const Rules& rules) {
    if (item != nullptr) return removeStated(parent, name, *item, rules);
    countRefusal(rules.count, error);
    return error == ENOENT;
}

bool removeOther(const OpenFolder& parent, const char* name, const Rules& rules) {
    struct stat item {};
    if (fstatat(parent.fd, name, &item, AT_SYMLINK_NOFOLLOW) != 0) {
        countRefusal(rules.count, errno);
        return false;
    }
    return removeStated(parent, name, item, rules);
}

// A folder about to be emptied, opened without following a link and checked; never one that is
// the root of another mount. Without a listing, the folder stays or went at once (`gone`).
struct FolderToEmpty {
    UniqueDir listing;
    OpenFolder self{};
    std::uint64_t bytes = 0;
    bool busy = false;
    bool gone = false;
};

FolderToEmpty enterFolder(const OpenFolder& parent, const char* name, const Rules& rules) {
    FolderToEmpty folder;
    UniqueFd fd(openat(parent.fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const bool unreadable = !fd && errno == EACCES;
    if (!fd && !unreadable) {
        // Gone, or no longer a folder (a link put in its place): nothing of ours stays.
        if (errno != ELOOP && errno != ENOTDIR) countRefusal(rules.count, errno);
        return folder;
    }
    Facts facts;
    if (!factsOf(fd ? fd.get() : parent.fd, fd ? "" : name, facts)) {
        countRefusal(rules.count, errno);
        return folder;
    }
    if (!S_ISDIR(facts.mode)) return folder;
    if (facts.mountRoot || facts.mount != parent.mount) return folder;
    if (parent.ownerOnly && facts.owner != rules.uid) return folder;
    if (!rules.force && (facts.mode & S_IWUSR) == 0) {
        rules.count.left(&Tally::readOnly);
        return folder;
    }
    folder.bytes = facts.bytes;
    folder.busy = rules.inUse.holds(facts.device, facts.inode);
    if (unreadable) {
        // Its content cannot be listed; only an empty one can go.
        if (folder.busy) {
            rules.count.left(&Tally::inUse);
            return folder;
        }
        folder.gone = unlinkCounted(parent.fd, name, AT_REMOVEDIR, facts.bytes, rules, true);
        return folder;
    }
    const bool inTemp = facts.device == rules.tempDevice && facts.inode == rules.tempInode;
    UniqueDir listing(fdopendir(fd.get()));
    if (!listing) {
        countRefusal(rules.count, errno);
        return folder;
    }
    fd.release();
    folder.self = {listing.fd(), facts.mount, parent.ownerOnly || inTemp};
    folder.listing = std::move(listing);
    return folder;
}

// The folder itself, once its content was dealt with (`emptied`: none of it stays).
bool leaveFolder(const OpenFolder& parent, const char* name, const FolderToEmpty& folder,
                 bool emptied, const Rules& rules) {
    if (!emptied) return false;
    if (folder.busy) {
        rules.count.left(&Tally::inUse);
        return false;
    }
    return unlinkCounted(parent.fd, name, AT_REMOVEDIR, folder.bytes, rules);
}

// A folder handed to the helper thread: emptied there by rules of its own (its own tally, no
// helper), and removed on the walk's thread once that is done.
struct HandedFolder {
    HandedFolder(const char* name, FolderToEmpty folder, const Rules& outer)
        : name(name), folder(std::move(folder)), rules(outer.inside()) {
        rules.count.tally = &tally;
        rules.helper = nullptr;
        rules.ahead = nullptr;
    }
    HandedFolder(const HandedFolder&) = delete;
    HandedFolder& operator=(const HandedFolder&) = delete;

    void empty() { emptied = removeContent(folder.self, folder.listing.get(), rules); }

    std::string name;
    FolderToEmpty folder;
    Tally tally;
    Rules rules;
    bool emptied = false;
};

// Deletes every item in an open folder; true when it is empty afterwards. The facts of the items
// between two folders of the listing are read ahead (see StatAhead); a folder is gone into only
// once those items are dealt with, so that its own listing can be read ahead the same way. While
// the helper thread is free, a folder of the listing is handed to it whole, and the walk goes on
// with the next items here: the two threads never work in the same folder.
bool removeContent(const OpenFolder& folder, DIR* listing, const Rules& rules) {
    bool allGone = true;
    const StatAhead::Each removeItem = [&folder, &rules, &allGone](
                                           const char* name, const struct stat* item, int error) {
        allGone = removeListed(folder, name, item, error, rules) && allGone;
    };
    StatAhead* const ahead = rules.ahead != nullptr && rules.ahead->free() ? rules.ahead : nullptr;
    const auto removeGathered = [ahead, &folder, &removeItem]() {
        if (ahead != nullptr) ahead->run(folder.fd, removeItem);
    };
    std::optional<HandedFolder> handed;
    const auto finishHanded = [&handed, &folder, &rules, &allGone]() {
        if (!handed) return;
        rules.helper->wait();
        *rules.count.tally += handed->tally;
        allGone =
            leaveFolder(folder, handed->name.c_str(), handed->folder, handed->emptied, rules) &&
            allGone;
        handed.reset();
    };
    const auto removeSubfolder = [&](const char* name) {
        removeGathered();
        if (rules.helper == nullptr || !rules.helper->free()) {
            allGone = removeFolder(folder, name, rules) && allGone;
            return;
        }
        FolderToEmpty entered = enterFolder(folder, name, rules);
        if (!entered.listing) {
            allGone = entered.gone && allGone;
            return;
        }
        finishHanded();  // done, since the helper is free
        HandedFolder& job = handed.emplace(name, std::move(entered), rules);
        // Only this thread hands the helper work, and it was free just above.
        rules.helper->hand([&job] { job.empty(); });
    };
    while (const dirent* entry = readdir(listing)) {
        if (isDotOrDotDot(entry->d_name)) continue;
        if (entry->d_type == DT_DIR) {
            removeSubfolder(entry->d_name);
        } else if (entry->d_type != DT_UNKNOWN && ahead != nullptr) {
            ahead->gather(folder.fd, entry->d_name, removeItem);
        } else {
            // With no type from the listing (some file systems give none), the one fstatat
            // says what it is.
            struct stat item {};
            const bool known = fstatat(folder.fd, entry->d_name, &item, AT_SYMLINK_NOFOLLOW) == 0;
            const int error = errno;
            if (known && S_ISDIR(item.st_mode)) {
                removeSubfolder(entry->d_name);
            } else {
                removeItem(entry->d_name, known ? &item : nullptr, error);
            }
        }
    }
    removeGathered();
    finishHanded();
    return allGone;
}

// A real folder and all its content.
bool removeFolder(const OpenFolder& parent, const char* name, const Rules& rules) {
    const FolderToEmpty folder = enterFolder(parent, name, rules);
    if (!folder.listing) return folder.gone;
    const bool emptied = removeContent(folder.self, folder.listing.get(), rules.inside());
    return leaveFolder(parent, name, folder, emptied, rules);
}

// Splits an absolute path into its folder and last name (which keeps the path's terminating
// NUL, for the *at calls); false for anything else.
bool splitPath(const std::string& path, std::string_view& folder, const char*& name) {
    if (path.empty() || path.front() != '/') return false;
    const std::size_t cut = path.find_last_of('/');
    folder = cut == 0 ? std::string_view("/") : std::string_view(path).substr(0, cut);
    name = path.c_str() + cut + 1;
    return name[0] != '\0' && !isDotOrDotDot(name);
}

class LinuxFolder final : public Folder {
  public:
    // `parent`: the folder this one was listed in, open while this one is in use; none for the
    // folder a walk starts from.
    LinuxFolder(UniqueDir listing, std::string path, std::uint64_t mount, bool inTemp,
                ListedItem& listed, StatAhead& ahead, const LinuxFolder* parent = nullptr)
        : listing_(std::move(listing)),
          path_(std::move(path)),
          mount_(mount),
          inTemp_(inTemp),
          listed_(listed),
          ahead_(ahead),
          parent_(parent) {}

    const std::string& Path() const override { return path_; }

    void SubFolders(const std::function<void(Folder&)>& each) override {
        rewinddir(listing_.get());
        while (const dirent* entry = readdir(listing_.get())) {
            if (isDotOrDotDot(entry->d_name) ||
                (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN)) {
                continue;
            }
            UniqueFd fd(openat(listing_.fd(), entry->d_name,
                               O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            Facts facts;
            if (!fd || !factsOf(fd.get(), "", facts) || facts.mountRoot || facts.mount != mount_) {
                continue;
            }
            UniqueDir child(fdopendir(fd.get()));
            if (!child) continue;
            fd.release();
            const bool childInTemp =
                inTemp_ || (facts.device == listed_.tempDevice && facts.inode == listed_.tempInode);
            LinuxFolder folder(std::move(child), childPath(entry->d_name), facts.mount, childInTemp,
                               listed_, ahead_, this);
            each(folder);
        }
        noteSelf();
    }

    void Files(const std::function<void(const std::string&)>& each) override {
        rewinddir(listing_.get());
        // Each file is handed out with its facts, read ahead, which its deletion then uses.
        const StatAhead::Each hand = [this, &each](const char* name, const struct stat* item, int) {
            if (item == nullptr || S_ISDIR(item->st_mode)) return;
            note(name, typeOf(item->st_mode));
            listed_.known = item;
            each(listed_.path);
            listed_.known = nullptr;
        };
        StatAhead* const ahead = ahead_.free() ? &ahead_ : nullptr;
        while (const dirent* entry = readdir(listing_.get())) {
            if (isDotOrDotDot(entry->d_name) || entry->d_type == DT_DIR) continue;
            if (ahead != nullptr && entry->d_type != DT_UNKNOWN) {
                ahead->gather(listing_.fd(), entry->d_name, hand);
                continue;
            }
            struct stat item {};
            if (fstatat(listing_.fd(), entry->d_name, &item, AT_SYMLINK_NOFOLLOW) == 0) {
                hand(entry->d_name, &item, 0);
            }
        }
        if (ahead != nullptr) ahead->run(listing_.fd(), hand);
        noteSelf();
    }

  private:
    std::string childPath(const char* name) const {
        return path_ == "/" ? "/" + std::string(name) : path_ + "/" + name;
    }

    // Built in place: one deletion per file must not cost an allocation per file.
    void note(const char* name, unsigned char type) {
        listed_.path.assign(path_ == "/" ? "" : path_).append("/").append(name);
        listed_.type = type;
        listed_.folderFd = listing_.fd();
        listed_.folderMount = mount_;
        listed_.folderInTemp = inTemp_;
    }

    // Once this folder's listing has been gone through, the folder itself may be deleted next:
    // as an item of its parent's listing, through the parent's handle.
    void noteSelf() {
        listed_.path.clear();
        if (parent_ == nullptr) return;
        listed_.path = path_;
        listed_.type = DT_DIR;
        listed_.folderFd = parent_->listing_.fd();
        listed_.folderMount = parent_->mount_;
        listed_.folderInTemp = parent_->inTemp_;
    }

    UniqueDir listing_;
    std::string path_;
    std::uint64_t mount_;
    bool inTemp_;
    ListedItem& listed_;
    StatAhead& ahead_;
    const LinuxFolder* parent_;
};

}  // namespace

std::uint64_t Tally::*refusalReason(int error) {
    return error == EACCES || error == EPERM || error == EROFS ? &Tally::denied
           : error == EBUSY || error == ETXTBSY                ? &Tally::inUse
                                                               : &Tally::failed;
}

void ItemsInUse::scan(const std::string& procRoot) {
    open_.clear();
    std::unordered_set<std::string> mappedPaths;
    UniqueDir processes(opendir(procRoot.c_str()));
    if (!processes) return;
    const auto add = [this](dev_t device, ino_t inode) { open_.emplace(device, inode); };
    const auto note = [&add](const std::string& path) {
        struct stat item {};
        if (stat(path.c_str(), &item) == 0) add(item.st_dev, item.st_ino);
    };
    while (const dirent* entry = readdir(processes.get())) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        const std::string base = procRoot + "/" + entry->d_name;
        note(base + "/cwd");
        if (UniqueDir fds(opendir((base + "/fd").c_str())); fds) {
            while (const dirent* fd = readdir(fds.get())) {
                if (!isDotOrDotDot(fd->d_name)) note(base + "/fd/" + fd->d_name);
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
}

bool ItemsInUse::holds(dev_t device, ino_t inode) const {
    return open_.contains({device, inode});
}

LinuxFileSystem::LinuxFileSystem(std::string procRoot)
    : procRoot_(std::move(procRoot)), uid_(geteuid()) {
    beginStep();
}

Rules LinuxFileSystem::rules(bool force) {
    return {inUse_,   uid_,   force, tempDevice_, tempInode_, {&tally_, true, leftInside_},
            &helper_, &ahead_};
}

LinuxFileSystem::~LinuxFileSystem() {
    forgetParent();
}

void LinuxFileSystem::startStep() {
    forgetParent();
    inUse_.scan(procRoot_);
    tempFolder_ = resolved(linux_env::tempDir());
    struct stat temp {};
    const bool haveTemp = !tempFolder_.empty() && stat(tempFolder_.c_str(), &temp) == 0;
    tempDevice_ = haveTemp ? temp.st_dev : 0;
    tempInode_ = haveTemp ? temp.st_ino : 0;
}

std::optional<std::string> LinuxFileSystem::GetSpecialFolder(int which) {
    if (which != TemporaryFolder) return std::nullopt;
    std::string folder = resolved(linux_env::tempDir());
    if (folder.empty()) return std::nullopt;
    return folder;
}

std::unique_ptr<Folder> LinuxFileSystem::GetFolder(const std::string& path) {
    if (path.empty() || path.front() != '/') return nullptr;
    std::string clean = path;
    while (clean.size() > 1 && clean.back() == '/') clean.pop_back();
    UniqueFd fd(open(clean.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    Facts facts;
    if (!fd || !factsOf(fd.get(), "", facts)) return nullptr;
    UniqueDir listing(fdopendir(fd.get()));
    if (!listing) return nullptr;
    fd.release();
    listed_.tempDevice = tempDevice_;
    listed_.tempInode = tempInode_;
    const bool inTemp = isTemporary(clean, facts);
    return std::make_unique<LinuxFolder>(std::move(listing), clean, facts.mount, inTemp, listed_,
                                         ahead_);
}

bool LinuxFileSystem::DeleteFolder(const std::string& path, bool force, Naming naming) {
    return deleteMatching(path, force, naming, true);
}

bool LinuxFileSystem::DeleteFile(const std::string& path, bool force, Naming naming) {
    return deleteMatching(path, force, naming, false);
}

bool LinuxFileSystem::deleteMatching(const std::string& path, bool force, Naming naming,
                                     bool folders) {
    std::string_view folderPath;
    const char* name = nullptr;
    if (!splitPath(path, folderPath, name)) return false;
    if (folders) forgetParent();
    const Rules rules = this->rules(force);
    if (naming == Naming::Literal || !hasWildcards(name)) {
        return deleteOne(folderPath, name, path, folders, rules);
    }
    // The folder part is literal and may be reached through links; below it nothing is followed.
    UniqueDir listing(opendir(std::string(folderPath).c_str()));
    Facts facts;
    if (!listing || !factsOf(listing.fd(), "", facts)) return false;
    const OpenFolder folder{listing.fd(), facts.mount, isTemporary(folderPath, facts)};
    bool any = false;
    bool allGone = true;
    // Files: their facts read ahead, as when a folder is emptied.
    const StatAhead::Each removeFile = [&folder, &rules, &any, &allGone](
                                           const char* name, const struct stat* item, int error) {
        if (item != nullptr && S_ISDIR(item->st_mode)) return;  // a folder now: not one to match
        if (item == nullptr && error == ENOENT) return;
        any = true;
        allGone = removeListed(folder, name, item, error, rules) && allGone;
    };
    StatAhead* const ahead = !folders && ahead_.free() ? &ahead_ : nullptr;
    while (const dirent* entry = readdir(listing.get())) {
        if (isDotOrDotDot(entry->d_name) || !matchesWildcards(name, entry->d_name, false)) continue;
        unsigned char type = entry->d_type;
        if (ahead != nullptr && type != DT_UNKNOWN) {
            if (type != DT_DIR) ahead->gather(folder.fd, entry->d_name, removeFile);
            continue;
        }
        if (type == DT_UNKNOWN) {
            struct stat data {};
            const bool known = fstatat(folder.fd, entry->d_name, &data, AT_SYMLINK_NOFOLLOW) == 0;
            if (!folders) {
                removeFile(entry->d_name, known ? &data : nullptr, errno);
                continue;
            }
            if (!known) continue;
            type = typeOf(data.st_mode);
        }
        if ((type == DT_DIR) != folders) continue;
        any = true;
        const bool gone = folders ? removeFolder(folder, entry->d_name, rules)
                                  : removeOther(folder, entry->d_name, rules);
        allGone = gone && allGone;
    }
    if (ahead != nullptr) ahead->run(folder.fd, removeFile);
    return any && allGone;
}

bool LinuxFileSystem::deleteOne(std::string_view folderPath, const char* name,
                                const std::string& path, bool folders, const Rules& rules) {
    // An item its folder's listing just handed out: deleted through that folder's handle, with
    // what the listing said of it, and never by looking the folder up again.
    if (listed_.path == path && listed_.folderFd >= 0 && listed_.type != DT_UNKNOWN) {
        if ((listed_.type == DT_DIR) != folders) return false;
        const OpenFolder folder{listed_.folderFd, listed_.folderMount, listed_.folderInTemp};
        if (folders) return removeFolder(folder, name, rules);
        return listed_.known != nullptr ? removeStated(folder, name, *listed_.known, rules)
                                        : removeOther(folder, name, rules);
    }
    if (parent_.fd < 0 || parent_.path != folderPath) {
        forgetParent();
        std::string folder(folderPath);
        UniqueFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        Facts facts;
        if (!fd || !factsOf(fd.get(), "", facts)) return false;
        const bool inTemp = isTemporary(folder, facts);
        parent_ = {std::move(folder), fd.release(), facts.mount, inTemp};
    }
    const OpenFolder folder{parent_.fd, parent_.mount, parent_.inTemp};
    struct stat item {};
    if (fstatat(folder.fd, name, &item, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISDIR(item.st_mode) != folders) return false;
    return folders ? removeFolder(folder, name, rules) : removeStated(folder, name, item, rules);
}

bool LinuxFileSystem::isTemporary(std::string_view folderPath, const FolderIdentity& facts) const {
    if (tempFolder_.empty()) return false;
    return (facts.device == tempDevice_ && facts.inode == tempInode_) ||
           (folderPath.starts_with(tempFolder_) && folderPath.size() > tempFolder_.size() &&
            folderPath[tempFolder_.size()] == '/');
}

void LinuxFileSystem::forgetParent() {
    if (parent_.fd >= 0) close(parent_.fd);
    parent_ = {};
}

std::optional<LinuxFileSystem::HeldFolder> LinuxFileSystem::hold(int folderFd) {
    Facts folder;
    if (!factsOf(folderFd, "", folder) || !S_ISDIR(folder.mode)) return std::nullopt;
    return HeldFolder{folderFd, folder.mount};
}

bool LinuxFileSystem::removeAt(const HeldFolder& folder, const char* name, bool force) {
    if (isDotOrDotDot(name)) return false;
    struct stat item {};
    if (fstatat(folder.fd, name, &item, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    const OpenFolder parent{folder.fd, folder.mount, false};
    return S_ISDIR(item.st_mode) ? removeFolder(parent, name, rules(force))
                                 : removeStated(parent, name, item, rules(force));
}

bool LinuxFileSystem::emptyAt(const HeldFolder& folder, bool force) {
    const UniqueDir listing = listingOf(folder.fd);
    if (!listing) return false;
    return removeContent({folder.fd, folder.mount, false}, listing.get(), rules(force));
}

void forEachName(int folderFd, const std::function<void(const char* name)>& each) {
    const UniqueDir listing = listingOf(folderFd);
    if (!listing) return;
    while (const dirent* entry = readdir(listing.get())) {
        if (!isDotOrDotDot(entry->d_name)) each(entry->d_name);
    }
}

namespace {

// Folders of the system and of installed programs, with everything in them. Below /var only
// /var/tmp and /var/cache may be emptied, and as the user's choice only the user's own.
bool isProtectedSystemFolder(const std::string& folder, FolderOrigin origin, uid_t owner,
                             uid_t uid) {
    const auto within = [&folder](std::string_view top) {
        return folder.starts_with(top) &&
               (folder.size() == top.size() || folder[top.size()] == '/');
    };
    for (const std::string_view top : {"/etc", "/usr", "/boot", "/opt", "/srv", "/bin", "/sbin"}) {
        if (within(top)) return true;
    }
    const std::string_view first = std::string_view(folder).substr(0, folder.find('/', 1));
    if (first.starts_with("/lib")) return true;  // /lib, /lib32, /lib64, /libx32
    if (within("/var")) {
        const bool ownedIfChosen = origin == FolderOrigin::System || owner == uid;
        return !((within("/var/tmp") || within("/var/cache")) && ownedIfChosen);
    }
    return false;
}

}  // namespace

FolderCheck LinuxFileSystem::checkFolderToEmpty(std::string_view text, FolderOrigin origin) {
    if (text.empty()) return {.refusal = FolderRefusal::Empty};
    if (text.front() != '/') return {.refusal = FolderRefusal::Relative};
    if (text.size() >= PATH_MAX) return {.refusal = FolderRefusal::TooLong};
    const std::string folder = resolved(std::string(text));
    struct stat data {};
    if (folder.empty() || stat(folder.c_str(), &data) != 0)
        return {.refusal = FolderRefusal::Missing};
    if (!S_ISDIR(data.st_mode)) return {.refusal = FolderRefusal::NotAFolder};
    if (folder == "/") return {.refusal = FolderRefusal::Root};
    const auto holds = [&folder](const std::string& inner) {
        return !inner.empty() && (inner == folder || inner.starts_with(folder + "/"));
    };
    const std::string home = resolved(linux_env::home());
    if (home.empty()) return {.refusal = FolderRefusal::NoHome};
    if (holds(home)) return {.refusal = FolderRefusal::Home};
    if (isProtectedSystemFolder(folder, origin, data.st_uid, uid_))
        return {.refusal = FolderRefusal::Protected};
    if (onKernelFileSystem(folder)) return {.refusal = FolderRefusal::System};
    const std::string config = linux_env::configHome();
    if (!config.empty() && holds(resolved(config + "/Smetko")))
        return {.refusal = FolderRefusal::Settings};
    return {.path = folder + "/"};
}

bool LinuxFileSystem::onKernelFileSystem(const std::string& folder) const {
    struct statx data {};
    if (statx(AT_FDCWD, folder.c_str(), AT_NO_AUTOMOUNT, STATX_MNT_ID, &data) != 0 ||
        (data.stx_mask & STATX_MNT_ID) == 0) {
        return false;
    }
    // "id parent major:minor root mount-point options [optional fields] - type ..."
    std::FILE* table = std::fopen((procRoot_ + "/self/mountinfo").c_str(), "re");
    if (table == nullptr) return false;
    bool kernel = false;
    char line[8192];
    while (std::fgets(line, sizeof line, table) != nullptr) {
        const std::string_view text(line);
        std::uint64_t id = 0;
        const auto parsed = std::from_chars(text.data(), text.data() + text.size(), id);
        if (parsed.ec != std::errc() || id != data.stx_mnt_id) continue;
        const std::size_t separator = text.find(" - ");
        if (separator != std::string_view::npos) {
            const std::string_view rest = text.substr(separator + 3);
            const std::string_view type = rest.substr(0, rest.find_first_of(" \n"));
            for (const char* name : kKernelFileSystems) kernel = kernel || type == name;
        }
        break;
    }
    (void)std::fclose(table);
    return kernel;
}

}  // namespace smetko
