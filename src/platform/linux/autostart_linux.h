#pragma once

#include <string>

#include "platform/autostart.h"

namespace smetko {

// The freedesktop autostart entry "Smetko.desktop" (the Startup folder is
// $XDG_CONFIG_HOME/autostart, made when missing), written by atomic replacement.
class LinuxAutostart final : public Autostart {
  public:
    std::string programFileName() const override { return "smetko"; }
    std::string entryFileName() const override { return "Smetko.desktop"; }
    bool create(const std::string& entryPath, const std::string& programPath,
                const std::string& arguments) override;
    bool remove(const std::string& entryPath) override;
    std::optional<std::string> machineEntry() const override;
    std::string argumentsOf(const std::string& entryPath) const override;

    // The entry's text.
    static std::string entryText(const std::string& programPath, const std::string& arguments);

    // The program path as one argument of an Exec line: quoted when it holds a reserved
    // character, "%" doubled, then escaped as a string value of a desktop entry.
    static std::string execProgram(const std::string& programPath);
};

}  // namespace smetko
