#include "platform/win32/autostart_win32.h"

#include "platform/win32/windows_api.h"

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include "platform/win32/utf.h"

namespace smetko {
namespace {

// COM for this thread while the object lives; left alone when the thread already has it in
// another mode (the calls then run in that one).
class ComForThisThread {
  public:
    ComForThisThread() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComForThisThread() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComForThisThread(const ComForThisThread&) = delete;
    ComForThisThread& operator=(const ComForThisThread&) = delete;

  private:
    HRESULT result_;
};

}  // namespace

bool Win32Autostart::create(const std::string& entryPath, const std::string& programPath,
                            const std::string& arguments) {
    const ComForThisThread com;
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link)))) {
        return false;
    }
    IPersistFile* file = nullptr;
    bool saved = false;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        link->SetPath(win32::wide(programPath).c_str());
        link->SetDescription(L"Smetko");
        link->Resolve(nullptr, SLR_UPDATE);
        if (!arguments.empty()) link->SetArguments(win32::wide(arguments).c_str());
        saved = SUCCEEDED(file->Save(win32::wide(entryPath).c_str(), FALSE));
        file->Release();
    }
    link->Release();
    return saved;
}

bool Win32Autostart::remove(const std::string& entryPath) {
    if (DeleteFileW(win32::wide(entryPath).c_str())) return true;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::optional<std::string> Win32Autostart::machineEntry() const {
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(
            SHGetFolderPathW(nullptr, CSIDL_COMMON_STARTUP, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return std::nullopt;
    const std::wstring entry = std::wstring(folder) + L"\\" + win32::wide(entryFileName());
    const DWORD attributes = GetFileAttributesW(entry.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return std::nullopt;
    return win32::utf8(entry);
}

std::string Win32Autostart::argumentsOf(const std::string& entryPath) const {
    const ComForThisThread com;
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return {};
    std::wstring arguments;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        wchar_t text[INFOTIPSIZE] = {};
        if (SUCCEEDED(file->Load(win32::wide(entryPath).c_str(), STGM_READ)) &&
            SUCCEEDED(link->GetArguments(text, INFOTIPSIZE)))
            arguments = text;
        file->Release();
    }
    link->Release();
    return win32::utf8(arguments);
}

}  // namespace smetko
