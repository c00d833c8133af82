/*
 * Keeps settings as registry strings, with one subkey for each section below the program's key.
 * Reads of the user's settings and of policies share registryText, which differs between them in
 * the root, the path and whether numbers are accepted. Each call opens and closes its own key, so
 * nothing is cached and a read sees the registry as it stands.
 */
#include "platform/win32/registry_settings_store.h"

#include "platform/win32/windows_api.h"

#include <vector>

#include "platform/win32/utf.h"
#include "settings/schema.h"

namespace smetko {
namespace {

std::wstring sectionKeyPath(std::string_view section) {
    return L"Software\\" + win32::wide(schema::kApplication) + L"\\" + win32::wide(section);
}

}  // namespace

// Gives empty text for a missing key or value, an unsupported type or a failed read, so callers
// can't tell these from a stored empty string.
std::string registryText(HKEY root, const std::wstring& path, std::string_view name, bool numbers) {
    HKEY sectionKey = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE, &sectionKey) != ERROR_SUCCESS)
        return {};
    const std::wstring wideName = win32::wide(name);
    std::wstring text;
    DWORD type = 0;
    DWORD bytes = 0;
    // Without a buffer this call only reports the type and the size in bytes, which choose the
    // branch below.
    LSTATUS status =
        RegQueryValueExW(sectionKey, wideName.c_str(), nullptr, &type, nullptr, &bytes);
    if (status == ERROR_SUCCESS && type == REG_DWORD && numbers) {
        DWORD number = 0;
        DWORD size = sizeof number;
        // The value may have been replaced since the first call, so type and size are checked
        // again before the number is used.
        if (RegQueryValueExW(sectionKey, wideName.c_str(), nullptr, &type,
                             reinterpret_cast<BYTE*>(&number), &size) == ERROR_SUCCESS &&
            type == REG_DWORD && size == sizeof number)
            text = std::to_wstring(number);
    }
    // The value may change size between the two calls; ERROR_MORE_DATA asks again.
    while (status == ERROR_SUCCESS && type == REG_SZ) {
        // The extra element covers an odd byte count and keeps the buffer from being empty: 10
        // bytes give 6 elements, 11 also give 6, and 0 give 1.
        std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
        DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        status = RegQueryValueExW(sectionKey, wideName.c_str(), nullptr, &type,
                                  reinterpret_cast<BYTE*>(buffer.data()), &size);
        if (status == ERROR_MORE_DATA) {
            // The failed call has put the size now needed into size; resetting the status keeps
            // the loop going.
            bytes = size;
            status = ERROR_SUCCESS;
            continue;
        }
        if (status == ERROR_SUCCESS && type == REG_SZ) {
            // The stored data need not end in a NUL: keep what lies before the first one.
            const std::wstring_view data(buffer.data(), size / sizeof(wchar_t));
            // With no NUL in the data, find gives npos and substr keeps everything.
            text = data.substr(0, data.find(L'\0'));
        }
        break;
    }
    RegCloseKey(sectionKey);
    return win32::utf8(text);
}

std::string RegistrySettingsStore::readSetting(std::string_view section, std::string_view key) {
    return registryText(HKEY_CURRENT_USER, sectionKeyPath(section), key, false);
}

bool RegistrySettingsStore::writeSetting(std::string_view section, std::string_view key,
                                         std::string_view value) {
    HKEY sectionKey = nullptr;
    // Opens the section's key or creates it along with any missing parents, so the first write
    // needs no setup.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, sectionKeyPath(section).c_str(), 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &sectionKey, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const std::wstring data = win32::wide(value);
    // A REG_SZ size is in bytes and includes the closing NUL: "ab" takes 6.
    const auto bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    const LSTATUS status = RegSetValueExW(sectionKey, win32::wide(key).c_str(), 0, REG_SZ,
                                          reinterpret_cast<const BYTE*>(data.c_str()), bytes);
    RegCloseKey(sectionKey);
    return status == ERROR_SUCCESS;
}

}  // namespace smetko
