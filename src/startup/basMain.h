#pragma once

#include <optional>
#include <string_view>

#include "platform/process.h"
#include "settings/settings_store.h"
#include "ui/forms.h"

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

}  // namespace smetko::basMain
