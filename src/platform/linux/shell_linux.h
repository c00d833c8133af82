#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/linux/file_system_linux.h"
#include "platform/linux/unique_fd.h"
#include "platform/shell.h"

namespace smetko {

// The freedesktop counterparts of the Windows shell services. Every location comes from the
// environment (HOME, XDG_*) and the mount table is a file given here, so that all of it can be
// pointed into a sandbox.
class LinuxShell final : public Shell {
  public:
    // `processorFree`: whether the walks' second thread may take a job now (see HelperThread).
    explicit LinuxShell(std::string mountTable = "/proc/self/mountinfo",
                        std::function<bool()> processorFree = smetko::processorFree);

    // InternetCache: $XDG_CACHE_HOME (default ~/.cache); Startup: $XDG_CONFIG_HOME/autostart.
    std::optional<std::string> specialFolderPath(WindowHandle owner, SpecialFolder which) override;

    // Replaces $XDG_DATA_HOME/recently-used.xbel, when there is one, by an empty list (written
    // beside it and renamed over it, mode 0600) and empties $XDG_DATA_HOME/RecentDocuments.
    Tally clearRecentDocuments() override;

    // Empties the home trash and, on every real, writable mounted file system, $top/.Trash/$uid
    // (only when .Trash is a real folder with the sticky bit) and $top/.Trash-$uid; each only
    // when it is a real folder of the user's own that no one else may write to.
    Tally emptyRecycleBins(WindowHandle owner) override;

    // Desktops watch the trash folders themselves.
    void updateRecycleBinIcon() override {}

    System system() const override { return System::Linux; }

    // A link naming a process ("host-pid", "address:+pid") or a file locked by another process.
    bool lockHeld(const std::string& path) override;

    // QFileDialog for folders, modal to the window.
    std::optional<std::string> browseForFolder(WindowHandle owner,
                                               const std::string& title) override;

    // The trash folders that emptyRecycleBins empties, in that order.
    std::vector<std::string> trashFolders() const;

  private:
    // A trash opened once, without following a link, and found to be the user's own folder
    // that no one else may write to.
    struct OpenTrash {
        std::string path;
        UniqueFd fd;
    };
    std::vector<OpenTrash> openTrashes() const;
    void emptyTrash(int trashFd);
    void emptyOldItems(int trashFd, std::int64_t since);

    std::string mountTable_;
    LinuxFileSystem fileSystem_;
    std::uint64_t young_ = 0;  // items the age rule kept, in the bins of this call
};

}  // namespace smetko
