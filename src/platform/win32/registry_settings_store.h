#pragma once

#include <string>

#include "settings/settings_store.h"

namespace smetko {

// Settings in the current user's registry: HKCU\Software\Smetko\<section>, one REG_SZ value per
// key, named by the key.
class RegistrySettingsStore final : public SettingsStore {
  public:
    std::string readSetting(std::string_view section, std::string_view key) override;
    bool writeSetting(std::string_view section, std::string_view key,
                      std::string_view value) override;
};

}  // namespace smetko
