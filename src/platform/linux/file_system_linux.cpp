#include "platform/linux/file_system_linux.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "platform/linux/environment.h"
#include "platform/linux/unique_dir.h"
#include "platform/unix_folders.h"
#include "platform/wildcard.h"

namespace smetko {
namespace {

using walk::Facts;
using walk::isDotOrDotDot;
using walk::OpenFolder;

// Folders the sweep keeps open at a time; deeper down, the folders above are closed and opened
// again through ".." when the sweep comes back, checked to be the very folders it left.
constexpr std::size_t kOpenFolders = 24;

// Links a text may lead through, as the system allows.
constexpr int kMostLinks = 40;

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

bool isAbsolute(const std::string& path) {
    return !path.empty() && path.front() == '/';
}

// "/" stays itself.
std::string withoutFinalSeparators(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Splits an absolute path into its folder and last name (which keeps the path's terminating
// NUL, for the *at calls); false for anything else.
bool splitPath(const std::string& path, std::string_view& folder, const char*& name) {
    if (!isAbsolute(path)) return false;
    const std::size_t cut = path.find_last_of('/');
    folder = cut == 0 ? std::string_view("/") : std::string_view(path).substr(0, cut);
    name = path.c_str() + cut + 1;
    return name[0] != '\0' && !isDotOrDotDot(name);
}

using unix_folders::within;

// A folder named by a text, reached component by component from "/" as the system would reach
// it, links followed by hand, each component opened without following it and checked: the
// folder open, its resolved path, or why it is refused.
struct Reached {
    UniqueFd fd;
    std::string path;
    FolderRefusal refusal = FolderRefusal::None;
};

// The homes of the people of the system (see unix_folders::isPerson), as its user database lists
// them (or the file given, for tests).
std::vector<std::string> peoplesHomes(const std::string& userDatabase) {
    std::vector<std::string> homes;
    const auto take = [&homes](const passwd& user) {
        if (user.pw_dir == nullptr || user.pw_dir[0] != '/') return;
        if (!unix_folders::isPerson(user.pw_uid)) return;
        const std::string home = resolved(user.pw_dir);
        homes.push_back(home.empty() ? withoutFinalSeparators(user.pw_dir) : home);
    };
    passwd user{};
    passwd* found = nullptr;
    std::array<char, 4096> buffer{};
    if (!userDatabase.empty()) {
        std::FILE* file = std::fopen(userDatabase.c_str(), "re");
        if (file == nullptr) return homes;
        while (fgetpwent_r(file, &user, buffer.data(), buffer.size(), &found) == 0) take(user);
        static_cast<void>(std::fclose(file));
        return homes;
    }
    // The database's one reading position is shared by the whole process.
    static std::mutex reading;
    const std::lock_guard lock(reading);
    setpwent();
    while (getpwent_r(&user, buffer.data(), buffer.size(), &found) == 0) take(user);
    endpwent();
    return homes;
}

// The mount points of the mount table ("id parent major:minor root mount-point ..."), decoded.
std::vector<std::string> mountPoints(const std::string& mountTable) {
    std::vector<std::string> points;
    std::FILE* table = std::fopen(mountTable.c_str(), "re");
    if (table == nullptr) return points;
    char line[8192];
    while (std::fgets(line, sizeof line, table) != nullptr) {
        std::string_view rest(line);
        for (int field = 0; field < 4 && !rest.empty(); ++field)
            rest.remove_prefix(std::min(rest.size(), rest.find(' ') + 1));
        const std::string_view point = rest.substr(0, rest.find(' '));
        // Blanks and the like are written as octal escapes ("\040").
        std::string decoded;
        for (std::size_t i = 0; i < point.size(); ++i) {
            if (point[i] == '\\' && i + 3 < point.size() && point[i + 1] >= '0' &&
                point[i + 1] <= '3') {
                decoded += static_cast<char>((point[i + 1] - '0') * 64 + (point[i + 2] - '0') * 8 +
                                             (point[i + 3] - '0'));
                i += 3;
            } else {
                decoded += point[i];
            }
        }
        if (!decoded.empty()) points.push_back(decoded);
    }
    static_cast<void>(std::fclose(table));
    return points;
}

// The folders disks are mounted in for everyone (/mnt, /media), and within them another user's
// disk: a mount top there that another user owns, or a folder holding one.
bool holdsOthersDisk(const std::string& folder, const std::string& mountTable, uid_t uid) {
    if (unix_folders::isDisksFolder(folder)) return true;
    if (!within(folder, "/mnt") && !within(folder, "/media")) return false;
    for (const std::string& point : mountPoints(mountTable)) {
        struct stat top {};
        if ((within(point, folder) || within(folder, point)) && point != "/" &&
            (within(point, "/mnt") || within(point, "/media")) && lstat(point.c_str(), &top) == 0 &&
            top.st_uid != uid)
            return true;
    }
    return false;
}

// Folders shared by all (/tmp, /var/tmp, /var/cache, and any that everyone may write to with
// the sticky bit): emptied there, only the user's own items are touched, root's too.
bool isShared(std::string_view folder, const walk::Facts& facts) {
    const bool stickyForAll =
        (facts.mode & S_ISVTX) != 0 && (facts.mode & S_IWOTH) != 0 && S_ISDIR(facts.mode);
    return stickyForAll || within(folder, "/tmp") || within(folder, "/var/tmp") ||
           within(folder, "/var/cache");
}

Reached reach(std::string_view text, uid_t uid) {
    Reached reached;
    const auto refuse = [&reached](FolderRefusal why) {
        reached.fd.reset();
        reached.refusal = why;
        return std::move(reached);
    };
    UniqueFd at(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat here {};
    if (!at || fstat(at.get(), &here) != 0) return refuse(FolderRefusal::Missing);
    std::string path;  // of `at`, "" for the root
    // The components still to go, the next one last.
    std::vector<std::string> todo;
    const auto push = [&todo](std::string_view part) {
        std::vector<std::string> names;
        for (std::size_t start = 0; start <= part.size();) {
            const std::size_t end = std::min(part.find('/', start), part.size());
            if (end > start) names.emplace_back(part.substr(start, end - start));
            start = end + 1;
        }
        todo.insert(todo.end(), names.rbegin(), names.rend());
    };
    push(text);
    int links = 0;
    while (!todo.empty()) {
        const std::string name = std::move(todo.back());
        todo.pop_back();
        if (name == ".") continue;
        if (name == "..") {
            if (path.empty()) continue;
            path.resize(path.find_last_of('/'));
            at = UniqueFd(openat(at.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (!at || fstat(at.get(), &here) != 0) return refuse(FolderRefusal::Missing);
            continue;
        }
        struct stat entry {};
        if (fstatat(at.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
            return refuse(FolderRefusal::Missing);
        if (isSwappable(here, entry, uid)) return refuse(FolderRefusal::Swappable);
        if (S_ISLNK(entry.st_mode)) {
            char target[PATH_MAX];
            const ssize_t length = readlinkat(at.get(), name.c_str(), target, sizeof target - 1);
            if (++links > kMostLinks || length <= 0) return refuse(FolderRefusal::Missing);
            const std::string_view leads(target, static_cast<std::size_t>(length));
            if (leads.front() == '/') {
                at = UniqueFd(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (!at || fstat(at.get(), &here) != 0) return refuse(FolderRefusal::Missing);
                path.clear();
            }
            push(leads);
            continue;
        }
        if (!S_ISDIR(entry.st_mode)) {
            return refuse(todo.empty() ? FolderRefusal::NotAFolder : FolderRefusal::Missing);
        }
        UniqueFd next(
            openat(at.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat opened {};
        if (!next || fstat(next.get(), &opened) != 0) return refuse(FolderRefusal::Missing);
        // Swapped between the look and the open: only its owner or root could have.
        if (opened.st_dev != entry.st_dev || opened.st_ino != entry.st_ino)
            return refuse(FolderRefusal::Swappable);
        at = std::move(next);
        here = opened;
        path += "/" + name;
    }
    reached.fd = UniqueFd(openat(at.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!reached.fd) return refuse(FolderRefusal::Missing);
    reached.path = path.empty() ? "/" : path;
    return reached;
}

}  // namespace

bool isSwappable(const struct stat& folder, const struct stat& entry, uid_t uid) {
    const auto trusted = [uid](uid_t owner) { return owner == uid || owner == 0; };
    const bool othersWrite = !trusted(folder.st_uid) || (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (!othersWrite) return false;
    // The sticky bit of a trusted folder keeps a trusted entry from other users.
    return !(trusted(folder.st_uid) && (folder.st_mode & S_ISVTX) != 0 && trusted(entry.st_uid));
}

namespace {

// What became of the files removeFiles went through.
struct FilesRemoved {
    bool any = false;     // one was there
    bool allGone = true;  // every one went (would go)
};

// The files of an open folder's listing that `take` names (folders it is not asked of), each as
// removeNamed removes it. With `ahead`, their facts are read ahead on the helper, and the last
// part of a large gathering is deleted there, by the same rules with a tally of its own.
FilesRemoved removeFiles(DIR* listing, const walk::OpenFolder& folder, const walk::Rules& rules,
                         StatAhead* ahead, const std::function<bool(const char* name)>& take) {
    struct Part {
        walk::OpenFolder folder;
        walk::Rules rules;
        FilesRemoved done;
        void remove(const char* name, const struct stat* item, int error) {
            if (item != nullptr && S_ISDIR(item->st_mode)) return;  // a folder now: not taken
            if (item == nullptr && error == ENOENT) return;
            done.any = true;
            if (item == nullptr) {
                ++(rules.count.tally->*walk::refusalReason(error));
                done.allGone = false;
                return;
            }
            done.allGone = walk::removeNamed(folder, name, item, rules) && done.allGone;
        }
    };
    Part mine{folder, rules};
    Tally sharedTally;
    Part shared{folder, rules.alone(sharedTally)};
    const StatAhead::Each removeFile = [&mine](const char* name, const struct stat* item,
                                               int error) { mine.remove(name, item, error); };
    const StatAhead::Share shareFile = [&shared](int fd, const char* name, const struct stat* item,
                                                 int error) {
        if (shared.rules.stopped()) {
            shared.done.allGone = false;
            return;
        }
        shared.folder.fd = fd;
        shared.remove(name, item, error);
    };
    // What the helper's part counted, in the caller's tally once each gathering is done.
    const auto join = [&] {
        *rules.count.tally += sharedTally;
        sharedTally = Tally{};
    };
    bool stopped = false;
    while (const dirent* entry = readdir(listing)) {
        if (rules.stopped()) {
            // Names of this folder must not be looked up in the next one gathered.
            if (ahead != nullptr) ahead->discard();
            stopped = true;
            break;
        }
        if (isDotOrDotDot(entry->d_name) || entry->d_type == DT_DIR || !take(entry->d_name))
            continue;
        if (ahead != nullptr && entry->d_type != DT_UNKNOWN) {
            if (ahead->gather(folder.fd, entry->d_name, entry->d_ino, removeFile, &shareFile))
                join();
            continue;
        }
        struct stat data {};
        const bool known = fstatat(folder.fd, entry->d_name, &data, AT_SYMLINK_NOFOLLOW) == 0;
        removeFile(entry->d_name, known ? &data : nullptr, known ? 0 : errno);
    }
    if (ahead != nullptr && !stopped) ahead->run(folder.fd, removeFile, &shareFile);
    join();
    return {mine.done.any || shared.done.any, !stopped && mine.done.allGone && shared.done.allGone};
}

}  // namespace

// A folder as the sweep goes through it. The sweep goes down one folder at a time, each open
// while it is gone through; past kOpenFolders, the folders furthest up close their listings and
// open them again through ".." (checked to be the same folder) once the sweep is back.
class LinuxFolder final : public Folder {
  public:
    // `parent`: the folder this one was listed in, while this one is in use; none for the folder
    // a walk starts from.
    LinuxFolder(UniqueDir listing, std::string path, const OpenFolder& self, ListedItem& listed,
                StatAhead& ahead, LinuxFolder* parent = nullptr)
        : listing_(std::move(listing)),
          path_(std::move(path)),
          self_(self),
          listed_(listed),
          ahead_(ahead),
          parent_(parent) {
        self_.fd = listing_.fd();
        listed_.open.push_back(this);
        keepHandlesDown();
    }
    ~LinuxFolder() override {
        if (parent_ != nullptr) parent_->openFrom(self_.fd);
        std::erase(listed_.open, this);
    }
    LinuxFolder(const LinuxFolder&) = delete;
    LinuxFolder& operator=(const LinuxFolder&) = delete;

    const std::string& Path() const override { return path_; }
    // The folder as it was opened, for a walk through its handle.
    const OpenFolder& opened() const { return self_; }
    // Its content was gone through by such a walk (all of it gone, or not): the folder itself
    // may be deleted next, as when its listing was gone through.
    void sweptThrough(bool allGone) {
        contentGone_ = allGone;
        noteSelf();
    }

    // What became of an item this folder handed out.
    void outcome(bool gone) { contentGone_ = contentGone_ && gone; }

    // The files `take` names, deleted (measured) by the rules through this folder's listing.
    void sweepFiles(const walk::Rules& rules, const std::function<bool(const char*)>& take) {
        if (!listing_) {
            contentGone_ = false;
            return;
        }
        rewinddir(listing_.get());
        const FilesRemoved files =
            removeFiles(listing_.get(), self_, rules, ahead_.free() ? &ahead_ : nullptr, take);
        contentGone_ = contentGone_ && files.allGone;
    }

    // The folder this one lies in when that is the folder a walk starts from, whose listing
    // stays open while this one is in use; otherwise nullptr.
    const LinuxFolder* top() const {
        return parent_ != nullptr && parent_->parent_ == nullptr && parent_->listing_ ? parent_
                                                                                      : nullptr;
    }
    std::string name() const { return path_.substr(path_.find_last_of('/') + 1); }

    void SubFolders(const std::function<void(Folder&)>& each) override {
        if (!listing_) {
            contentGone_ = false;
            return;
        }
        if (walk::holdsNoFolder(self_.fd, self_.facts)) {
            noteSelf();
            return;
        }
        rewinddir(listing_.get());
        // Gone through, not to be gone through again after a reopening: looked up for every
        // entry, so in one step however many folders there are (a cache may hold tens of
        // thousands).
        std::unordered_set<ino_t> done;
        while (listing_) {
            const dirent* entry = readdir(listing_.get());
            if (entry == nullptr) break;
            if (isDotOrDotDot(entry->d_name) ||
                (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN) ||
                done.contains(entry->d_ino)) {
                continue;
            }
            UniqueFd fd(openat(listing_.fd(), entry->d_name,
                               O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            // An untyped entry that is no folder is a file, which Files() deals with.
            if (!fd && entry->d_type == DT_UNKNOWN && (errno == ENOTDIR || errno == ELOOP))
                continue;
            Facts facts;
            const bool gone = !fd && errno == ENOENT;
            if (!fd || !walk::factsOf(fd.get(), "", facts) || facts.mountRoot ||
                facts.mount != self_.facts.mount) {
                contentGone_ = contentGone_ && gone;  // what is not gone into stays
                continue;
            }
            UniqueDir child(fdopendir(fd.get()));
            if (!child) {
                contentGone_ = false;
                continue;
            }
            fd.release();
            done.insert(entry->d_ino);
            const bool childInTemp = self_.ownerOnly || (facts.device == listed_.tempDevice &&
                                                         facts.inode == listed_.tempInode);
            const std::string name = entry->d_name;  // the listing may be read again meanwhile
            LinuxFolder folder(std::move(child), childPath(name.c_str()),
                               {.fd = -1, .facts = facts, .ownerOnly = childInTemp}, listed_,
                               ahead_, this);
            each(folder);
        }
        noteSelf();
    }

    void Files(const std::function<void(const std::string&)>& each) override {
        if (!listing_) {
            contentGone_ = false;
            return;
        }
        rewinddir(listing_.get());
        // Each file is handed out with its facts, read ahead, which its deletion then uses.
        const StatAhead::Each hand = [this, &each](const char* name, const struct stat* item,
                                                   int error) {
            if (item == nullptr && error != ENOENT) contentGone_ = false;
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
                ahead->gather(listing_.fd(), entry->d_name, entry->d_ino, hand);
                continue;
            }
            struct stat item {};
            const bool known =
                fstatat(listing_.fd(), entry->d_name, &item, AT_SYMLINK_NOFOLLOW) == 0;
            hand(entry->d_name, known ? &item : nullptr, known ? 0 : errno);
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
        listed_.folder = self_;
        listed_.holder = this;
    }

    // Once this folder's listing has been gone through, the folder itself may be deleted next:
    // as an item of its parent's listing, through the parent's handle.
    void noteSelf() {
        listed_.path.clear();
        if (parent_ == nullptr) return;
        parent_->openFrom(self_.fd);
        if (!parent_->listing_) return;
        listed_.path = path_;
        listed_.type = DT_DIR;
        listed_.folder = parent_->self_;
        listed_.holder = parent_;
        listed_.contentGone = contentGone_;
    }

    // The listing again after it was closed, from a folder inside it: through "..", and only
    // when that leads to this very folder.
    void openFrom(int childFd) {
        if (listing_ || childFd < 0) return;
        UniqueFd up(openat(childFd, "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        Facts facts;
        if (!up || !walk::factsOf(up.get(), "", facts) || facts.device != self_.facts.device ||
            facts.inode != self_.facts.inode) {
            return;
        }
        listing_ = UniqueDir(fdopendir(up.get()));
        if (!listing_) return;
        up.release();
        self_.fd = listing_.fd();
    }

    void keepHandlesDown() {
        std::size_t open = 0;
        for (const LinuxFolder* folder : listed_.open) open += folder->listing_ ? 1 : 0;
        for (LinuxFolder* folder : listed_.open) {
            if (open <= kOpenFolders) return;
            if (folder == this || !folder->listing_ || folder->parent_ == nullptr) continue;
            folder->listing_.reset();
            folder->self_.fd = -1;
            --open;
        }
    }

    UniqueDir listing_;        // closed while the sweep is far below
    bool contentGone_ = true;  // all it handed out went (would go, when measuring)
    std::string path_;
    OpenFolder self_;
    ListedItem& listed_;
    StatAhead& ahead_;
    LinuxFolder* parent_;
};

LinuxFileSystem::LinuxFileSystem(std::string procRoot, std::function<bool()> processorFree)
    : procRoot_(std::move(procRoot)),
      caller_(walk::Caller::current()),
      helper_(std::move(processorFree)) {
    // What running processes hold is read when a step begins, or else when this file system
    // first deletes or counts: not for one made and never used, nor twice for one made just
    // before its first step.
    prepareStep();
}

walk::Rules LinuxFileSystem::rules(bool force) {
    if (!inUseRead_) readInUse();
    if (keepSince_) age_.since = *keepSince_;
    return {.inUse = inUse_,
            .caller = caller_,
            .force = force,
            .action = action_,
            .tempDevice = tempDevice_,
            .tempInode = tempInode_,
            .age = keepSince_ ? &age_ : nullptr,
            .count = {&tally_, true, leftInside_},
            .helper = &helper_,
            .ahead = &ahead_,
            .helperAhead = &helperAhead_,
            .links = &links_,
            .stop = stop_};
}

LinuxFileSystem::~LinuxFileSystem() {
    dropSweep();
    forgetParent();
}

void LinuxFileSystem::startStep() {
    prepareStep();
    readInUse();
}

void LinuxFileSystem::readInUse() {
    inUse_.scan(procRoot_);
    inUseRead_ = true;
}

void LinuxFileSystem::prepareStep() {
    dropSweep();
    forgetParent();
    links_.clear();
    inUseRead_ = false;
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

std::optional<OpenFolder> LinuxFileSystem::openFolder(std::string_view folderPath,
                                                      UniqueFd& owned) {
    const bool checked = checked_.fd && folderPath == checked_.path;
    if (!checked) {
        // The folder part of a path from elsewhere is literal and may be reached through links;
        // below it nothing is followed.
        owned = UniqueFd(open(std::string(folderPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!owned) return std::nullopt;
    }
    auto folder = walk::openFolderOf(checked ? checked_.fd.get() : owned.get(), false);
    if (folder)
        folder->ownerOnly =
            isTemporary(folderPath, folder->facts) || isShared(folderPath, folder->facts);
    return folder;
}

std::unique_ptr<Folder> LinuxFileSystem::GetFolder(const std::string& path) {
    if (!isAbsolute(path)) return nullptr;
    const std::string clean = withoutFinalSeparators(path);
    UniqueFd owned;
    const auto folder = openFolder(clean, owned);
    if (!folder) return nullptr;
    // A listing of its own, whichever handle the folder was reached through.
    UniqueFd own(openat(folder->fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    UniqueDir listing(own ? fdopendir(own.get()) : nullptr);
    if (!listing) return nullptr;
    own.release();
    listed_.tempDevice = tempDevice_;
    listed_.tempInode = tempInode_;
    return std::make_unique<LinuxFolder>(std::move(listing), clean, *folder, listed_, ahead_);
}

bool LinuxFileSystem::sweepContent(const std::string& folderPath) {
    if (!isAbsolute(folderPath)) return false;
    forgetParent();
    UniqueFd owned;
    const auto folder = openFolder(withoutFinalSeparators(folderPath), owned);
    if (!folder) return false;
    walk::Rules rules = this->rules(true);
    rules.keepReadOnlyFolders = true;
    walk::emptyContent(*folder, rules);
    return true;
}

bool LinuxFileSystem::sweepFolder(Folder& folder) {
    auto* listed = dynamic_cast<LinuxFolder*>(&folder);
    if (listed == nullptr || listed->opened().fd < 0) return false;
    forgetParent();
    walk::Rules rules = this->rules(true);
    rules.keepReadOnlyFolders = true;
    listed->sweptThrough(walk::emptyContent(listed->opened(), rules));
    return true;
}

bool LinuxFileSystem::sweepFiles(Folder& folder, const std::function<bool(const char*)>& take) {
    auto* listed = dynamic_cast<LinuxFolder*>(&folder);
    if (listed == nullptr) return false;
    listed->sweepFiles(rules(true), take);
    return true;
}

// A folder's sweep and then the folder itself, on the helper, by rules and a tally of its own.
struct LinuxFileSystem::SweptAway {
    SweptAway(const walk::Rules& content, const walk::Rules& itself)
        : content(content), itself(itself) {}
    void run() {
        const bool emptied = walk::emptyContent(folder, content);
        walk::removeGoneThrough(parent, name.c_str(), emptied, itself);
        finished.store(true, std::memory_order_release);
    }

    walk::Rules content;  // for what is in it, by the sweep's rules
    walk::Rules itself;   // for the folder, as DeleteFolder would delete it
    UniqueFd fd;          // the job's own handle of the folder
    walk::OpenFolder folder;
    walk::OpenFolder parent;  // the handle of the folder the walk started from
    std::string name;
    Tally tally;
    std::function<void(const Tally&)> done;
    std::atomic<bool> finished{false};  // the job touches nothing of its own after raising it
};

bool LinuxFileSystem::sweepAway(Folder& folder, const std::function<void(const Tally&)>& done) {
    auto* listed = dynamic_cast<LinuxFolder*>(&folder);
    const LinuxFolder* top = listed != nullptr ? listed->top() : nullptr;
    if (top == nullptr || listed->opened().fd < 0) return false;
    // One at a time: while the last is still going, or not yet settled, the caller sweeps this
    // one itself. Settling is the caller's, between the rows it counts, never inside one.
    if (away_ || !helper_.free()) return false;
    forgetParent();
    walk::Rules content = rules(true);
    content.keepReadOnlyFolders = true;
    walk::Rules itself = rules(false);
    itself.count.leftInside = false;  // as the caller's countLeftInside(false) would have it
    auto job = std::make_unique<SweptAway>(content, itself);
    job->fd = UniqueFd(fcntl(listed->opened().fd, F_DUPFD_CLOEXEC, 0));
    if (!job->fd) return false;
    job->folder = listed->opened();
    job->folder.fd = job->fd.get();
    job->parent = top->opened();
    job->name = listed->name();
    for (walk::Rules* jobRules : {&job->content, &job->itself}) {
        jobRules->count.tally = &job->tally;
        jobRules->helper = nullptr;
        jobRules->ahead = &helperAhead_;
        jobRules->helperAhead = nullptr;
        jobRules->filesHelper = &helper_.owner();
    }
    job->done = done;
    SweptAway* const running = job.get();
    if (!helper_.hand([running] { running->run(); })) return false;
    away_ = std::move(job);
    return true;
}

void LinuxFileSystem::settleSweeps(bool wait) {
    if (!away_ || (!wait && !away_->finished.load(std::memory_order_acquire))) return;
    helper_.wait();
    const std::unique_ptr<SweptAway> settled = std::move(away_);
    tally_ += settled->tally;
    if (settled->done) settled->done(settled->tally);
}

void LinuxFileSystem::dropSweep() {
    if (!away_) return;
    helper_.wait();
    away_.reset();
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
    const walk::Rules rules = this->rules(force);
    if (naming == Naming::Literal || !hasWildcards(name)) {
        return deleteOne(folderPath, name, path, folders, rules);
    }
    UniqueFd owned;
    const auto opened = openFolder(folderPath, owned);
    if (!opened) return false;
    const OpenFolder folder = *opened;
    // No folder to look for in a folder of files alone (a thumbnail cache's 100,000): its one
    // listing is the files' own.
    if (folders && walk::holdsNoFolder(folder.fd, folder.facts)) return false;
    UniqueFd own(openat(folder.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    UniqueDir listing(own ? fdopendir(own.get()) : nullptr);
    if (!listing) return false;
    own.release();
    if (!folders) {
        const FilesRemoved files =
            removeFiles(listing.get(), folder, rules, ahead_.free() ? &ahead_ : nullptr,
                        [name](const char* entry) { return matchesWildcards(name, entry, false); });
        return files.any && files.allGone;
    }
    // Folders: each emptied on the helper while it is free, as the next one is on this thread.
    walk::Removals removals(folder, rules);
    bool any = false;
    while (const dirent* entry = readdir(listing.get())) {
        if (rules.stopped()) return false;
        if (isDotOrDotDot(entry->d_name) || !matchesWildcards(name, entry->d_name, false)) continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat data {};
            if (fstatat(folder.fd, entry->d_name, &data, AT_SYMLINK_NOFOLLOW) != 0) continue;
            type = typeOf(data.st_mode);
        }
        if (type != DT_DIR) continue;
        any = true;
        removals.remove(entry->d_name);
    }
    return removals.finish() && any;
}

bool LinuxFileSystem::deleteOne(std::string_view folderPath, const char* name,
                                const std::string& path, bool folders, const walk::Rules& rules) {
    // An item its folder's listing just handed out: deleted through that folder's handle, with
    // what the listing said of it, and never by looking the folder up again.
    if (listed_.path == path && listed_.folder.fd >= 0 && listed_.type != DT_UNKNOWN) {
        if ((listed_.type == DT_DIR) != folders) return false;
        const bool gone =
            folders ? walk::removeGoneThrough(listed_.folder, name, listed_.contentGone, rules)
                    : walk::removeNamed(listed_.folder, name, listed_.known, rules);
        if (listed_.holder != nullptr) listed_.holder->outcome(gone);
        return gone;
    }
    if (!parent_.fd || parent_.path != folderPath) {
        forgetParent();
        UniqueFd owned;
        const auto folder = openFolder(folderPath, owned);
        if (!folder) return false;
        // The checked folder's handle stays the check's; a copy of it is kept here.
        parent_.fd = owned ? std::move(owned) : UniqueFd(dup(folder->fd));
        if (!parent_.fd) return false;
        parent_.path = std::string(folderPath);
        parent_.folder = *folder;
        parent_.folder.fd = parent_.fd.get();
    }
    struct stat item {};
    if (fstatat(parent_.fd.get(), name, &item, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISDIR(item.st_mode) != folders) return false;
    return walk::removeNamed(parent_.folder, name, &item, rules);
}

bool LinuxFileSystem::isTemporary(std::string_view folderPath, const Facts& facts) const {
    if (tempFolder_.empty()) return false;
    return (facts.device == tempDevice_ && facts.inode == tempInode_) ||
           (folderPath.starts_with(tempFolder_) && folderPath.size() > tempFolder_.size() &&
            folderPath[tempFolder_.size()] == '/');
}

void LinuxFileSystem::forgetParent() {
    parent_ = OpenParent{};
}

std::optional<OpenFolder> LinuxFileSystem::hold(int folderFd) {
    return walk::openFolderOf(folderFd, false);
}

bool LinuxFileSystem::removeAt(const OpenFolder& folder, const char* name, bool force) {
    return walk::removeNamed(folder, name, nullptr, rules(force));
}

bool LinuxFileSystem::emptyAt(const OpenFolder& folder, bool force) {
    return walk::emptyContent(folder, rules(force));
}

namespace {

// The names of the items a walk removed, told to `went` in batches on the helper while it is
// free, so that what follows each removal (a trash's record) is done beside the walk, in a folder
// of its own; on the calling thread while the helper is busy and a batch grows too large, and
// what is left once the walk is done. Names come from either thread of the walk.
class WentInBatches {
  public:
    // Handed once this many are gathered, and run here from kMost on.
    static constexpr std::size_t kBatch = 256;
    static constexpr std::size_t kMost = 8192;

    WentInBatches(HelperThread& helper, const std::function<void(const char*)>& went)
        : helper_(helper), went_(went), owner_(std::this_thread::get_id()) {}
    WentInBatches(const WentInBatches&) = delete;
    WentInBatches& operator=(const WentInBatches&) = delete;
    ~WentInBatches() { helper_.wait(); }

    void add(const char* name) {
        std::string batch;
        {
            const std::lock_guard lock(mutex_);
            gathered_.append(name).push_back('\0');
            if (++count_ < kBatch) return;
            if (std::this_thread::get_id() == owner_ && helper_.free()) {
                // The helper's last batch is done, as it is free.
                running_.swap(gathered_);
                gathered_.clear();
                count_ = 0;
                helper_.hand([this] { tell(running_); });
                return;
            }
            if (count_ < kMost) return;
            batch.swap(gathered_);
            count_ = 0;
        }
        tell(batch);
    }

    // Once the walk is done, on its thread.
    void finish() {
        helper_.wait();
        tell(gathered_);
        gathered_.clear();
        count_ = 0;
    }

  private:
    void tell(const std::string& names) const {
        for (std::size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1)
            went_(names.data() + at);
    }

    HelperThread& helper_;
    const std::function<void(const char*)>& went_;
    const std::thread::id owner_;
    std::mutex mutex_;
    std::string gathered_;  // names, each ending in NUL
    std::size_t count_ = 0;
    std::string running_;  // the helper's batch, while it runs
};

}  // namespace

bool LinuxFileSystem::emptyAt(const OpenFolder& folder, bool force,
                              const std::function<void(const char*)>& went) {
    WentInBatches batches(helper_, went);
    const std::function<void(const char*)> add = [&batches](const char* name) {
        batches.add(name);
    };
    walk::Rules walkRules = rules(force);
    walkRules.went = &add;
    const bool emptied = walk::emptyContent(folder, walkRules);
    batches.finish();
    return emptied;
}

void forEachName(int folderFd, const std::function<void(const char* name)>& each) {
    UniqueFd own(openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    UniqueDir listing(own ? fdopendir(own.get()) : nullptr);
    if (!listing) return;
    own.release();
    while (const dirent* entry = readdir(listing.get())) {
        if (!isDotOrDotDot(entry->d_name)) each(entry->d_name);
    }
}

FolderCheck LinuxFileSystem::checkFolderToEmpty(std::string_view text, FolderOrigin origin) {
    checked_ = Checked{};
    if (text.empty()) return {.refusal = FolderRefusal::Empty};
    if (text.front() != '/') return {.refusal = FolderRefusal::Relative};
    if (text.size() >= PATH_MAX) return {.refusal = FolderRefusal::TooLong};
    // No name holds a NUL: the system would read such a text only up to it, another folder.
    if (text.find('\0') != std::string_view::npos) return {.refusal = FolderRefusal::Missing};
    Reached reached = reach(text, caller_.uid);
    if (reached.refusal != FolderRefusal::None) return {.refusal = reached.refusal};
    const std::string& folder = reached.path;
    if (folder == "/") return {.refusal = FolderRefusal::Root};
    const auto holds = [&folder](const std::string& inner) {
        return !inner.empty() && (inner == folder || inner.starts_with(folder + "/"));
    };
    const std::string home = resolved(linux_env::home());
    if (home.empty()) return {.refusal = FolderRefusal::NoHome};
    if (holds(home)) return {.refusal = FolderRefusal::Home};
    for (const std::string& other : peoplesHomes(userDatabase_)) {
        if (holds(other)) return {.refusal = FolderRefusal::UsersHome};
    }
    if (holdsOthersDisk(folder, procRoot_ + "/self/mountinfo", caller_.uid))
        return {.refusal = FolderRefusal::Disks};
    if (onKernelFileSystem(reached.fd.get())) return {.refusal = FolderRefusal::System};
    struct stat data {};
    if (fstat(reached.fd.get(), &data) != 0) return {.refusal = FolderRefusal::Missing};
    if (unix_folders::isProtected(folder, origin, data.st_uid == caller_.uid))
        return {.refusal = FolderRefusal::Protected};
    const std::string config = linux_env::configHome();
    if (!config.empty() && holds(resolved(config + "/Smetko")))
        return {.refusal = FolderRefusal::Settings};
    checked_ = Checked{folder, std::move(reached.fd)};
    return {.path = folder + "/"};
}

bool LinuxFileSystem::onKernelFileSystem(int folderFd) const {
    struct statx data {};
    if (statx(folderFd, "", AT_EMPTY_PATH, STATX_MNT_ID, &data) != 0 ||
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
