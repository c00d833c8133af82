/*
 * Works out where the program and its logon entry lie, and writes or removes that entry through
 * Autostart. The functions keep no state of their own: a caller gets both paths first and hands
 * them to updateStartupShortcut, where a missing entry path counts as success when removing and as
 * failure when creating.
 */
#include "startup/startup_shortcut.h"

#include "platform/path_text.h"

namespace smetko::startup {

std::string getProgramExePath(ProcessServices& process, const Autostart& autostart) {
    return path_text::joined(process.programFolder(), autostart.programFileName());
}

std::optional<std::string> getStartupShortcutPath(Shell& shell, WindowHandle owner,
                                                  const Autostart& autostart) {
    const auto folder = shell.specialFolderPath(owner, SpecialFolder::Startup);
    // An empty answer counts as no folder: joined with the entry's name, it would not point into
    // the Startup folder.
    if (!folder || folder->empty()) return std::nullopt;
    return path_text::joined(*folder, autostart.entryFileName());
}

ShortcutOutcome updateStartupShortcut(Autostart& autostart, bool enabled, bool runProfile1,
                                      bool runProfile2, const std::string& programPath,
                                      const std::optional<std::string>& shortcutPath) {
    if (!enabled) {
        // Without a Startup folder there is no entry the system could find either.
        if (!shortcutPath) return ShortcutOutcome::Done;
        return autostart.remove(*shortcutPath) ? ShortcutOutcome::Done
                                               : ShortcutOutcome::NotRemoved;
    }
    if (!shortcutPath) return ShortcutOutcome::NotCreated;
    // Tested one after the other: the second wins, though one group never selects both.
    std::string arguments;
    // With neither flag set the arguments stay empty, and the logon start then shows the splash
    // window.
    if (runProfile1) arguments = "/u1";
    if (runProfile2) arguments = "/u2";
    return autostart.create(*shortcutPath, programPath, arguments) ? ShortcutOutcome::Done
                                                                   : ShortcutOutcome::NotCreated;
}

void yieldToMachineEntry(Shell& shell, Autostart& autostart) {
    if (!autostart.machineEntry()) return;
    if (const auto own = getStartupShortcutPath(shell, WindowHandle{}, autostart))
        autostart.remove(*own);
}

}  // namespace smetko::startup
