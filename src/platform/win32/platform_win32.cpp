#include "platform/platform.h"
#include "platform/win32/process_win32.h"
#include "platform/win32/registry_settings_store.h"

namespace smetko::platform {

std::unique_ptr<SettingsStore> openSettingsStore() {
    return std::make_unique<RegistrySettingsStore>();
}

std::unique_ptr<ProcessServices> processServices(int, char**) {
    return std::make_unique<Win32Process>();
}

}  // namespace smetko::platform
