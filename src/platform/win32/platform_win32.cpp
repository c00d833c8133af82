/*
 * Builds the Windows objects that the rest of the program uses through platform-neutral
 * interfaces, and picks the Windows wording. Most factories just construct one object; the
 * settings store is assembled from layers. Policy values are copied out of the registry when the
 * store is opened, so those layers keep what it held at that moment, and they are handed over
 * together with the user's own registry settings.
 */
#include "platform/platform.h"
#include "platform/win32/autostart_win32.h"
#include "platform/win32/file_system_win32.h"
#include "platform/win32/process_win32.h"
#include "platform/win32/registry_settings_store.h"
#include "platform/win32/run_log_win32.h"
#include "platform/win32/shell_win32.h"
#include "platform/win32/utf.h"
#include "settings/policy_store.h"
#include "settings/schema.h"

namespace smetko::platform {

namespace {

// What an administrator set below one key of policies: for each section, the values of the keys
// a policy may set, as the user's settings write them (a number may also stand as a REG_DWORD).
std::unique_ptr<SettingsStore> policiesUnder(HKEY root, const std::wstring& key) {
    auto values = std::make_unique<FixedSettings>();
    for (const PolicyKey& policy : policyKeys()) {
        // The last argument admits numbers, so a REG_DWORD of 1 arrives as the text "1".
        std::string text =
            registryText(root, key + L"\\" + win32::wide(policy.section), policy.key, true);
        // A missing key, a failed read and an empty string all come back as empty text, so an
        // empty policy value counts as not set.
        if (!text.empty()) values->set(policy.section, policy.key, std::move(text));
    }
    return values;
}

}  // namespace

std::unique_ptr<SettingsStore> openSettingsStore() {
    const std::wstring policies = L"Software\\Policies\\" + win32::wide(schema::kApplication);
    // This is a subkey beside the mandatory sections, so no policy section may itself be called
    // "Recommended".
    const std::wstring recommended = policies + L"\\Recommended";
    std::vector<std::unique_ptr<SettingsStore>> mandatory;
    // Both lists put the machine's layer before the user's; keep the two in the same order.
    mandatory.push_back(policiesUnder(HKEY_LOCAL_MACHINE, policies));
    mandatory.push_back(policiesUnder(HKEY_CURRENT_USER, policies));
    std::vector<std::unique_ptr<SettingsStore>> recommendedLayers;
    recommendedLayers.push_back(policiesUnder(HKEY_LOCAL_MACHINE, recommended));
    recommendedLayers.push_back(policiesUnder(HKEY_CURRENT_USER, recommended));
    return std::make_unique<PolicyStore>(std::make_unique<RegistrySettingsStore>(),
                                         std::move(mandatory), std::move(recommendedLayers),
                                         std::string());
}

// The arguments go unused because Win32Process takes the command line from the system as UTF-16.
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
