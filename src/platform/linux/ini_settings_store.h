#pragma once

#include <optional>
#include <string>

#include "settings/settings_store.h"

namespace smetko {

// Settings in one INI file, one [section] per section, holding texts only. Every call reads the
// file afresh; a write replaces it whole and atomically (a new file renamed over it), so a kill
// leaves the old or the new file. No content of the file can crash or stall a call: values are
// never decoded as anything but texts, only the first MiB is read (a larger file is damaged),
// and anything but a regular file (a FIFO, a folder) reads as empty settings and cannot be
// written. No lock is taken: one instance of the program runs at a time.
class IniSettingsStore final : public SettingsStore {
  public:
    static constexpr std::size_t kMaximumSize = std::size_t{1024} * 1024;

    explicit IniSettingsStore(std::string filePath);

    std::string readSetting(std::string_view section, std::string_view key) override;
    bool writeSetting(std::string_view section, std::string_view key,
                      std::string_view value) override;

    // $XDG_CONFIG_HOME/Smetko/Smetko.ini
    static std::string defaultPath();

  private:
    // The file's text: "" when there is none; nullopt when something else than a regular file
    // stands there or it cannot be read.
    static std::optional<std::string> contents(const std::string& path);

    std::string path_;
};

}  // namespace smetko
