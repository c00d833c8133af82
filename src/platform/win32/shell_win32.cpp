#include "platform/win32/shell_win32.h"

#include "platform/win32/windows_api.h"

#include <shellapi.h>
#include <shlobj.h>

#include "platform/win32/utf.h"

// Exported by shell32 but not declared in the SDK headers.
extern "C" __declspec(dllimport) void WINAPI SHUpdateRecycleBinIcon(void);

namespace smetko {

std::optional<std::wstring> Win32Shell::textOfBuffer(const wchar_t* buffer, std::size_t size) {
    const std::wstring_view text(buffer, size);
    const std::size_t end = text.find(L'\0');
    if (end == std::wstring_view::npos) return std::nullopt;
    return std::wstring(text.substr(0, end));
}

std::optional<std::string> Win32Shell::specialFolderPath(WindowHandle owner, SpecialFolder which) {
    // Filled with blanks first: a call that writes nothing leaves no NUL, and so no path.
    wchar_t buffer[MAX_PATH];
    std::wmemset(buffer, L' ', MAX_PATH);
    const int folder = which == SpecialFolder::InternetCache ? CSIDL_INTERNET_CACHE : CSIDL_STARTUP;
    SHGetSpecialFolderPathW(reinterpret_cast<HWND>(owner), buffer, folder, FALSE);
    const auto text = textOfBuffer(buffer, MAX_PATH);
    if (!text) return std::nullopt;
    return win32::utf8(*text);
}

void Win32Shell::clearRecentDocuments() {
    SHAddToRecentDocs(SHARD_PATHW, nullptr);
}

void Win32Shell::emptyRecycleBins(WindowHandle owner) {
    SHEmptyRecycleBinW(reinterpret_cast<HWND>(owner), nullptr, SHERB_NOCONFIRMATION);
}

void Win32Shell::updateRecycleBinIcon() {
    SHUpdateRecycleBinIcon();
}

std::optional<std::string> Win32Shell::browseForFolder(WindowHandle owner,
                                                       const std::string& title) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const std::wstring caption = win32::wide(title);
    BROWSEINFOW info{};
    info.hwndOwner = reinterpret_cast<HWND>(owner);
    info.lpszTitle = caption.c_str();
    const PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info);
    wchar_t buffer[MAX_PATH];
    std::wmemset(buffer, L' ', MAX_PATH);
    SHGetPathFromIDListW(item, buffer);  // also without an item: it then leaves an empty text
    if (item == nullptr) buffer[0] = L'\0';
    CoTaskMemFree(item);
    if (SUCCEEDED(com)) CoUninitialize();
    const auto text = textOfBuffer(buffer, MAX_PATH);
    if (!text) return std::nullopt;
    return win32::utf8(*text);
}

}  // namespace smetko
