#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_system.h"

namespace smetko {

// A native window handle, carried through the core without its system's type.
using WindowHandle = std::uintptr_t;

enum class SpecialFolder { InternetCache, Startup };

// The desktop shell's services that the cleaning steps, the Startup entry and the folder choice
// rely on.
class Shell {
  public:
    virtual ~Shell() = default;

    // The folder's path as the shell reports it into a 260-character buffer: the text before the
    // first NUL, or nullopt when the buffer comes back without one.
    virtual std::optional<std::string> specialFolderPath(WindowHandle owner,
                                                         SpecialFolder which) = 0;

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
