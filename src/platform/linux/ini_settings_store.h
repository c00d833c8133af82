#pragma once

#include <string>

#include "settings/settings_store.h"

namespace smetko {

// Settings in one INI file, one [section] per section, written through QSettings: each write is
// synced at once by an atomic replace of the file, so a kill leaves the old or the new file.
class IniSettingsStore final : public SettingsStore {
  public:
    explicit IniSettingsStore(std::string filePath);

    std::string readSetting(std::string_view section, std::string_view key) override;
    bool writeSetting(std::string_view section, std::string_view key,
                      std::string_view value) override;

    // $XDG_CONFIG_HOME/Smetko/Smetko.ini
    static std::string defaultPath();

  private:
    std::string path_;
};

}  // namespace smetko
