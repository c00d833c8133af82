#include "platform/linux/walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <string>

#include "platform/linux/unique_dir.h"
#include "platform/linux/unique_fd.h"

namespace smetko::walk {
namespace {

// Listings one walk keeps open at a time; deeper down, the folders above are closed and opened
// again through ".." when the walk comes back, checked to be the very folders it left.
constexpr std::size_t kOpenLevels = 24;

// A folder whose entries take this much room (about 500 names or more) has files enough to be
// worth a second thread: see HandedFiles.
constexpr std::uint64_t kFilesWorthHanding = 16384;

std::int64_t newest(std::int64_t a, std::int64_t b) {
    return std::max(a, b);
}

// An open folder below another, never through a link. A measure leaves the folder's access time
// as it was where the user may ask for that (its owner, or root).
UniqueFd openBelow(int folderFd, const char* name, Action action) {
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    if (action == Action::Measure) {
        UniqueFd quiet(openat(folderFd, name, kFlags | O_NOATIME));
        if (quiet || errno != EPERM) return quiet;
    }
    return UniqueFd(openat(folderFd, name, kFlags));
}

// A listing of an open folder on a description of its own: readdir moves the offset of the
// description it reads from, which the handle's other users must not see.
UniqueDir listingOf(int folderFd) {
    UniqueFd own(openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    UniqueDir listing(own ? fdopendir(own.get()) : nullptr);
    if (listing) own.release();
    return listing;
}

Facts factsFromStat(const struct stat& item) {
    Facts facts;
    facts.device = item.st_dev;
    facts.inode = item.st_ino;
    facts.mode = item.st_mode;
    facts.owner = item.st_uid;
    facts.group = item.st_gid;
    facts.links = item.st_nlink;
    facts.bytes = static_cast<std::uint64_t>(item.st_blocks) * 512;
    facts.newestChange = newest(item.st_mtim.tv_sec, item.st_ctim.tv_sec);
    return facts;
}

bool isYoung(const Facts& item, const Rules& rules) {
    return rules.age != nullptr && item.newestChange >= rules.age->since;
}

bool inGroups(gid_t group, const Caller& caller) {
    return std::find(caller.groups.begin(), caller.groups.end(), group) != caller.groups.end();
}

// Whether unlinkat in the folder would let this user remove an item of `owner` (the forecast of
// a measure): write and search permission in the folder (its owner gives itself the write bit
// for the moment, as unlinkIn does), and the sticky bit's rule.
bool mayUnlinkIn(const OpenFolder& folder, uid_t owner, const Caller& caller) {
    if (folder.readOnlySystem || folder.facts.fixed) return false;
    if (caller.uid == 0) return true;
    const Facts& facts = folder.facts;
    const bool ours = facts.owner == caller.uid;
    const bool group = inGroups(facts.group, caller);
    const bool write = ours || (facts.mode & S_IWOTH) != 0 || (group && (facts.mode & S_IWGRP));
    const bool search = ours ? (facts.mode & S_IXUSR) != 0
                             : (facts.mode & S_IXOTH) != 0 || (group && (facts.mode & S_IXGRP));
    if (!write || !search) return false;
    return (facts.mode & S_ISVTX) == 0 || ours || owner == caller.uid;
}

// Both threads may delete in one folder (its files on one, its subfolders on the other): a
// folder's owner write bit is given and taken back by one at a time, so that each gives back the
// mode the folder really had.
std::mutex modeChanges;

// unlinkat, and when the folder refuses because it is read-only and the user's own, once more
// with its owner write bit, which is then given back. 0, or the error of the last try.
int unlinkIn(int folderFd, const char* name, int flags, uid_t uid) {
    if (unlinkat(folderFd, name, flags) == 0) return 0;
    const int error = errno;
    if (error != EACCES && error != EPERM) return error;
    const std::lock_guard lock(modeChanges);
    struct stat folder {};
    if (fstat(folderFd, &folder) != 0 || folder.st_uid != uid || (folder.st_mode & S_IWUSR) != 0) {
        return error;
    }
    if (fchmod(folderFd, (folder.st_mode & 07777) | S_IWUSR) != 0) return error;
    const int result = unlinkat(folderFd, name, flags) == 0 ? 0 : errno;
    fchmod(folderFd, folder.st_mode & 07777);
    return result;
}

// An item that stays because the system refused it (errno); nothing when it went, or vanished
// meanwhile.
void countRefusal(const TallyCounter& count, int error) {
    if (error == 0 || error == ENOENT) return;
    count.left(refusalReason(error));
}

// Removes an item the rules let go (or counts what removing it would do), and counts the
// outcome; true when it is gone. `unlisted`: a folder whose content could not be read, so that
// one that is not empty stays for want of the permission to read it.
bool unlinkCounted(const OpenFolder& parent, const char* name, int flags, const Facts& item,
                   std::uint64_t freed, const Rules& rules, bool unlisted = false) {
    if (rules.action == Action::Measure) {
        // An unreadable folder's content cannot be known: it is taken to stay, as it mostly does.
        if (!unlisted && !item.fixed && mayUnlinkIn(parent, item.owner, rules.caller)) {
            rules.count.removed(freed);
            return true;
        }
        rules.count.left(&Tally::denied);
        return false;
    }
    const int error = unlinkIn(parent.fd, name, flags, rules.caller.uid);
    if (error == 0) {
        rules.count.removed(freed);
        return true;
    }
    countRefusal(rules.count, unlisted && (error == ENOTEMPTY || error == EEXIST) ? EACCES : error);
    return false;
}

// Anything that is not a real folder: a file, a link of any kind (removed as itself), a device.
// Sockets and FIFOs are how running programs talk: they stay, as in use. `counted`: set when the
// item stays and was counted as staying.
bool removeItem(const OpenFolder& parent, const char* name, const Facts& item, std::uint64_t freed,
                const Rules& rules, bool* counted = nullptr) {
    if (S_ISDIR(item.mode)) return false;
    if (parent.ownerOnly && item.owner != rules.caller.uid) return false;
    if (counted != nullptr) *counted = true;
    if (S_ISSOCK(item.mode) || S_ISFIFO(item.mode) ||
        rules.inUse.holds(item.device, item.inode, item.newestChange)) {
        rules.count.left(&Tally::inUse);
        return false;
    }
    if (isYoung(item, rules)) {
        rules.count.left(&Tally::young);
        return false;
    }
    if (!rules.force && !S_ISLNK(item.mode) && (item.mode & S_IWUSR) == 0) {
        rules.count.left(&Tally::readOnly);
        return false;
    }
    return unlinkCounted(parent, name, 0, item, freed, rules);
}

// An item of the emptied folder itself went (see Rules::went).
void tellWent(const Rules& rules, const char* name) {
    if (rules.went != nullptr && rules.action == Action::Delete) (*rules.went)(name);
}

// The space a non-folder item gives back, as the action counts it.
std::uint64_t freedFor(const Facts& item, const Rules& rules) {
    struct stat plain {};
    plain.st_dev = item.device;
    plain.st_ino = item.inode;
    plain.st_mode = item.mode;
    plain.st_nlink = item.links;
    plain.st_blocks = static_cast<blkcnt_t>(item.bytes / 512);
    return rules.action == Action::Measure && rules.links != nullptr ? rules.links->freedBy(plain)
                                                                     : freedBy(plain);
}

// The sweep's read-only folder (see Rules::keepReadOnlyFolders): it stays, whatever stayed in
// it, and counts once, here.
bool keptAsReadOnly(const Facts& folder, const Rules& rules) {
    if (!rules.keepReadOnlyFolders || (folder.mode & S_IWUSR) != 0) return false;
    rules.count.left(&Tally::readOnly);
    return true;
}

// A folder the age rule keeps for its own times, as it keeps a file: emptied of what is old in
// it, it stays, and counts once, here, whatever stayed in it.
bool keptAsYoung(const Facts& folder, const Rules& rules) {
    if (!isYoung(folder, rules)) return false;
    rules.count.left(&Tally::young);
    return true;
}

// A folder with nothing in it that stays for itself: the sweep's read-only folder, one the age
// rule keeps, one in use; counted once, here.
bool staysItself(const Facts& folder, bool busy, const Rules& rules) {
    if (keptAsReadOnly(folder, rules) || keptAsYoung(folder, rules)) return true;
    if (busy) rules.count.left(&Tally::inUse);
    return busy;
}

// A folder about to be emptied, opened without following a link and checked; never one that is
// the root of another mount. Without a listing, the folder stays or went at once (`gone`).
struct Entered {
    UniqueDir listing;
    OpenFolder self;
    bool busy = false;
    bool gone = false;
    ino_t inode = 0;  // when it could be looked at
};

// What a folder must be for the walk to go into it: a real folder on the same mount, the user's
// own where only those are touched, and writable unless by force. False when it stays as it is,
// counted where that counts.
bool mayGoInto(const OpenFolder& parent, const Facts& facts, const Rules& rules) {
    if (!S_ISDIR(facts.mode)) return false;
    if (facts.mountRoot || facts.mount != parent.facts.mount) return false;
    if (parent.ownerOnly && facts.owner != rules.caller.uid) return false;
    if (!rules.force && (facts.mode & S_IWUSR) == 0) {
        rules.count.left(&Tally::readOnly);
        return false;
    }
    return true;
}

Entered enterFolder(const OpenFolder& parent, const char* name, const Rules& rules) {
    Entered folder;
    UniqueFd fd = openBelow(parent.fd, name, rules.action);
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
    folder.inode = facts.inode;
    if (!mayGoInto(parent, facts, rules)) return folder;
    folder.busy = rules.inUse.holds(facts.device, facts.inode, facts.newestChange);
    if (unreadable) {
        // Its content cannot be listed; only an empty one can go.
        if (staysItself(facts, folder.busy, rules)) return folder;
        folder.gone = unlinkCounted(parent, name, AT_REMOVEDIR, facts, facts.bytes, rules, true);
        return folder;
    }
    const bool inTemp = facts.device == rules.tempDevice && facts.inode == rules.tempInode;
    UniqueDir listing(fdopendir(fd.get()));
    if (!listing) {
        countRefusal(rules.count, errno);
        return folder;
    }
    fd.release();
    folder.self.facts = facts;
    folder.self.ownerOnly = parent.ownerOnly || inTemp;
    folder.self.fd = listing.fd();
    folder.self.readOnlySystem = rules.action == Action::Measure && [&listing] {
        struct statvfs system {};
        return fstatvfs(listing.fd(), &system) == 0 && (system.f_flag & ST_RDONLY) != 0;
    }();
    folder.listing = std::move(listing);
    return folder;
}

// The folder itself, once its content was dealt with (`emptied`: none of it stays). Its facts
// are those read before its content went, which changed its times.
bool leaveFolder(const OpenFolder& parent, const char* name, const Entered& folder, bool emptied,
                 const Rules& rules) {
    if (keptAsReadOnly(folder.self.facts, rules) || keptAsYoung(folder.self.facts, rules) ||
        !emptied)
        return false;
    if (folder.busy) {
        rules.count.left(&Tally::inUse);
        return false;
    }
    return unlinkCounted(parent, name, AT_REMOVEDIR, folder.self.facts, folder.self.facts.bytes,
                         rules);
}

}  // namespace

// A folder emptied on the helper thread by rules of its own (its own tally, no helper; the walk's
// thread reads ahead for it while it waits), and removed on the walk's thread once that is done.
struct Handed {
    Handed(std::string name, Entered entered, const Rules& outer)
        : name(std::move(name)), folder(std::move(entered)), rules(outer.inside()) {
        rules.count.tally = &tally;
        rules.helper = nullptr;
        rules.ahead = outer.helperAhead;
        rules.helperAhead = nullptr;
        rules.filesHelper = &outer.helper->owner();
    }
    // A folder for the helper to empty, handed to it; the helper must be free (only the walk's
    // thread hands it work, so it stays free until then).
    static std::unique_ptr<Handed> start(std::string name, Entered entered, const Rules& outer) {
        auto handed = std::make_unique<Handed>(std::move(name), std::move(entered), outer);
        Handed* job = handed.get();
        outer.helper->hand([job] { job->empty(); });
        return handed;
    }
    void empty();
    // Once the helper is done: its count joins the walk's, and the folder itself goes if it may;
    // true when it went.
    bool leave(const OpenFolder& parent, const Rules& outer) {
        *outer.count.tally += tally;
        return leaveFolder(parent, name.c_str(), folder, emptied, outer);
    }
    std::string name;
    Entered folder;
    Tally tally;
    Rules rules;
    bool emptied = false;
};

// The files of a large folder (all in it but its folders) deleted on the other thread through a
// listing of its own, from where the walk's listing is, while the walk goes on through the
// folder's subfolders, skipping its files: a chain of folders, where no second folder is ever
// there to hand over, has its files deleted on both threads, each in folders of its own for most
// of the time. The folder goes once the job is done and its subfolders are gone.
struct HandedFiles {
    HandedFiles(const OpenFolder& in, const Rules& outer) : folder(in), rules(outer.alone(tally)) {}
    void run();

