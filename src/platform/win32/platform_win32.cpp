#include "platform/platform.h"
#include "platform/win32/autostart_win32.h"
#include "platform/win32/file_system_win32.h"
#include "platform/win32/process_win32.h"
#include "platform/win32/registry_settings_store.h"
#include "platform/win32/run_log_win32.h"
#include "platform/win32/shell_win32.h"

namespace smetko::platform {

std::unique_ptr<SettingsStore> openSettingsStore() {
    return std::make_unique<RegistrySettingsStore>();
}

std::unique_ptr<ProcessServices> processServices(int, char**) {
    return std::make_unique<Win32Process>();
}

std::unique_ptr<FileSystem> createFileSystem() {
    return std::make_unique<Win32FileSystem>();
}

std::unique_ptr<Shell> createShell() {
    return std::make_unique<Win32Shell>();
}

std::unique_ptr<Autostart> createAutostart() {
    return std::make_unique<Win32Autostart>();
}

std::unique_ptr<RunLog> createRunLog(bool) {
    return std::make_unique<Win32RunLog>();
}

const ui::Wording& wording() {
    return ui::windowsWording();
}

}  // namespace smetko::platform
