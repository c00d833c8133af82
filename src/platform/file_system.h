#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace smetko {

// A folder as the file-system object hands it out. Collections are gone through by callback,
// reading the folder as they go, so memory does not grow with the number of items; an item may
// be deleted while its folder is being gone through.
class Folder {
  public:
    virtual ~Folder() = default;

    // Full path, without a final separator.
    virtual const std::string& Path() const = 0;

    // Every real folder lying directly in this one. Never a link, junction or other reparse
    // point, and never the root of another mount: those are not entered.
    virtual void SubFolders(const std::function<void(Folder&)>& each) = 0;

    // The full path of every other item lying directly in this one: files, and links of any
    // kind (which are leaves, deleted as themselves).
    virtual void Files(const std::function<void(const std::string& path)>& each) = 0;
};

// How the last component of a path given to DeleteFolder or DeleteFile is read.
enum class Naming {
    Wildcards,  // "*" and "?" match; "*.*" matches every name, also one without a dot
    Literal,    // the name as it stands (on Linux a name may hold "*" or "?")
};

// Why a text names no folder that a cleaning step may empty.
enum class FolderRefusal {
    None,         // accepted
    Empty,        // no text at all
    Relative,     // not a full path
    Missing,      // names nothing
    NotAFolder,   // names a file or another item
    Root,         // the root of a drive or file system
    Home,         // the user's home folder or a folder holding it
    UsersHome,    // a home of someone of the system (from its user database), or one holding it
    Disks,        // (Linux) /mnt or /media, or another user's disk mounted below them
    NoHome,       // no home folder is known, so none can be kept safe
    System,       // a folder of the system's kernel or devices (/proc, /sys, /dev, \\.\)
    Settings,     // a folder holding the program's settings file
    Protected,    // a folder of the operating system or of installed programs, or one holding it
    Unreachable,  // (Wine) the folder lies outside every drive, so no path of it can be checked
    TooLong,      // longer than the system takes: it would reach the system cut short
    Swappable,    // on its way lies a folder where another user could swap what comes next
};

// Who names a folder to empty: the user (the chosen folder) or the system (its temporary folder,
// the cache). The system may keep its temporary folder in a folder of its own (/var/tmp,
// C:\Windows\Temp), which the user's choice may not name.
enum class FolderOrigin { User, System };

// The outcome of checking a folder to empty: the folder's full path ending in the separator, or
// the reason it is refused (and an empty path).
struct FolderCheck {
    std::string path;
    FolderRefusal refusal = FolderRefusal::None;
    explicit operator bool() const { return refusal == FolderRefusal::None; }
};

// What a walk does with what the rules let go: deletes it, or only counts what deleting it would
// remove and free (a preview, which never deletes and writes nothing).
enum class Action { Delete, Measure };

// What deleting did, counted as it goes. An item counts once, where it was decided: a folder
// that stays because something in it stayed is not counted again. Items the rules do not give
// the user (other users' items in the temporary folder, the roots of other mounts) count nowhere.
struct Tally {
    std::uint64_t removed = 0;   // items deleted, folders included
    std::uint64_t bytes = 0;     // space they freed
    std::uint64_t inUse = 0;     // stayed: held by a running program, or a FIFO or socket
    std::uint64_t readOnly = 0;  // stayed: read-only, where deleting is without force
    std::uint64_t denied = 0;    // could not be deleted: no permission
    std::uint64_t failed = 0;    // could not be deleted: an error of the system
    std::uint64_t kept = 0;      // stayed: the system keeps it (see FileSystem::deniedIsKept)
    std::uint64_t young = 0;     // stayed: younger than the step's age rule

    Tally& operator+=(const Tally& other) {
        removed += other.removed;
        bytes += other.bytes;
        inUse += other.inUse;
        readOnly += other.readOnly;
        denied += other.denied;
        failed += other.failed;
        kept += other.kept;
        young += other.young;
        return *this;
    }
    // What was counted since `earlier`, a tally of the same step taken before.
    Tally operator-(const Tally& earlier) const {
        return {.removed = removed - earlier.removed,
                .bytes = bytes - earlier.bytes,
                .inUse = inUse - earlier.inUse,
                .readOnly = readOnly - earlier.readOnly,
                .denied = denied - earlier.denied,
                .failed = failed - earlier.failed,
                .kept = kept - earlier.kept,
                .young = young - earlier.young};
    }
    bool operator==(const Tally&) const = default;
};

// The file-system object: the one place where the program deletes anything. Rules kept by every
// implementation: a link is never followed below the folder named, another mount is never
// entered, an item in use stays, a failure skips the item and never turns into acting elsewhere.
// Paths must be absolute; anything else fails.
class FileSystem {
  public:
    static constexpr int TemporaryFolder = 2;

    virtual ~FileSystem() = default;

    // The path (without final separator) of special folder 2, the temporary folder; nullopt for
    // any other number or when the system has none.
    virtual std::optional<std::string> GetSpecialFolder(int which) = 0;

    // The folder at a full path, or nullptr when it is not an existing folder.
    virtual std::unique_ptr<Folder> GetFolder(const std::string& path) = 0;

    // Deletes each matching folder with all its content. Without force, items marked read-only
    // (Linux: no owner write bit) stay, and so do the folders holding them. True when every
    // match is gone and there was at least one.
    virtual bool DeleteFolder(const std::string& path, bool force = false,
                              Naming naming = Naming::Wildcards) = 0;

