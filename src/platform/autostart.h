#pragma once

#include <optional>
#include <string>

namespace smetko {

// The entry in the user's Startup folder that starts the program at logon: a shell link on
// Windows, a freedesktop autostart entry on Linux.
class Autostart {
  public:
    virtual ~Autostart() = default;

    // The program file's fixed name, whatever the running file is called.
    virtual std::string programFileName() const = 0;

    // The entry's file name in the Startup folder.
    virtual std::string entryFileName() const = 0;

    // Writes the entry at entryPath, replacing one that is there, so that it starts programPath
    // with the arguments ("" for none). False when no entry could be written.
    virtual bool create(const std::string& entryPath, const std::string& programPath,
                        const std::string& arguments) = 0;

    // Deletes the entry at entryPath. True when no entry is left there, also when there was none.
    virtual bool remove(const std::string& entryPath) = 0;

    // The entry an administrator made for every user (in the Startup folder of all users on
    // Windows, in an autostart folder of $XDG_CONFIG_DIRS on Linux), when there is one that runs
    // at logon: on Linux a user's own entry of the same name takes its place, so it counts only
    // without one.
    virtual std::optional<std::string> machineEntry() const = 0;
    // The arguments an entry starts the program with; "" when it has none or cannot be read.
    virtual std::string argumentsOf(const std::string& entryPath) const = 0;
};

}  // namespace smetko
