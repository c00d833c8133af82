#pragma once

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
};

}  // namespace smetko
