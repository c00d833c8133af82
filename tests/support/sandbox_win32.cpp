/*
 * Gives a test its own folder in the Wine prefix's temporary folder, and clears the program's
 * registry branch and record of runs, which lie outside that folder. Locations are judged by the
 * Unix path Wine gives for them; where there is no such path the guards end the process, so the
 * constructor does not get past its check on Windows proper. That check comes before the first
 * registry or log deletion, and this order has to stay. The destructor restores the variables,
 * empties the branch again and removes the folder.
 */
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/win32/run_log_win32.h"
#include "platform/win32/shell_win32.h"
#include "platform/win32/utf.h"
#include "support/sandbox.h"

namespace smetko::test {
namespace fs = std::filesystem;
namespace {

[[noreturn]] void refuse(const std::string& what) {
    std::fprintf(stderr, "SANDBOX VIOLATION: %s\n", what.c_str());
    std::abort();
}

// Wine's own translation of a Windows path into the Unix path behind it; "" on Windows proper.
std::string unixPathOf(const std::wstring& path) {
    using Translate = char*(CDECL*)(LPCWSTR);
    // The step through void* keeps compilers from warning about a cast between unlike function
    // types.
    const auto translate = reinterpret_cast<Translate>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (translate == nullptr) return {};
    char* unixPath = translate(path.c_str());
    if (unixPath == nullptr) return {};
    std::string result(unixPath);
    // Wine allocates the name on the process heap and leaves freeing it to the caller.
    HeapFree(GetProcessHeap(), 0, unixPath);
    return result;
}

bool startsWithFolder(const std::string& path, const std::string& folder) {
    // A separator must follow the folder's name, so "/t/box2" is not taken as inside "/t/box".
    return path == folder || path.starts_with(folder + "/") || path.starts_with(folder + "\\");
}

}  // namespace

std::string outerSandbox() {
    const char* root = std::getenv("SMETKO_SANDBOX");
    if (root == nullptr || root[0] != '/')
        refuse("SMETKO_SANDBOX is not set: not run by the test command");
    return root;
}

Sandbox::Sandbox() {
    // Called only for its check: without the variable the process ends before anything is created
    // or deleted.
    outerSandbox();
    wchar_t temp[MAX_PATH + 1];
    if (GetTempPathW(MAX_PATH + 1, temp) == 0) refuse("no temporary folder");
    for (int attempt = 0;; ++attempt) {
        const fs::path candidate =
            fs::path(temp) / (L"smetko-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(attempt));
        // CreateDirectoryW fails for a folder that already exists, so success means this one is
        // new and belongs to this sandbox. A failure moves on to the next number, up to attempt
        // 101.
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            root_ = win32::utf8(candidate.wstring());
            break;
        }
        if (attempt > 100) refuse("cannot make a sandbox folder");
    }
    // When this is empty, requireInside refuses every location.
    unixRoot_ = unixPathOf(win32::wide(root_));
    requireInsideTestCommand(root_);
    // GetTempPathW reads TMP, then TEMP: the program's temporary folder lies in the sandbox too.
    const std::wstring sandboxTemp = win32::wide(root_) + L"\\tmp";
    CreateDirectoryW(sandboxTemp.c_str(), nullptr);
    for (const char* name : {"TMP", "TEMP"}) {
        const char* old = std::getenv(name);
        savedEnvironment_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        // This changes the block GetTempPathW reads; the C library's own copy, which getenv reads,
        // is not updated.
        SetEnvironmentVariableW(win32::wide(name).c_str(), sandboxTemp.c_str());
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Smetko");
    // The record of runs lies in the prefix's own folders: each test starts without one.
    DeleteFileW(Win32RunLog::defaultPath().c_str());
}

Sandbox::~Sandbox() {
    for (const auto& [name, value] : savedEnvironment_) {
        // A null value removes the variable, which is right for one that was unset before. The
        // temporary from wide() lives until the call returns, so its pointer stays valid.
        SetEnvironmentVariableW(win32::wide(name).c_str(),
                                value ? win32::wide(*value).c_str() : nullptr);
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Smetko");
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(win32::wide(root_), ignored)) {
        // Windows refuses to delete a read-only file, so the attributes are reset before
        // remove_all.
        SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    fs::remove_all(win32::wide(root_), ignored);
}

std::string Sandbox::path(std::string_view relative) const {
    std::string result = root_ + "\\" + std::string(relative);
    // Turns "a/b.txt" into root_ followed by "\a\b.txt".
    for (char& c : result) {
        if (c == '/') c = '\\';
    }
    return result;
}

void Sandbox::requireInside(const std::string& location) const {
    const std::string unixPath = unixPathOf(win32::wide(location));
    // Anything unknown counts as outside. There is no search for a nearer folder here, so a
    // location Wine has no name for is refused, unlike in requireInsideTestCommand.
    if (unixRoot_.empty() || unixPath.empty() || !startsWithFolder(unixPath, unixRoot_)) {
        refuse(location + " lies outside " + root_);
    }
}

void requireInsideTestCommand(const std::string& location) {
    // Wine names no Unix path for what lies below a missing folder: the nearest folder there
    // is tells where it would be.
    std::wstring reached = win32::wide(location);
    std::string unixPath = unixPathOf(reached);
    // Cuts one name off the end at a time: "C:\a\b\c" is tried as "C:\a\b", then as "C:\a". The
    // backslash after the drive is at index 2, so cut > 2 stops before the path shrinks to "C:".
    for (std::size_t cut; unixPath.empty() &&
                          (cut = reached.find_last_of(L'\\')) != std::wstring::npos && cut > 2;) {
        reached.resize(cut);
        unixPath = unixPathOf(reached);
    }
    if (unixPath.empty() || !startsWithFolder(unixPath, outerSandbox())) {
        refuse(location + " is not inside the Wine sandbox " + outerSandbox());
    }
}

std::unique_ptr<Shell> sandboxShell(const Sandbox&) {
    return std::make_unique<Win32Shell>();
}

}  // namespace smetko::test