    // Deletes each matching item that is not a folder, lying directly in the folder named.
    // Without force, read-only files stay. True when every match is gone and there was one.
    virtual bool DeleteFile(const std::string& path, bool force,
                            Naming naming = Naming::Wildcards) = 0;

    // Empties a folder by the cache sweep's rules in one walk of the file system's own: every
    // item that is not a folder goes, read-only ones too; each folder is emptied the same way and
    // goes once empty, but a read-only one stays. The folder itself stays. False when it did not
    // go through the folder (this file system has no such walk, or the folder cannot be opened):
    // the caller then goes through it item by item, to the same end.
    virtual bool sweepContent(const std::string& folderPath) {
        (void)folderPath;
        return false;
    }

    // The same for a folder this file system handed out (see GetFolder), through the handle it
    // was listed by: a link put in its place meanwhile is not followed. False when this file
    // system has no such walk: the caller goes through it item by item.
    virtual bool sweepFolder(Folder& folder) {
        (void)folder;
        return false;
    }

    // The files (all but folders) lying directly in a folder this file system handed out whose
    // names `take` takes, each deleted, read-only ones too (or, measuring, counted), as DeleteFile
    // of its path (literal, with force) deletes it, in one go through the folder's listing. False
    // when this file system does not do so: the caller goes through them one by one (Files).
    virtual bool sweepFiles(Folder& folder, const std::function<bool(const char* name)>& take) {
        (void)folder;
        (void)take;
        return false;
    }

    // The sweep of a folder this file system handed out and then the folder itself, as
    // sweepFolder and then DeleteFolder of its path (literal, without force, what stayed inside
    // not counted again) do them, on another thread while the caller goes on with the next: the
    // way the cache's many folders, each a row of its own, go in about half the time. `done` is
    // called with what it counted, on the caller's thread, from settleSweeps(), which must come
    // while the folders it was handed out from are still in use; until then that is not in
    // tally(). False when this file system does not do so now: the caller does both.
    virtual bool sweepAway(Folder& folder, const std::function<void(const Tally&)>& done) {
        (void)folder;
        (void)done;
        return false;
    }
    // Waits for the sweep handed away, if any, and calls its `done`, its count then in tally();
    // with `wait` false only when it is done already.
    virtual void settleSweeps(bool wait = true) { (void)wait; }

    // Whether a cleaning step may empty the folder named by a text from the user or the system:
    // refused when the text is empty or relative, names nothing or not a folder, or names the
    // root of a drive or file system, the user's home folder or a folder holding it (or no home
    // folder is known), a folder of the kernel's or the devices' file systems, a folder holding
    // the program's settings file, or a folder of the operating system or of installed programs
    // (but the system's temporary folders, named by the system). Links are resolved; the
    // resolved path is the one given back.
    virtual FolderCheck checkFolderToEmpty(std::string_view text, FolderOrigin origin) = 0;

    // The accepted folder's full path ending in the separator, or nullopt when refused.
    std::optional<std::string> folderToEmpty(std::string_view text,
                                             FolderOrigin origin = FolderOrigin::User) {
        FolderCheck check = checkFolderToEmpty(text, origin);
        if (!check) return std::nullopt;
        return std::move(check.path);
    }

    // Deletes (as it does unless told otherwise), or only counts what deleting would remove and
    // free: DeleteFolder and DeleteFile then delete nothing and write nothing.
    void setAction(Action action) { action_ = action; }
    Action action() const { return action_; }
    // Raised from any thread, a walk in progress ends as soon as it can (a preview that is no
    // longer wanted); nullptr: never.
    void setStop(const std::atomic<bool>* stop) { stop_ = stop; }
    bool stopped() const { return stop_ != nullptr && stop_->load(std::memory_order_relaxed); }
    // The temporary folder's age rule, for what is deleted next: an item whose newest change
    // (modification, status change, creation where the system keeps one) is at or after this
    // moment (seconds since the epoch), or later than now, is young and stays. A folder is young
    // by its own times as a file is, and stays with what is young in it; an old one goes only
    // once nothing young is left in it. nullopt: no rule.
    void keepChangedSince(std::optional<std::int64_t> since) { keepSince_ = since; }

    // Marks the start of a cleaning step: the tally starts again from nothing.
    void beginStep() {
        tally_ = {};
        startStep();
    }

    // What deleting did since the step began.
    virtual const Tally& tally() const { return tally_; }

    // Whether "no permission" is also how the system keeps its own items: on Windows a running
    // program's file and an item another account protects both answer "access denied". In the
    // folders the system fills (its temporary folder, the cache) such items count as kept by the
    // system, not as a fault.
    virtual bool deniedIsKept() const { return false; }

    // Whether what stays inside a folder given to DeleteFolder is counted (it is, unless turned
    // off). The cache sweep turns it off while it deletes a folder whose content it went
    // through itself: what stayed in there was counted then.
    virtual void countLeftInside(bool on) { leftInside_ = on; }

  protected:
    // Linux takes its picture here of the items that running processes hold open, map or work
    // in; Windows refuses to delete those by itself.
    virtual void startStep() {}

    Tally tally_;
    bool leftInside_ = true;
    Action action_ = Action::Delete;
    const std::atomic<bool>* stop_ = nullptr;
    std::optional<std::int64_t> keepSince_;
};

}  // namespace smetko
