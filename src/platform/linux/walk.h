#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/linux/helper_thread.h"
#include "platform/linux/items_in_use.h"
#include "platform/linux/stat_ahead.h"
#include "platform/tally_counter.h"

// The walk that empties a folder by the rules, or only counts what emptying it would remove: one
// piece of code with two actions, so that a preview says exactly what a run does. Everything is
// done relative to folder handles it opened itself, never following a link and never entering
// another mount, with at most a few dozen handles open whatever the depth.
namespace smetko::walk {

// What the rules need to know of a folder or item, read without following a link.
struct Facts {
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    nlink_t links = 0;
    std::uint64_t bytes = 0;  // allocated
    std::uint64_t mount = 0;  // mount id, or the device where the kernel gives none
    bool mountRoot = false;
    std::int64_t newestChange = 0;  // seconds: modification, status change or creation
    // Immutable or append-only (chattr +i, +a): no one may unlink it, nor anything in such a
    // folder, root neither.
    bool fixed = false;
};

// statx of the named item relative to the folder (of the folder itself for ""); false with errno.
bool factsOf(int folderFd, const char* name, Facts& facts);

// Whether a folder, by the facts of its handle, holds no folder, without listing it: where the
// file system counts a folder's subfolders in its links (ext2 to ext4, XFS, tmpfs), two are "."
// and its name in its parent alone. Elsewhere (Btrfs gives one, as do overlays and ext4 past
// 65,000 subfolders) it is not known, and false.
bool holdsNoFolder(int folderFd, const Facts& facts);

// Who walks: what unlinkat would allow this user, forecast when measuring.
struct Caller {
    uid_t uid = 0;
    std::vector<gid_t> groups;
    static Caller current();
};

// Items changed after `since` (seconds since the epoch), or dated in the future, are young and
// stay, folders as files by their own times; a folder is emptied of what is old in it and goes
// only when it is old itself and nothing is left in it.
struct AgeRule {
    std::int64_t since = 0;
};

// Hard-linked files seen while measuring: their space counts once their last name is counted,
// as deleting frees it only with the last name. Both threads of a walk count in it.
class LinkCount {
  public:
    // The space the name gives back: all of it with the last name of the file, else nothing.
    std::uint64_t freedBy(const struct stat& item);
    void clear() {
        const std::lock_guard lock(mutex_);
        remaining_.clear();
    }

  private:
    std::mutex mutex_;
    std::map<std::pair<dev_t, ino_t>, nlink_t> remaining_;
};

struct Rules {
    const ItemsInUse& inUse;
    const Caller& caller;
    bool force;
    Action action;
    // The temporary folder, which the walk recognises as it goes down: only the user's own items
    // are touched in it.
    dev_t tempDevice;
    ino_t tempInode;
    const AgeRule* age;  // nullptr: no item stays for its age
    TallyCounter count;
    // The walk's second thread, which empties a folder while this one goes on with the next, and
    // what reads a folder's files' facts ahead on it; on that thread itself, no helper, and the
    // reading ahead is `helperAhead`.
    HelperThread* helper;
    StatAhead* ahead;
    // What the helper's own walks read ahead with: this thread, while it waits for them.
    StatAhead* helperAhead;
    LinkCount* links;               // measuring
    const std::atomic<bool>* stop;  // raised: the walk ends as soon as it can; may be nullptr
    // The cache sweep's rule for folders: a read-only one is still emptied (its content by
    // `force`), but stays itself.
    bool keepReadOnlyFolders = false;
    // Who may delete the files of a large folder this walk is in while the walk goes on through
    // its subfolders: for the walks on the helper thread, its owner while it waits for them.
    Helper* filesHelper = nullptr;
    // Deleting, told the name of an item of the emptied folder itself once the walk removed it
    // (not of what lies deeper), on either thread: never of one that stays, and not necessarily
    // of every one that went.
    const std::function<void(const char* name)>* went = nullptr;

    // The rules for the content of a folder being deleted.
    Rules inside() const {
        Rules rules = *this;
        rules.count = count.inside();
        rules.went = nullptr;
        return rules;
    }
    // The same rules for a part of the work done on the other thread beside this one: counted in
    // `tally`, handing nothing further.
    Rules alone(Tally& tally) const {
        Rules rules = *this;
        rules.count.tally = &tally;
        rules.helper = nullptr;
        rules.ahead = nullptr;
        rules.helperAhead = nullptr;
        rules.filesHelper = nullptr;
        return rules;
    }
    bool stopped() const { return stop != nullptr && stop->load(std::memory_order_relaxed); }
};

// A folder the walk works in, open, with what the rules need of it.
struct OpenFolder {
    int fd = -1;
    Facts facts;
    bool ownerOnly = false;  // in the temporary folder: only the user's own items
    bool readOnlySystem = false;
};

// The facts of a folder the caller opened (a trash, a chosen folder); nullopt when it is no
// folder.
std::optional<OpenFolder> openFolderOf(int fd, bool ownerOnly);

// Everything in the open folder goes that the rules let go (or is counted, when measuring); the
// folder itself stays. True when it is empty afterwards (would be).
bool emptyContent(const OpenFolder& folder, const Rules& rules);

// The named item of the open folder: a real folder with its content, anything else as itself.
// `known`: what fstatat said of it, when the caller asked already. True when it went (would go)
// or was not there.
bool removeNamed(const OpenFolder& parent, const char* name, const struct stat* known,
                 const Rules& rules);

struct Handed;

// Items of one open folder removed one by one, each as removeNamed removes it, while the content
// of a real folder among them may be emptied on the helper thread (when it is free) as the caller
// goes on with the next: the way a folder's many subfolders are removed in about half the time.
// The folder and the rules must outlive it; it waits for the helper before it goes.
class Removals {
  public:
    Removals(const OpenFolder& parent, const Rules& rules);
    ~Removals();
    Removals(const Removals&) = delete;
    Removals& operator=(const Removals&) = delete;

    void remove(const char* name);
    // Once all were named: true when every one went (would go) or was not there.
    bool finish();

  private:
    void settle();

    const OpenFolder& parent_;
    const Rules& rules_;
    std::unique_ptr<Handed> handed_;
    bool allGone_ = true;
};

// A folder whose content the caller went through itself (the cache sweep), as an item of the open
// folder: deleted with what is left in it (when `contentGone`, at once if it is still empty);
// when measuring, it would go when `contentGone` (all the caller counted went) and the rules let
// the folder itself go.
bool removeGoneThrough(const OpenFolder& parent, const char* name, bool contentGone,
                       const Rules& rules);

// The space an item gives back when this name goes: its blocks, unless another name still
// holds them.
std::uint64_t freedBy(const struct stat& item);

// Where an item the system refused to delete or replace (errno) counts: no permission, in use,
// or an error of the system.
std::uint64_t Tally::*refusalReason(int error);

bool isDotOrDotDot(const char* name);

}  // namespace smetko::walk
