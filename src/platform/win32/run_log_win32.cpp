#include "platform/win32/run_log_win32.h"

#include "platform/win32/windows_api.h"

#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>

namespace smetko {
namespace {

constexpr DWORD kMostRead = 1024 * 1024;

}  // namespace

Win32RunLog::Win32RunLog(std::wstring path) : path_(std::move(path)) {}

std::wstring Win32RunLog::defaultPath() {
    PWSTR folder = nullptr;
    std::wstring path;
    if (SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &folder) == S_OK &&
        folder != nullptr) {
        path = std::wstring(folder) + L"\\Smetko\\runs.log";
    }
    CoTaskMemFree(folder);
    return path;
}

std::vector<std::string> Win32RunLog::lines() {
    std::vector<std::string> lines;
    const HANDLE file =
        CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return lines;
    std::string text(kMostRead, '\0');
    DWORD got = 0;
    if (!ReadFile(file, text.data(), kMostRead, &got, nullptr)) got = 0;
    CloseHandle(file);
    text.resize(got);
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
        std::size_t last = end;
        if (last > start && text[last - 1] == '\r') --last;
        if (last > start) lines.push_back(text.substr(start, last - start));
    }
    return lines;
}

bool Win32RunLog::append(const std::string& line, const std::string&, bool) {
    if (path_.empty()) return false;
    const std::wstring folder = path_.substr(0, path_.find_last_of(L'\\'));
    CreateDirectoryW(folder.c_str(), nullptr);
    std::vector<std::string> kept = lines();
    kept.push_back(line);
    const std::size_t from = kept.size() > kRuns ? kept.size() - kRuns : 0;
    std::string text;
    for (std::size_t i = from; i < kept.size(); ++i) text += kept[i] + "\r\n";
    // Written whole beside the record, then moved over it.
    const std::wstring fresh = path_ + L".new";
    const HANDLE file = CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool whole =
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
        written == text.size() && FlushFileBuffers(file);
    CloseHandle(file);
    if (whole && MoveFileExW(fresh.c_str(), path_.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    DeleteFileW(fresh.c_str());
    return false;
}

}  // namespace smetko
