#pragma once

#include <optional>
#include <string_view>

#include "platform/process.h"
#include "settings/settings_store.h"
#include "window/forms.h"

namespace smetko::basMain {

// The program's start: ends at once in a second instance (which, without a profile switch, brings
// the first one's window to the front); "/u1" or "/u2" (in any case) runs that profile in the
// start-up run window unless the once-a-day rule stops it; anything else shows the splash window.
// Opens at most one window and returns.
void Main(ProcessServices& process, SettingsStore& store, FormOpener& forms);

// What the command line asks to be told instead of a start: how to use the program ("--help",
// "-h", "/?") or its version ("--version").
enum class Information { Usage, Version };
std::optional<Information> informationAsked(std::string_view argumentText);

// "Smetko 1.5".
std::string versionLine();

// "--dry-run", alone (the quick run's steps) or with "/u1" or "/u2" (that profile's): what a run
// would delete, told without deleting anything.
struct DryRun {
    std::optional<std::string_view> profile;  // "User1", "User2", or nullopt
};
std::optional<DryRun> dryRunAsked(std::string_view argumentText);

}  // namespace smetko::basMain
