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

void Win32Desktop::openHelp(const std::string& helpPath, std::function<void(HelpFailure)> failed) {
    const std::wstring file = win32::wide(helpPath);
    if (const DWORD attributes = GetFileAttributesW(file.c_str());
        attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        if (failed) failed(HelpFailure::Missing);
        return;
    }
    static const HtmlHelpFunction htmlHelp = [] {
        const HMODULE module = LoadLibraryW(L"hhctrl.ocx");
        return module ? reinterpret_cast<HtmlHelpFunction>(
                            reinterpret_cast<void*>(GetProcAddress(module, "HtmlHelpW")))
                      : nullptr;
    }();
    // The viewer's window, or none when the file or the viewer is missing.
    const HWND viewer = htmlHelp != nullptr
                            ? htmlHelp(nullptr, (file + L">Main").c_str(), HH_DISPLAY_TOPIC, 0)
                            : nullptr;
    if (viewer == nullptr) {
        if (failed) failed(HelpFailure::NoViewer);
        return;
    }
    SetWindowTextW(viewer, kHelpCaption);
}

void Win32Desktop::openWebAddress(const std::string& address, std::function<void()> failed) {
    // Only a web address goes to the system's handler: the link never starts anything else.
    if (!address.starts_with("https://") && !address.starts_with("http://")) return;
    // A value of 32 or less is the system's error: no program is associated with the address.
    const auto started = reinterpret_cast<INT_PTR>(ShellExecuteW(
        nullptr, L"open", win32::wide(address).c_str(), nullptr, nullptr, SW_SHOWMINIMIZED));
    if (started <= 32 && failed) failed();
}

}  // namespace smetko
