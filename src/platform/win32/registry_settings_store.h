#pragma once

#include "platform/win32/windows_api.h"

#include <string>

#include "settings/settings_store.h"

namespace smetko {

// The text of a REG_SZ value (and, with `numbers`, of a REG_DWORD one, in decimal) under the key
// at `path` below `root`: "" when the key or the value is absent or of another type.
std::string registryText(HKEY root, const std::wstring& path, std::string_view name,
                         bool numbers);

// Settings in the current user's registry: HKCU\Software\Smetko\<section>, one REG_SZ value per
// key, named by the key.
class RegistrySettingsStore final : public SettingsStore {
  public:
    std::string readSetting(std::string_view section, std::string_view key) override;
    bool writeSetting(std::string_view section, std::string_view key,
                      std::string_view value) override;
};

}  // namespace smetko
