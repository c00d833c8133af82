#pragma once

#include <memory>
#include <string>

#include "platform/file_system.h"

namespace smetko {

// The file-system object on Windows, on the wide file API. Every folder is opened once and gone
// through by its handle; what is in it is opened relative to that handle, never by a path again,
// and only when it leads to the very item listed. Any item with a reparse point (a symbolic link,
// junction or mount point) is a leaf: removed as itself, never entered. Force clears the
// read-only attribute first; an item in use is refused by the system and stays. The folder a
// check accepted stays open, and the steps empty it through that handle.
class Win32FileSystem final : public FileSystem {
  public:
    Win32FileSystem();
    ~Win32FileSystem() override;
    Win32FileSystem(const Win32FileSystem&) = delete;
    Win32FileSystem& operator=(const Win32FileSystem&) = delete;

    std::optional<std::string> GetSpecialFolder(int which) override;
    std::unique_ptr<Folder> GetFolder(const std::string& path) override;
    bool DeleteFolder(const std::string& path, bool force, Naming naming) override;
    bool DeleteFile(const std::string& path, bool force, Naming naming) override;
    FolderCheck checkFolderToEmpty(std::string_view text, FolderOrigin origin) override;
    bool deniedIsKept() const override { return true; }

    struct ListedItem;

  private:
    bool deleteMatching(const std::string& path, bool force, Naming naming, bool folders);
    void forgetChecked();

    void* checked_ = nullptr;  // the folder the last check accepted, open
    std::wstring checkedPath_;
    std::unique_ptr<ListedItem> listed_;
};

}  // namespace smetko
