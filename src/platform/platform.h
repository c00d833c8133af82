#pragma once

#include <memory>

#include "platform/autostart.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/run_log.h"
#include "platform/shell.h"
#include "settings/settings_store.h"
#include "window/wording.h"

// Builds the services of the system the program was compiled for.
namespace smetko::platform {

// The user's settings store: the registry on Windows, an INI file on Linux.
std::unique_ptr<SettingsStore> openSettingsStore();

// argc/argv are used where the system hands the arguments over that way (Linux); Windows
// reads its own command line.
std::unique_ptr<ProcessServices> processServices(int argc, char** argv);

// A new file-system object, as each run window makes one when it loads.
std::unique_ptr<FileSystem> createFileSystem();

// The desktop shell's services.
std::unique_ptr<Shell> createShell();

// The Startup-folder entry's writer.
std::unique_ptr<Autostart> createAutostart();

// The record of runs in the user's state folder (and, on Linux, the system log unless told
// otherwise).
std::unique_ptr<RunLog> createRunLog(bool systemLog = true);

// The system's wording of the texts that name system features.
const ui::Wording& wording();

}  // namespace smetko::platform
