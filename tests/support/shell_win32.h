#pragma once

// What Windows tests ask of the system itself: a program run to its end, a shortcut read back as
// the shell reads it. Header only, so that tests that link nothing of the support library (the
// installer's) can use it too.
#include "platform/win32/windows_api.h"

#include <objbase.h>
#include <shlobj.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/win32/utf.h"
#include "support/sandbox.h"

namespace smetko::test {

// Runs a program with the argument text and waits for it; its exit code, or -1 when it could not
// be started or did not end in time (it is then ended).
inline int runAndWait(const std::wstring& program, const std::wstring& arguments,
                      int timeoutSeconds = 60) {
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &child)) {
        return -1;
    }
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(child.hProcess, static_cast<DWORD>(timeoutSeconds) * 1000) ==
        WAIT_OBJECT_0) {
        GetExitCodeProcess(child.hProcess, &code);
    } else {
        TerminateProcess(child.hProcess, 1);
    }
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return static_cast<int>(code);
}

// Wine keeps its recycle bin in $XDG_DATA_HOME/Trash, which the test command put in the sandbox:
// its path, or "" when not under Wine.
inline std::string wineTrash() {
    const char* data = std::getenv("XDG_DATA_HOME");
    using Translate = WCHAR*(CDECL*)(const char*);
    const auto toDos = reinterpret_cast<Translate>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    if (toDos == nullptr || data == nullptr) return {};
    WCHAR* dos = toDos((std::string(data) + "/Trash").c_str());
    if (dos == nullptr) return {};
    const std::string trash = win32::utf8(dos);
    HeapFree(GetProcessHeap(), 0, dos);
    requireInsideTestCommand(trash);
    return trash;
}

struct LinkData {
    std::string target, arguments, description;
};

// A shortcut as the shell reads it back; nullopt when it cannot be loaded.
inline std::optional<LinkData> readLink(const std::string& path) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* link = nullptr;
    std::optional<LinkData> data;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)))) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            if (SUCCEEDED(file->Load(win32::wide(path).c_str(), STGM_READ))) {
                wchar_t target[MAX_PATH] = {}, arguments[MAX_PATH] = {}, description[MAX_PATH] = {};
                link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH);
                link->GetArguments(arguments, MAX_PATH);
                link->GetDescription(description, MAX_PATH);
                data =
                    LinkData{win32::utf8(target), win32::utf8(arguments), win32::utf8(description)};
            }
            file->Release();
        }
        link->Release();
    }
    CoUninitialize();
    return data;
}

}  // namespace smetko::test