    OpenFolder folder;  // the listing's own description
    UniqueDir listing;
    Rules rules;
    Tally tally;
    bool allGone = false;           // every file went (would go); read once `done`
    std::atomic<bool> done{false};  // the job touches nothing of its own after raising it
};

void HandedFiles::run() {
    bool gone = true;
    while (const dirent* item = readdir(listing.get())) {
        if (rules.stopped()) {
            gone = false;
            break;
        }
        if (isDotOrDotDot(item->d_name) || item->d_type == DT_DIR) continue;
        Facts facts;
        if (!factsOf(folder.fd, item->d_name, facts)) {
            const int error = errno;
            countRefusal(rules.count, error);
            gone = gone && error == ENOENT;
            continue;
        }
        if (S_ISDIR(facts.mode)) continue;
        gone = removeItem(folder, item->d_name, facts, freedFor(facts, rules), rules) && gone;
    }
    allGone = gone;
    done.store(true, std::memory_order_release);
}

namespace {

// The type of the file system a handle lies on (its magic number); 0 when it cannot be read.
std::uint64_t fileSystemOf(int fd) {
    struct statfs system {};
    return fstatfs(fd, &system) == 0 ? static_cast<std::uint64_t>(system.f_type) : 0;
}

}  // namespace

bool holdsNoFolder(int folderFd, const Facts& facts) {
    if (facts.links != 2 || !S_ISDIR(facts.mode)) return false;
    const std::uint64_t type = fileSystemOf(folderFd);
    return type == EXT4_SUPER_MAGIC || type == XFS_SUPER_MAGIC || type == TMPFS_MAGIC;
}

namespace {

// Whether a listing's place (telldir) is a place of the folder's own, which a second listing of
// it may start from (seekdir) whatever was deleted meanwhile: a cookie of the entry's hash or
// index, as these file systems give for serving folders over the network. Elsewhere (tmpfs
// before Linux 6.6, say) a place may be a count of entries, which deleting moves.
bool placesHold(int folderFd) {
    const std::uint64_t type = fileSystemOf(folderFd);
    return type == EXT4_SUPER_MAGIC || type == XFS_SUPER_MAGIC || type == BTRFS_SUPER_MAGIC;
}

// Goes through a tree without recursion: a stack of the folders from the one it empties down
// to the one it is in, each with its listing while the budget of handles allows.
class Walker {
  public:
    explicit Walker(const Rules& rules) : rules_(rules) {}
    Walker(const Walker&) = delete;
    Walker& operator=(const Walker&) = delete;
    ~Walker() { abandon(); }

