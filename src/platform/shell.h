#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_system.h"

namespace smetko {

// The system a program runs on, where the places of its files differ.
enum class System { Windows, Linux };

// A native window handle, carried through the core without its system's type.
using WindowHandle = std::uintptr_t;

// The Internet cache and the Startup folder, and the user's folders that caches and browsers'
// profiles lie in (see UserFolder): Windows %LOCALAPPDATA%, %APPDATA%, the profile folder; Linux
// $XDG_CACHE_HOME, $XDG_CONFIG_HOME, $HOME.
enum class SpecialFolder { InternetCache, Startup, UserCaches, UserSettings, UserHome };

// The desktop shell's services that the cleaning steps, the Startup entry and the folder choice
// rely on.
class Shell {
  public:
    virtual ~Shell() = default;

    // The folder's path as the shell reports it into a 260-character buffer: the text before the
    // first NUL, or nullopt when the buffer comes back without one.
    virtual std::optional<std::string> specialFolderPath(WindowHandle owner,
                                                         SpecialFolder which) = 0;

    // Which system's places the caches are known by (see KnownCache).
    virtual System system() const = 0;

    // Whether a running browser holds the lock of its profile at `path` (see ProfileLock): on
    // Windows a file it keeps open, on Linux a link naming a process that lives (on this
    // machine, or on another one, which cannot be asked) or a file another process locks. False
    // when there is no such file or no one holds it.
    virtual bool lockHeld(const std::string& path) = 0;

    // Clears the user's list of recent documents; what it deleted, or could not.
    virtual Tally clearRecentDocuments() = 0;

    // Empties the recycle bins of all drives without asking; what they held and gave back, and
    // what stayed. With an age rule (keepDeletedSince) the young items stay.
    virtual Tally emptyRecycleBins(WindowHandle owner) = 0;

    // Deletes (as it does unless told otherwise), or only counts what clearing the list and
    // emptying the bins would remove and free, deleting and writing nothing.
    void setAction(Action action) { action_ = action; }
    Action action() const { return action_; }
    // Raised from any thread, emptying or measuring ends as soon as it can.
    void setStop(const std::atomic<bool>* stop) { stop_ = stop; }
    // The bins' age rule: an item deleted at or after this moment (seconds since the epoch)
    // stays, and so does one whose deletion date is unknown or later than now. nullopt: none.
    void keepDeletedSince(std::optional<std::int64_t> since) { keepSince_ = since; }

    // Brings the recycle-bin icon up to date.
    virtual void updateRecycleBinIcon() = 0;

    // The modal folder dialog, owned by the window, starting at the top of the namespace: the
    // chosen folder's path as the shell writes it into a 260-character buffer, "" when the user
    // cancelled or the item has no path, nullopt when the buffer comes back without an end.
    virtual std::optional<std::string> browseForFolder(WindowHandle owner,
                                                       const std::string& title) = 0;

  protected:
    Action action_ = Action::Delete;
    const std::atomic<bool>* stop_ = nullptr;
    std::optional<std::int64_t> keepSince_;
};

}  // namespace smetko
