#pragma once

#include "platform/file_system.h"

namespace smetko {

// The file-system object on Windows, on the wide file API. Any item with a reparse point (a
// symbolic link, junction or mount point) is a leaf: removed as itself, never entered. Force
// clears the read-only attribute first; an item in use is refused by the system and stays.
// Paths go to the system in their "\\?\" form, so depth is not limited to 260 characters.
class Win32FileSystem final : public FileSystem {
  public:
    std::optional<std::string> GetSpecialFolder(int which) override;
    std::unique_ptr<Folder> GetFolder(const std::string& path) override;
    bool DeleteFolder(const std::string& path, bool force, Naming naming) override;
    bool DeleteFile(const std::string& path, bool force, Naming naming) override;
    FolderCheck checkFolderToEmpty(std::string_view text, FolderOrigin origin) override;
    bool deniedIsKept() const override { return true; }

  private:
    bool deleteMatching(const std::string& path, bool force, Naming naming, bool folders);
};

}  // namespace smetko
