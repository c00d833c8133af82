#pragma once

#include <optional>
#include <string_view>

#include "platform/process.h"
#include "platform/run_log.h"
#include "settings/settings_store.h"
#include "window/forms.h"
#include "window/wording.h"

namespace smetko::basMain {

// How a start went: a window opened, or why none did.
enum class Start {
    WindowOpened,
    BroughtForward,  // a second start without a profile: the first one's window came forward
    RunRefused,      // a profile's run in a second start: another Smetko is running
    AlreadyToday,    // the once-a-day rule: a cleaning ran today
    NotCopied,       // the profile could not be copied into the working section
    NoProfile,       // the profile was never saved: there is nothing to run
};

// The program's start: ends at once in a second instance (which, without a profile switch, brings
// the first one's window to the front); "/u1" or "/u2" (in any case) runs that profile in the
// start-up run window unless the once-a-day rule stops it; anything else shows the splash window.
// Opens at most one window and returns.
Start Main(ProcessServices& process, SettingsStore& store, FormOpener& forms);

// A profile's run that could not run (another Smetko running, the settings not written, no such
// profile) leaves its reason in the record of runs, which the main window shows as any run's
// trouble: a logon run says nothing itself, and must not do nothing silently. Other starts
// record nothing.
void recordWhyNothingRan(Start start, ProcessServices& process, SettingsStore& store,
                         RunLog& runLog, const ui::Wording& wording);

// What the command line asks to be told instead of a start: how to use the program ("--help",
// "-h", "/?") or its version ("--version").
enum class Information { Usage, Version };
std::optional<Information> informationAsked(std::string_view argumentText);

// The usage the command line is told, with whether an administrator set some settings (and which
// of his settings are not used, and why).
std::string usage(const ui::Wording& wording, SettingsStore& store);

// "Smetko 1.5".
std::string versionLine();

// "--dry-run" (or "/dry-run"), alone (the quick run's steps) or with "/u1" or "/u2" (that
// profile's): what a run would delete, told without deleting anything.
struct DryRun {
    std::optional<std::string_view> profile;  // "User1", "User2", or nullopt
};
std::optional<DryRun> dryRunAsked(std::string_view argumentText);

// A command line that asks for something the program does not know: an option it has not
// ("--bogus"), or a dry run asked for wrongly ("--dry-run /u3", "/u1 --dry-run"). The program
// then tells its usage and ends with code 2, opening no window. Any other text is a start
// (without a profile switch it shows the windows, as ever).
bool malformed(std::string_view argumentText);

}  // namespace smetko::basMain
