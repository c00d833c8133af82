#pragma once

#include "platform/shell.h"
#include "platform/win32/file_system_win32.h"

namespace smetko {

// The Windows Shell services, in their wide forms: the narrow forms turn every character outside
// the ANSI code page into "?", which is a wildcard in a path.
class Win32Shell final : public Shell {
  public:
    std::optional<std::string> specialFolderPath(WindowHandle owner, SpecialFolder which) override;
    // The shell clears the list; the shortcuts it leaves in the Recent folder (Wine's shell
    // clears only the list in the registry) go through the file-system object. What went and
    // what stayed is counted from the shortcuts.
    Tally clearRecentDocuments() override;
    // Wine's bins are the freedesktop trash, whose shell deletes no folder and counts none's
    // content: trashed folders go, and are counted with all they hold, through the file-system
    // object, with their records.
    Tally emptyRecycleBins(WindowHandle owner) override;
    void updateRecycleBinIcon() override;
    System system() const override { return System::Windows; }
    // A lock file that cannot be opened with writing denied to others: a browser holds it.
    bool lockHeld(const std::string& path) override;
    std::optional<std::string> browseForFolder(WindowHandle owner,
                                               const std::string& title) override;

  private:
    Tally emptyAll(WindowHandle owner);
    Tally emptyOldItems(std::int64_t since);
    // The shortcuts in the Recent folder, counted as deleting them would go, or deleted.
    Tally recentShortcuts(Action action);
    // Under Wine, the trashed item of this name (every one, for "") through the file-system
    // object: a folder deleted with all it holds and its record, or counted; any other item
    // counted when measuring (deleting it is the shell's, which takes its record along). How
    // many items it took care of; elsewhere none.
    std::uint64_t throughTrash(const std::wstring& name = {});

    Win32FileSystem fileSystem_;
    Win32FileSystem records_;  // for the trash's records, which are no items of the user's

  public:
    // The text before the first NUL of a 260-character buffer; nullopt when there is none.
    static std::optional<std::wstring> textOfBuffer(const wchar_t* buffer, std::size_t size);
};

}  // namespace smetko
