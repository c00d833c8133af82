#include "platform/win32/desktop_win32.h"

#include "platform/win32/windows_api.h"

#include <shellapi.h>

#include "platform/win32/utf.h"

namespace smetko {

void Win32Desktop::openHelp(const std::string& helpPath, std::function<void()> failed) {
    using HtmlHelpW = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
    static const HtmlHelpW htmlHelp = [] {
        const HMODULE module = LoadLibraryW(L"hhctrl.ocx");
        return module ? reinterpret_cast<HtmlHelpW>(
                            reinterpret_cast<void*>(GetProcAddress(module, "HtmlHelpW")))
                      : nullptr;
    }();
    constexpr UINT kDisplayTopic = 0;  // HH_DISPLAY_TOPIC
    // The viewer's window, or none when the file or the viewer is missing.
    if (htmlHelp == nullptr ||
        htmlHelp(nullptr, win32::wide(helpPath).c_str(), kDisplayTopic, 0) == nullptr) {
        if (failed) failed();
    }
}

void Win32Desktop::openWebAddress(const std::string& address) {
    // Only a web address goes to the system's handler: the link never starts anything else.
    if (!address.starts_with("https://") && !address.starts_with("http://")) return;
    ShellExecuteW(nullptr, L"open", win32::wide(address).c_str(), nullptr, nullptr,
                  SW_SHOWMINIMIZED);
}

}  // namespace smetko
