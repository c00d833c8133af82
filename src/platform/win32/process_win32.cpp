/*
 * Tells the program about its own process and surroundings: whether another instance runs, its
 * arguments, its folder and the local time. The mutex handle is the only state, kept from the
 * first instance check until destruction. Raising the other instance doesn't use that handle but
 * searches the open windows, so it does nothing when no matching window is visible. Text is
 * handled as UTF-16 and mostly returned as UTF-8.
 */
#include "platform/win32/process_win32.h"

#include "platform/win32/windows_api.h"

#include <cstdio>

#include "platform/win32/utf.h"
#include "platform/win32/win32_toolkit.h"

namespace smetko {

// The mutex name lasts while a handle to it is open, so this object must live as long as later
// instances should notice this one.
Win32Process::~Win32Process() {
    if (mutex_ != nullptr) CloseHandle(mutex_);
}

bool Win32Process::earlierInstanceRunning() {
    // Asking again would find this process's own mutex and report it as an earlier instance.
    if (mutex_ != nullptr) return false;
    mutex_ = CreateMutexW(nullptr, FALSE, L"Local\\Smetko");
    // An existing mutex still yields a valid handle, so only the last error tells the cases apart,
    // and it must be read before any other call. If creation fails, the program counts as the
    // first instance.
    return mutex_ != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;
}

void Win32Process::bringEarlierInstanceToFront() {
    // The first instance's shown window: of the program's class, visible, of another process.
    HWND found = nullptr;
    EnumWindows(
        [](HWND window, LPARAM result) -> BOOL {
            wchar_t name[64];
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            // This process's own window may have the same class, so it is ruled out by process id.
            // TRUE continues the enumeration, FALSE ends it at the first match.
            if (process == GetCurrentProcessId() || !IsWindowVisible(window) ||
                GetClassNameW(window, name, 64) == 0 ||
                std::wstring_view(name) != Win32Toolkit::kWindowClass) {
                return TRUE;
            }
            *reinterpret_cast<HWND*>(result) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    if (found != nullptr) Win32Toolkit::bringToFront(found);
}

std::wstring Win32Process::argumentsOf(std::wstring_view line) {
    // The program name is quoted or ends at the first blank (the rules of CommandLineToArgvW
    // for the first argument, which knows no escapes).
    std::size_t at = 0;
    if (!line.empty() && line.front() == L'"') {
        const std::size_t close = line.find(L'"', 1);
        // For "C:\A B\x.exe" /s, with the path quoted, the cut falls just after the second quote
        // and the result is /s. An unclosed quote takes the whole line and leaves no arguments.
        at = close == std::wstring_view::npos ? line.size() : close + 1;
    } else {
        while (at < line.size() && line[at] != L' ' && line[at] != L'\t') ++at;
    }
    while (at < line.size() && (line[at] == L' ' || line[at] == L'\t')) ++at;
    return std::wstring(line.substr(at));
}

std::string Win32Process::argumentText() {
    return win32::utf8(argumentsOf(GetCommandLineW()));
}

std::string Win32Process::programFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return ".";
        // A buffer that is too short gives a truncated path and a length equal to its size, so
        // only a smaller length is complete. Otherwise the buffer doubles, from 260 to 520 and so
        // on.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return win32::utf8(folderOf(path));
}

std::wstring Win32Process::folderOf(std::wstring_view programPath) {
    const std::size_t cut = programPath.find_last_of(L"\\/");
    if (cut == std::wstring_view::npos) return L".";
    // A drive's root keeps its separator ("C:\"), as the system writes it.
    if (cut == 2 && programPath[1] == L':') return std::wstring(programPath.substr(0, 3));
    return std::wstring(programPath.substr(0, cut));
}

std::string Win32Process::nowText() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u", now.wYear, now.wMonth, now.wDay,
                  now.wHour, now.wMinute);
    return text;
}

std::string Win32Process::todayDateText() {
    wchar_t text[128];
    const int length = GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr,
                                       text, 128, nullptr);
    // The returned length counts the closing NUL, so 11 means ten characters; 0 is a failure and
    // gives empty text.
    return length > 1 ? win32::utf8(std::wstring_view(text, static_cast<std::size_t>(length - 1)))
                      : std::string{};
}

}  // namespace smetko
