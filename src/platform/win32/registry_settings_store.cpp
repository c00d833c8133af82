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

std::string RegistrySettingsStore::readSetting(std::string_view section, std::string_view key) {
    HKEY sectionKey = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, sectionKeyPath(section).c_str(), 0, KEY_QUERY_VALUE,
                      &sectionKey) != ERROR_SUCCESS) {
        return {};
    }
    const std::wstring name = win32::wide(key);
    std::wstring text;
    DWORD type = 0;
    DWORD bytes = 0;
    LSTATUS status = RegQueryValueExW(sectionKey, name.c_str(), nullptr, &type, nullptr, &bytes);
    // The value may change size between the two calls; ERROR_MORE_DATA asks again.
    while (status == ERROR_SUCCESS && type == REG_SZ) {
        std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
        DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        status = RegQueryValueExW(sectionKey, name.c_str(), nullptr, &type,
                                  reinterpret_cast<BYTE*>(buffer.data()), &size);
        if (status == ERROR_MORE_DATA) {
            bytes = size;
            status = ERROR_SUCCESS;
            continue;
        }
        if (status == ERROR_SUCCESS && type == REG_SZ) {
            // The stored data need not end in a NUL: keep what lies before the first one.
            const std::wstring_view data(buffer.data(), size / sizeof(wchar_t));
            text = data.substr(0, data.find(L'\0'));
        }
        break;
    }
    RegCloseKey(sectionKey);
    return win32::utf8(text);
}

bool RegistrySettingsStore::writeSetting(std::string_view section, std::string_view key,
                                         std::string_view value) {
    HKEY sectionKey = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, sectionKeyPath(section).c_str(), 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &sectionKey, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const std::wstring data = win32::wide(value);
    const auto bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    const LSTATUS status = RegSetValueExW(sectionKey, win32::wide(key).c_str(), 0, REG_SZ,
                                          reinterpret_cast<const BYTE*>(data.c_str()), bytes);
    RegCloseKey(sectionKey);
    return status == ERROR_SUCCESS;
}

}  // namespace smetko