    // Empties the folder of the listing; true when nothing stays in it.
    bool run(const OpenFolder& root, UniqueDir listing, const Rules& rules);

  private:
    struct Level {
        explicit Level(const Rules& rules) : rules(rules) {}
        UniqueDir listing;  // closed while the walk is far below
        Entered folder;     // folder.self.fd is the listing's, or (the first level) the caller's
        std::string name;   // in the folder above
        Rules rules;        // for the items in it
        bool allGone = true;
        bool reopened = false;
        // Decided, and staying (all that a measure decided): not decided again after a reopening.
        std::vector<ino_t> stayed;
        std::unique_ptr<Handed> handed;
        StatAhead::Each gathered;  // what becomes of the items whose facts are read ahead
        // The part of a gathering the other thread deletes (`share`), by rules and a tally of
        // its own, joined to the level's after each gathering.
        struct Shared {
            explicit Shared(const Rules& outer) : rules(outer.alone(tally)) {}
            Tally tally;
            Rules rules;
            bool allGone = true;
            std::vector<ino_t> stayed;
        };
        std::unique_ptr<Shared> shared;
        StatAhead::Share share;
        // The folder's files from some place on are the other thread's (`files`, until it is
        // done): the walk skips them all, also after a reopening.
        std::unique_ptr<HandedFiles> files;
        bool filesHanded = false;
        bool listed = false;  // the listing gave an entry
        std::size_t foldersMet = 0;
        // A folder below whose files job was still running when the walk came back up: removed
        // once it is done, so that the walk goes on meanwhile.
        std::unique_ptr<Level> pending;
    };

