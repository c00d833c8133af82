#pragma once

#include <optional>
#include <string>

#include "settings/settings_store.h"

namespace smetko {

// Settings in one INI file, one [section] per section, holding texts only. Every call reads the
// file afresh; a write replaces it whole and atomically (a new file renamed over it), so a kill
// leaves the old or the new file, and the new files such kills left behind are removed at the
// next write. No content of the file can crash or stall a call: values are never decoded as
// anything but texts, only the first MiB is read, and anything but a regular file (a FIFO, a
// folder) reads as empty settings and cannot be written. A file that cannot be read whole (too
// large, or with lines of no known form) is never written back: the first write sets it aside as
// "Smetko.ini.poskozeny-<date>-<time>" (the newest five such copies are kept) and goes on with
// what could be read, noting where it was put in [Prog] Odlozeno. A write that would grow the
// file past what is read does the same: what the store writes it reads back whole. No lock is
// taken: one instance of the program runs at a time.
class IniSettingsStore final : public SettingsStore {
  public:
    // What is read of the file, and the most a write of it may be: a write never makes a file
    // that is read only in part.
    static constexpr std::size_t kMaximumSize = std::size_t{1024} * 1024;

    explicit IniSettingsStore(std::string filePath);

    std::string readSetting(std::string_view section, std::string_view key) override;
    bool writeSetting(std::string_view section, std::string_view key,
                      std::string_view value) override;
    bool damaged() override;
    std::string setDamagedAside() override;

    // $XDG_CONFIG_HOME/Smetko/Smetko.ini
    static std::string defaultPath();

  private:
    // The file's text (its first MiB up to the last whole line, when it is larger: not `whole`):
    // "" when there is none; nullopt when something else than a regular file stands there or it
    // cannot be read.
    struct Text {
        std::string text;
        bool whole = true;
    };
    static std::optional<Text> contents(const std::string& path);
    // Puts the file aside whole and writes in its place what the program keeps of what was read,
    // with [Prog] Odlozeno naming the copy: its name, or "" when it could not be put aside.
    static std::string setAside(const std::string& file, const Text& read);
    // The file a write goes to: where a link in its place leads, so that the link stays.
    std::optional<std::string> target() const;

    std::string path_;
};

}  // namespace smetko
