#include "platform/win32/desktop_win32.h"

#include "platform/win32/windows_api.h"

#include <htmlhelp.h>
#include <shellapi.h>

#include "platform/win32/utf.h"

namespace smetko {

namespace {

// The caption of the help's window, as help.hhp gives it. The compiled file keeps it in the
// Czech code page, which the viewer may read in the system's own (Wine does): on a system whose
// code page is not Central European "ě" would come out as "ì". Set in Unicode once the window is
// open, it shows right everywhere.
constexpr wchar_t kHelpCaption[] = L"Smetko - nápověda";

using HtmlHelpFunction = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);

}  // namespace

void Win32Desktop::openHelp(const std::string& helpPath, std::function<void()> failed) {
    static const HtmlHelpFunction htmlHelp = [] {
        const HMODULE module = LoadLibraryW(L"hhctrl.ocx");
        return module ? reinterpret_cast<HtmlHelpFunction>(
                            reinterpret_cast<void*>(GetProcAddress(module, "HtmlHelpW")))
                      : nullptr;
    }();
    // The viewer's window, or none when the file or the viewer is missing.
    const HWND viewer = htmlHelp != nullptr
                            ? htmlHelp(nullptr, win32::wide(helpPath).c_str(), HH_DISPLAY_TOPIC, 0)
                            : nullptr;
    if (viewer == nullptr) {
        if (failed) failed();
        return;
    }
    SetWindowTextW(viewer, kHelpCaption);
}

void Win32Desktop::openWebAddress(const std::string& address) {
    // Only a web address goes to the system's handler: the link never starts anything else.
    if (!address.starts_with("https://") && !address.starts_with("http://")) return;
    ShellExecuteW(nullptr, L"open", win32::wide(address).c_str(), nullptr, nullptr,
                  SW_SHOWMINIMIZED);
}

}  // namespace smetko
