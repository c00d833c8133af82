#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/shell.h"
#include "settings/settings_store.h"
#include "window/wording.h"

namespace smetko {

// What a run would delete, measured through the very steps a run calls, deleting nothing and
// writing nothing, told in lines: one per step (what it would remove and free, why it would not
// run, or that it is off) and their total. `profile`: "User1" or "User2" for that profile's steps,
// folder and age rules; nullopt for what the quick-run window starts with (the first four steps).
std::string dryRun(SettingsStore& store, std::unique_ptr<FileSystem> fileSystem, Shell& shell,
                   const ui::Wording& wording, std::optional<std::string_view> profile);

}  // namespace smetko
