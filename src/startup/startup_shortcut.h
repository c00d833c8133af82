#pragma once

#include <optional>
#include <string>

#include "platform/autostart.h"
#include "platform/process.h"
#include "platform/shell.h"

// The entry in the Startup folder that runs a profile at logon ("Smetko.lnk" on Windows,
// "Smetko.desktop" on Linux). The program settings window's save writes it.
namespace smetko::startup {

// The program's folder, one separator, and the fixed program file name.
std::string getProgramExePath(ProcessServices& process, const Autostart& autostart);

// The Startup folder, as the shell reports it, joined with the entry's name; nullopt when the
// shell gives no folder (then nothing may be created or deleted).
std::optional<std::string> getStartupShortcutPath(Shell& shell, WindowHandle owner,
                                                  const Autostart& autostart);

enum class ShortcutOutcome {
    Done,        // the entry is there (enabled) or gone (not enabled), as asked
    NotCreated,  // enabled, but no entry could be written: nothing will run at logon
    NotRemoved,  // not enabled, but an entry is still there: it will still run at logon
};

// Creates the entry (enabled) with "/u1", "/u2" or no arguments, or removes it. Without a
// shortcut path nothing is touched.
ShortcutOutcome updateStartupShortcut(Autostart& autostart, bool enabled, bool runProfile1,
                                      bool runProfile2, const std::string& programPath,
                                      const std::optional<std::string>& shortcutPath);

// Beside an entry the administrator made for every user, the person's own entry would start a
// second clean-up at each logon: it goes (on Linux the person's own takes the other's place, and
// both stay).
void yieldToMachineEntry(Shell& shell, Autostart& autostart);

}  // namespace smetko::startup