    void entry(Level& level, const dirent& item);
    void subfolder(Level& level, const char* name);
    // Removes the item, or notes that it stayed.
    static void decide(const OpenFolder& folder, const Rules& rules, bool& allGone,
                       std::vector<ino_t>& stayed, const char* name, const Facts& item,
                       std::uint64_t freed);
    // An item whose facts were read ahead (nullptr: the errno of that look).
    static void removeGathered(const OpenFolder& folder, const Rules& rules, bool& allGone,
                               std::vector<ino_t>& stayed, const char* name,
                               const struct stat* facts, int error);
    static void flushGathered(Level& level);
    static void joinShared(Level& level);
    static void finishHanded(Level& level);
    bool mayHandFiles(const Level& level) const;
    static void handFiles(Level& level);
    static void joinFiles(Level& level);
    static void settlePending(Level& level);
    static void leaveChild(Level& parent, std::unique_ptr<Level> child);
    bool leave();
    static bool reopen(Level& level, int childFd);
    void keepHandlesDown();
    void abandon();

    const Rules& rules_;
    std::vector<std::unique_ptr<Level>> levels_;
    bool placesHold_ = false;
};

bool Walker::run(const OpenFolder& root, UniqueDir listing, const Rules& rules) {
    auto first = std::make_unique<Level>(rules);
    first->folder.self = root;
    first->listing = std::move(listing);
    levels_.push_back(std::move(first));
    placesHold_ = rules.filesHelper != nullptr && placesHold(root.fd);
    while (!levels_.empty()) {
        if (rules_.stopped()) {
            abandon();
            return false;
        }
        Level& level = *levels_.back();
        Helper* const files = level.rules.filesHelper;
        if (files != nullptr && files->free()) {
            settlePending(level);  // done, since the other thread is free
            if (mayHandFiles(level)) handFiles(level);
        }
        if (const dirent* item = readdir(level.listing.get())) {
            level.listed = true;
            if (!isDotOrDotDot(item->d_name) &&
                !(level.reopened && std::find(level.stayed.begin(), level.stayed.end(),
                                              item->d_ino) != level.stayed.end())) {
                // A measure removes nothing: all it counted is listed again after a reopening.
                // (The first level is never closed, and so never reopened.)
                if (rules_.action == Action::Measure && levels_.size() > 1)
                    level.stayed.push_back(item->d_ino);
                entry(level, *item);
            }
            continue;
        }
        flushGathered(level);
        finishHanded(level);
        settlePending(level);
        if (levels_.size() == 1) {
            joinFiles(level);
            const bool emptied = level.allGone;
            levels_.clear();
            return emptied;
        }
        if (!leave()) {
            abandon();
            return false;
        }
    }
    return false;
}

void Walker::entry(Level& level, const dirent& item) {
    const char* name = item.d_name;
    if (item.d_type == DT_DIR) return subfolder(level, name);
    const Rules& rules = level.rules;
    if (level.filesHanded) {
        // The files job decides every file from its own look; here only what is a folder.
        Facts facts;
        if (item.d_type == DT_UNKNOWN && factsOf(level.folder.self.fd, name, facts) &&
            S_ISDIR(facts.mode))
            subfolder(level, name);
        return;
    }
    // Facts read ahead on the helper when the listing gave a type and only the plain facts
    // count (deleting: the system itself refuses what is immutable); otherwise the one statx
    // here says what it is.
    if (item.d_type != DT_UNKNOWN && rules.ahead != nullptr && rules.age == nullptr &&
        rules.action == Action::Delete) {
        if (!level.gathered) {
            level.gathered = [&level](const char* gathered, const struct stat* facts, int error) {
                removeGathered(level.folder.self, level.rules, level.allGone, level.stayed,
                               gathered, facts, error);
            };
            // The last part of a large gathering goes on the other thread, by the same rules and
            // a tally of its own, joined to this level's once the gathering is done.
            level.shared = std::make_unique<Level::Shared>(level.rules);
            level.share = [&level](int fd, const char* gathered, const struct stat* facts,
                                   int error) {
                Level::Shared& shared = *level.shared;
                OpenFolder folder = level.folder.self;
                folder.fd = fd;
                removeGathered(folder, shared.rules, shared.allGone, shared.stayed, gathered, facts,
                               error);
            };
        }
        if (rules.ahead->gather(level.folder.self.fd, name, item.d_ino, level.gathered,
                                &level.share))
            joinShared(level);
        return;
    }
    Facts facts;
    if (!factsOf(level.folder.self.fd, name, facts)) {
        const int error = errno;
        countRefusal(rules.count, error);
        if (error != ENOENT) level.allGone = false;
        return;
    }
    if (S_ISDIR(facts.mode)) return subfolder(level, name);
    decide(level.folder.self, rules, level.allGone, level.stayed, name, facts,
           freedFor(facts, rules));
}

void Walker::removeGathered(const OpenFolder& folder, const Rules& rules, bool& allGone,
                            std::vector<ino_t>& stayed, const char* name, const struct stat* facts,
                            int error) {
    if (rules.stopped()) {
        allGone = false;
        return;
    }
    if (facts == nullptr) {
        countRefusal(rules.count, error);
        if (error != ENOENT) allGone = false;
        return;
    }
    const Facts item = factsFromStat(*facts);
    decide(folder, rules, allGone, stayed, name, item, freedFor(item, rules));
}

void Walker::decide(const OpenFolder& folder, const Rules& rules, bool& allGone,
                    std::vector<ino_t>& stayed, const char* name, const Facts& item,
                    std::uint64_t freed) {
    bool counted = false;
    if (removeItem(folder, name, item, freed, rules, &counted)) {
        tellWent(rules, name);
        return;
    }
    allGone = false;
    if (counted) stayed.push_back(item.inode);
}

void Walker::flushGathered(Level& level) {
    StatAhead* ahead = level.rules.ahead;
    if (ahead == nullptr || !ahead->gathering()) return;
    ahead->run(level.folder.self.fd, level.gathered, &level.share);
    joinShared(level);
}

void Walker::joinShared(Level& level) {
    Level::Shared& shared = *level.shared;
    *level.rules.count.tally += shared.tally;
    shared.tally = Tally{};
    level.allGone = level.allGone && shared.allGone;
    shared.allGone = true;
    level.stayed.insert(level.stayed.end(), shared.stayed.begin(), shared.stayed.end());
    shared.stayed.clear();
}

void Walker::subfolder(Level& level, const char* name) {
    ++level.foldersMet;
    flushGathered(level);
    const Rules& rules = level.rules;
    Entered entered = enterFolder(level.folder.self, name, rules);
    if (!entered.listing) {
        if (!entered.gone) {
            level.allGone = false;
            if (entered.inode != 0) level.stayed.push_back(entered.inode);
        }
        return;
    }
    if (rules.helper != nullptr && rules.helper->free()) {
        finishHanded(level);  // done, since the helper is free
        // Still free, unless what the walk was told of that folder handed it work of its own.
        if (rules.helper->free()) {
            level.handed = Handed::start(name, std::move(entered), rules);
            return;
        }
    }
    auto child = std::make_unique<Level>(rules.inside());
    child->listing = std::move(entered.listing);
    child->folder = std::move(entered);
    child->name = name;
    levels_.push_back(std::move(child));
    keepHandlesDown();
}

void Walker::finishHanded(Level& level) {
    if (!level.handed) return;
    level.rules.helper->wait();
    if (!level.handed->leave(level.folder.self, level.rules)) {
        level.allGone = false;
        level.stayed.push_back(level.handed->folder.self.facts.inode);
    } else {
        tellWent(level.rules, level.handed->name.c_str());
    }
    level.handed.reset();
}

// Files go to the other thread when there are many, and the walk has other work meanwhile:
// subfolders of this folder still to come (a folder's link count is two and its subfolders; one
// where the file system does not count them), or folders above to go on with. In the middle of a
// listing only where its places hold, and never after a reopening, whose listing starts again
// before what the walk decided already.
bool Walker::mayHandFiles(const Level& level) const {
    const Facts& folder = level.folder.self.facts;
    if (level.filesHanded || level.reopened || folder.bytes < kFilesWorthHanding ||
        (level.listed && !placesHold_))
        return false;
    const bool foldersToCome = folder.links < 2 || level.foldersMet + 2 < folder.links;
    return foldersToCome || levels_.size() > 1;
}

void Walker::handFiles(Level& level) {
    // What was gathered is the walk's own: decided before the job starts after it.
    flushGathered(level);
    auto job = std::make_unique<HandedFiles>(level.folder.self, level.rules);
    job->listing = listingOf(level.folder.self.fd);
    if (!job->listing) return;
    if (level.listed) seekdir(job->listing.get(), telldir(level.listing.get()));
    job->folder.fd = job->listing.fd();
    HandedFiles* const running = job.get();
    if (!level.rules.filesHelper->hand([running] { running->run(); })) return;
    level.files = std::move(job);
    level.filesHanded = true;
}

void Walker::joinFiles(Level& level) {
    if (!level.files) return;
    if (!level.files->done.load(std::memory_order_acquire)) level.rules.filesHelper->wait();
    *level.rules.count.tally += level.files->tally;
    level.allGone = level.allGone && level.files->allGone;
    level.files.reset();
}

void Walker::settlePending(Level& level) {
    if (!level.pending) return;
    joinFiles(*level.pending);
    leaveChild(level, std::move(level.pending));
}

void Walker::leaveChild(Level& parent, std::unique_ptr<Level> child) {
    if (!leaveFolder(parent.folder.self, child->name.c_str(), child->folder, child->allGone,
                     parent.rules)) {
        parent.allGone = false;
        parent.stayed.push_back(child->folder.self.facts.inode);
    } else {
        tellWent(parent.rules, child->name.c_str());
    }
}

bool Walker::leave() {
    std::unique_ptr<Level> child = std::move(levels_.back());
    levels_.pop_back();
    Level& parent = *levels_.back();
    const bool reopened = !parent.listing;
    if (reopened && !reopen(parent, child->folder.self.fd)) return false;
    // Its removal waits for its files, not the walk, unless the folder above is listed anew: then
    // it must be gone or among what stayed before that listing meets it again. What is pending
    // here is done already, as the other thread takes one job at a time and took this one after.
    if (child->files && !reopened) {
        child->listing.reset();
        child->folder.self.fd = -1;
        settlePending(parent);
        parent.pending = std::move(child);
        return true;
    }
    joinFiles(*child);
    leaveChild(parent, std::move(child));
    return true;
}

bool Walker::reopen(Level& level, int childFd) {
    // Back up through "..": only into the very folder the walk left, whatever was moved
    // meanwhile; otherwise the walk ends here and touches nothing more.
    UniqueFd up(openat(childFd, "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    Facts facts;
    if (!up || !factsOf(up.get(), "", facts) || facts.device != level.folder.self.facts.device ||
        facts.inode != level.folder.self.facts.inode) {
        return false;
    }
    level.listing = UniqueDir(fdopendir(up.get()));
    if (!level.listing) return false;
    up.release();
    level.folder.self.fd = level.listing.fd();
    level.reopened = true;
    return true;
}

void Walker::keepHandlesDown() {
    std::size_t open = 0;
    for (const auto& level : levels_) open += level->listing ? 1 : 0;
    // The first level stays open: the folder the walk empties, where it ends.
    for (auto& level : levels_) {
        if (open <= kOpenLevels) return;
        if (!level->listing || level == levels_.back() || level == levels_.front()) continue;
        // Its folders are removed while the handle is still there.
        finishHanded(*level);
        settlePending(*level);
        level->listing.reset();
        level->folder.self.fd = -1;
        --open;
    }
}

void Walker::abandon() {
    // A job on the helper works in a level's folder: it ends before the level goes.
    for (const auto& level : levels_) {
        if (level->handed) level->rules.helper->wait();
        if (level->files || level->pending) level->rules.filesHelper->wait();
    }
    for (const auto& level : levels_) {
        StatAhead* ahead = level->rules.ahead;
        if (ahead != nullptr && ahead->gathering()) ahead->discard();
    }
    levels_.clear();
}

// An entered folder emptied on this thread, then removed if it may go; true when it went.
bool emptyAndLeave(const OpenFolder& parent, const char* name, Entered& folder,
                   const Rules& rules) {
    const Rules content = rules.inside();
    Walker walker(content);
    const bool emptied = walker.run(folder.self, std::move(folder.listing), content);
    return leaveFolder(parent, name, folder, emptied, rules);
}

}  // namespace

void Handed::empty() {
    Walker nested(rules);
    emptied = nested.run(folder.self, std::move(folder.listing), rules);
}

bool factsOf(int folderFd, const char* name, Facts& facts) {
    struct statx data {};
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (name[0] == '\0' ? AT_EMPTY_PATH : 0);
    if (statx(folderFd, name, flags, STATX_BASIC_STATS | STATX_MNT_ID | STATX_BTIME, &data) != 0)
        return false;
    facts.device = makedev(data.stx_dev_major, data.stx_dev_minor);
    facts.inode = data.stx_ino;
    facts.mode = data.stx_mode;
    facts.owner = data.stx_uid;
    facts.group = data.stx_gid;
    facts.links = data.stx_nlink;
    facts.bytes = data.stx_blocks * 512;
    facts.mount = (data.stx_mask & STATX_MNT_ID) != 0 ? data.stx_mnt_id : facts.device;
    facts.mountRoot = (data.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
                      (data.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    facts.newestChange = newest(data.stx_mtime.tv_sec, data.stx_ctime.tv_sec);
    constexpr std::uint64_t kFixed = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
    facts.fixed = (data.stx_attributes_mask & data.stx_attributes & kFixed) != 0;
    if ((data.stx_mask & STATX_BTIME) != 0)
        facts.newestChange = newest(facts.newestChange, data.stx_btime.tv_sec);
    return true;
}

Caller Caller::current() {
    Caller caller;
    caller.uid = geteuid();
    const int count = getgroups(0, nullptr);
    if (count > 0) {
        caller.groups.resize(static_cast<std::size_t>(count));
        caller.groups.resize(
            static_cast<std::size_t>(std::max(0, getgroups(count, caller.groups.data()))));
    }
    caller.groups.push_back(getegid());
    return caller;
}

std::uint64_t LinkCount::freedBy(const struct stat& item) {
    if (S_ISDIR(item.st_mode) || item.st_nlink <= 1)
        return static_cast<std::uint64_t>(item.st_blocks) * 512;
    // The first name seen leaves the others to come; the last one frees the space.
    const std::lock_guard lock(mutex_);
    auto [at, fresh] = remaining_.try_emplace({item.st_dev, item.st_ino}, item.st_nlink);
    if (--at->second > 0) return 0;
    remaining_.erase(at);
    return static_cast<std::uint64_t>(item.st_blocks) * 512;
}

std::optional<OpenFolder> openFolderOf(int fd, bool ownerOnly) {
    OpenFolder folder;
    if (!factsOf(fd, "", folder.facts) || !S_ISDIR(folder.facts.mode)) return std::nullopt;
    folder.fd = fd;
    folder.ownerOnly = ownerOnly;
    return folder;
}

bool emptyContent(const OpenFolder& folder, const Rules& rules) {
    UniqueDir listing = listingOf(folder.fd);
    if (!listing) {
        countRefusal(rules.count, errno);
        return false;
    }
    OpenFolder self = folder;
    if (rules.action == Action::Measure) {
        struct statvfs system {};
        self.readOnlySystem = fstatvfs(folder.fd, &system) == 0 && (system.f_flag & ST_RDONLY);
    }
    Walker walker(rules);
    return walker.run(self, std::move(listing), rules);
}

bool removeNamed(const OpenFolder& parent, const char* name, const struct stat* known,
                 const Rules& rules) {
    if (isDotOrDotDot(name)) return false;
    Facts facts;
    if (known == nullptr || rules.age != nullptr || rules.action == Action::Measure) {
        if (!factsOf(parent.fd, name, facts)) {
            const int error = errno;
            countRefusal(rules.count, error);
            return error == ENOENT;
        }
    } else {
        facts = factsFromStat(*known);
    }
    if (!S_ISDIR(facts.mode)) return removeItem(parent, name, facts, freedFor(facts, rules), rules);
    Entered folder = enterFolder(parent, name, rules);
    if (!folder.listing) return folder.gone;
    return emptyAndLeave(parent, name, folder, rules);
}

Removals::Removals(const OpenFolder& parent, const Rules& rules) : parent_(parent), rules_(rules) {}

Removals::~Removals() {
    if (handed_) rules_.helper->wait();
}

void Removals::remove(const char* name) {
    if (isDotOrDotDot(name)) return;
    Facts facts;
    if (!factsOf(parent_.fd, name, facts)) {
        const int error = errno;
        countRefusal(rules_.count, error);
        allGone_ = allGone_ && error == ENOENT;
        return;
    }
    if (!S_ISDIR(facts.mode)) {
        allGone_ = removeItem(parent_, name, facts, freedFor(facts, rules_), rules_) && allGone_;
        return;
    }
    Entered folder = enterFolder(parent_, name, rules_);
    if (!folder.listing) {
        allGone_ = allGone_ && folder.gone;
        return;
    }
    if (rules_.helper != nullptr && rules_.helper->free()) {
        settle();  // done, since the helper is free
        handed_ = Handed::start(name, std::move(folder), rules_);
        return;
    }
    allGone_ = emptyAndLeave(parent_, name, folder, rules_) && allGone_;
}

void Removals::settle() {
    if (!handed_) return;
    rules_.helper->wait();
    allGone_ = handed_->leave(parent_, rules_) && allGone_;
    handed_.reset();
}

bool Removals::finish() {
    settle();
    return allGone_;
}

namespace {

// A folder the caller has just emptied, removed as leaveFolder removes one once a walk found
// nothing in it, without that walk: nullopt when it is no folder now, or not empty after all (an
// item came meanwhile), for removeNamed to deal with.
std::optional<bool> removeEmptied(const OpenFolder& parent, const char* name, const Rules& rules) {
    Facts facts;
    if (!factsOf(parent.fd, name, facts) || !S_ISDIR(facts.mode)) return std::nullopt;
    if (!mayGoInto(parent, facts, rules) ||
        staysItself(facts, rules.inUse.holds(facts.device, facts.inode, facts.newestChange), rules))
        return false;
    const int error = unlinkIn(parent.fd, name, AT_REMOVEDIR, rules.caller.uid);
    if (error == ENOTEMPTY || error == EEXIST) return std::nullopt;
    if (error != 0) {
        countRefusal(rules.count, error);
        return false;
    }
    rules.count.removed(facts.bytes);
    return true;
}

}  // namespace

bool removeGoneThrough(const OpenFolder& parent, const char* name, bool contentGone,
                       const Rules& rules) {
    if (rules.action == Action::Delete) {
        if (contentGone) {
            if (const std::optional<bool> gone = removeEmptied(parent, name, rules)) return *gone;
        }
        return removeNamed(parent, name, nullptr, rules);
    }
    Entered folder = enterFolder(parent, name, rules);
    if (!folder.listing) return folder.gone;
    return leaveFolder(parent, name, folder, contentGone, rules);
}

std::uint64_t freedBy(const struct stat& item) {
    return S_ISDIR(item.st_mode) || item.st_nlink <= 1
               ? static_cast<std::uint64_t>(item.st_blocks) * 512
               : 0;
}

std::uint64_t Tally::*refusalReason(int error) {
    return error == EACCES || error == EPERM || error == EROFS ? &Tally::denied
           : error == EBUSY || error == ETXTBSY                ? &Tally::inUse
                                                               : &Tally::failed;
}

bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace smetko::walk
