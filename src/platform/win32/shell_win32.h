#pragma once

#include "platform/shell.h"

namespace smetko {

// The Windows Shell services, in their wide forms: the narrow forms turn every character outside
// the ANSI code page into "?", which is a wildcard in a path.
class Win32Shell final : public Shell {
  public:
    std::optional<std::string> specialFolderPath(WindowHandle owner, SpecialFolder which) override;
    Tally clearRecentDocuments() override;
    Tally emptyRecycleBins(WindowHandle owner) override;
    void updateRecycleBinIcon() override;
    std::optional<std::string> browseForFolder(WindowHandle owner,
                                               const std::string& title) override;

  private:
    Tally emptyOldItems(std::int64_t since);

  public:
    // The text before the first NUL of a 260-character buffer; nullopt when there is none.
    static std::optional<std::wstring> textOfBuffer(const wchar_t* buffer, std::size_t size);
};

}  // namespace smetko
