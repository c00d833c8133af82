#include "platform/win32/shell_win32.h"

#include "platform/win32/windows_api.h"

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdint>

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

Tally Win32Shell::clearRecentDocuments() {
    // The shell clears the list itself and says nothing of how it went.
    if (action_ == Action::Delete) SHAddToRecentDocs(SHARD_PATHW, nullptr);
    return {};
}

namespace {

// What the bins of all drives hold; nullopt when the shell cannot say.
std::optional<SHQUERYRBINFO> binsContent() {
    SHQUERYRBINFO info{};
    info.cbSize = sizeof info;
    if (FAILED(SHQueryRecycleBinW(nullptr, &info))) return std::nullopt;
    return info;
}

}  // namespace

Tally Win32Shell::emptyRecycleBins(WindowHandle owner) {
    // The shell empties the bins as a whole: what they held before, less what they hold after,
    // is what went. What they hold is the shell's own count, which a measure gives as it is.
    const auto before = binsContent();
    if (action_ == Action::Measure) {
        if (!before) return {};
        return {.removed = static_cast<std::uint64_t>(std::max(before->i64NumItems, 0LL)),
                .bytes = static_cast<std::uint64_t>(std::max(before->i64Size, 0LL))};
    }
    const HRESULT emptied =
        SHEmptyRecycleBinW(reinterpret_cast<HWND>(owner), nullptr, SHERB_NOCONFIRMATION);
    Tally tally;
    if (!before || before->i64NumItems <= 0) return tally;
    const auto counted = [](long long value) {
        return static_cast<std::uint64_t>(std::max(value, 0LL));
    };
    const auto after = binsContent();
    if (!after) {  // the shell's own answer is all there is
        (SUCCEEDED(emptied) ? tally.removed : tally.failed) = counted(before->i64NumItems);
        if (SUCCEEDED(emptied)) tally.bytes = counted(before->i64Size);
        return tally;
    }
    tally.removed = counted(before->i64NumItems - after->i64NumItems);
    tally.bytes = counted(before->i64Size - after->i64Size);
    tally.failed = counted(after->i64NumItems);
    return tally;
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
