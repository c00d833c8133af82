/*
 * Writes policy values straight into the registry, below one key under the machine's or the user's
 * root. A section becomes a subkey, and recommended values sit one level deeper, so deleting that
 * key under both roots clears them all. No preparation is needed here, so every place counts as
 * present.
 */
#include <windows.h>

#include <shlobj.h>

#include "platform/win32/utf.h"
#include "support/policy_places.h"

namespace smetko::test {
namespace {

const wchar_t* const kPolicies = L"Software\\Policies\\Smetko";

HKEY rootOf(PolicyPlace place) {
    return place == PolicyPlace::MachineMandatory || place == PolicyPlace::MachineRecommended
               ? HKEY_LOCAL_MACHINE
               : HKEY_CURRENT_USER;
}

}  // namespace

void enterPrivateEtc() {}

std::string policyPlacesMissing() {
    return {};
}

bool systemHas(PolicyPlace) {
    return true;
}

void setPolicy(PolicyPlace place, std::string_view section, std::string_view key,
               std::string_view value, bool asNumber) {
    const bool recommended =
        place == PolicyPlace::MachineRecommended || place == PolicyPlace::UserRecommended;
    // MachineRecommended with section "Prog" gives Software\Policies\Smetko\Recommended\Prog under
    // HKEY_LOCAL_MACHINE; the mandatory place leaves out the Recommended level.
    const std::wstring path =
        std::wstring(kPolicies) + (recommended ? L"\\Recommended\\" : L"\\") + win32::wide(section);
    HKEY opened = nullptr;
    if (RegCreateKeyExW(rootOf(place), path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened,
                        nullptr) != ERROR_SUCCESS)
        return;
    const std::wstring name = win32::wide(key);
    if (asNumber) {
        // The text has to start with a decimal number, as std::stoul throws otherwise.
        const DWORD number = std::stoul(std::string(value));
        RegSetValueExW(opened, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                       sizeof number);
    } else {
        // The size is in bytes and counts the closing null: "True" is (4 + 1) * 2 = 10.
        const std::wstring data = win32::wide(value);
        RegSetValueExW(opened, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                       static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    }
    RegCloseKey(opened);
}

std::string machineLogonEntry() {
    // Asks for the folder to be created if it is absent; the entry itself is left to the caller.
    wchar_t folder[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_COMMON_STARTUP | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT,
                     folder);
    return win32::utf8(folder) + "\\Smetko.lnk";
}

void clearPolicies() {
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) RegDeleteTreeW(root, kPolicies);
}

}  // namespace smetko::test
