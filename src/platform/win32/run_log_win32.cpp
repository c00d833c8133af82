/*
 * Keeps a text record of runs, a line for each, in the one file named at construction. append()
 * reads the record back through lines(), adds the new line, drops the oldest ones past kRuns and
 * writes the result to a neighbour file, which then takes the record's name. The two are tied by
 * what lines() answers: an empty list lets append() begin a record, nullopt makes it give up.
 */
#include "platform/win32/run_log_win32.h"

#include "platform/win32/windows_api.h"

#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>

namespace smetko {
Win32RunLog::Win32RunLog(std::wstring path) : path_(std::move(path)) {}

std::wstring Win32RunLog::defaultPath() {
    PWSTR folder = nullptr;
    std::wstring path;
    if (SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &folder) == S_OK &&
        folder != nullptr) {
        path = std::wstring(folder) + L"\\Smetko\\runs.log";
    }
    // Frees the shell's string on success and failure alike; null is accepted.
    CoTaskMemFree(folder);
    return path;
}

std::optional<std::vector<std::string>> Win32RunLog::lines() {
    if (path_.empty()) return std::vector<std::string>();
    const HANDLE file =
        CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A record not there yet is an empty one, not a failure.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return std::vector<std::string>();
        return std::nullopt;
    }
    // Of a file larger than a record ever is, the newest part.
    LARGE_INTEGER size{};
    bool whole = GetFileSizeEx(file, &size) != 0;
    const bool tail = whole && static_cast<std::uint64_t>(size.QuadPart) > kMostRead;
    if (tail) {
        LARGE_INTEGER from{};
        // A file 100 bytes over kMostRead is read from byte 100, probably inside a line, so
        // linesOf is told by `tail`.
        from.QuadPart = size.QuadPart - static_cast<LONGLONG>(kMostRead);
        whole = SetFilePointerEx(file, from, nullptr, FILE_BEGIN) != 0;
    }
    std::string text(kMostRead, '\0');
    DWORD got = 0;
    whole = whole && ReadFile(file, text.data(), static_cast<DWORD>(kMostRead), &got, nullptr);
    CloseHandle(file);
    if (!whole) return std::nullopt;
    text.resize(got);
    return linesOf(text, tail);
}

bool Win32RunLog::append(const std::string& line, const std::string&, bool) {
    if (path_.empty()) return false;
    const std::wstring folder = path_.substr(0, path_.find_last_of(L'\\'));
    // Fails harmlessly when the folder exists, so the result is not looked at.
    CreateDirectoryW(folder.c_str(), nullptr);
    auto read = lines();
    if (!read) return false;  // the record there stays, rather than begin anew
    std::vector<std::string>& kept = *read;
    kept.push_back(line);
    // With kRuns + 1 lines `from` is 1 and the oldest line falls out.
    const std::size_t from = kept.size() > kRuns ? kept.size() - kRuns : 0;
    std::string text;
    for (std::size_t i = from; i < kept.size(); ++i) text += kept[i] + "\r\n";
    // Written whole beside the record, then moved over it.
    const std::wstring fresh = path_ + L".new";
    const HANDLE file = CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // Flushed before the move, so that the record's name never passes to contents still unwritten.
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
