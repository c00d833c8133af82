#include "platform/win32/file_system_win32.h"

#include "platform/win32/windows_api.h"

#include <knownfolders.h>
#include <shlobj.h>

#include <cstdint>
#include <cwchar>
#include <optional>
#include <vector>

#include "platform/tally_counter.h"
#include "platform/wildcard.h"
#include "platform/win32/utf.h"

namespace smetko {
namespace {

// The longest path the wide file API takes, in characters, its final NUL included.
constexpr std::size_t kLongestPath = 32767;

bool isSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

bool isDriveAbsolute(std::wstring_view path) {
    return path.size() >= 3 && iswalpha(path[0]) && path[1] == L':' && isSeparator(path[2]);
}

bool isUnc(std::wstring_view path) {
    return path.size() > 2 && isSeparator(path[0]) && isSeparator(path[1]) && path[2] != L'?' &&
           path[2] != L'.';
}

// The "\\?\" form of an absolute path, with backslashes only; "" for anything else.
std::wstring systemForm(std::wstring path) {
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    if (path.starts_with(L"\\\\?\\")) return path;
    if (isDriveAbsolute(path)) return L"\\\\?\\" + path;
    if (isUnc(path)) return L"\\\\?\\UNC\\" + path.substr(2);
    return {};
}

// A path into the device namespace rather than onto a drive: "\\.\..." and every "\\?\..." but
// "\\?\X:\..." and "\\?\UNC\...".
bool isDevicePath(std::wstring path) {
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    if (path.starts_with(L"\\\\.\\")) return true;
    if (!path.starts_with(L"\\\\?\\")) return false;
    const std::wstring rest = path.substr(4);
    return !isDriveAbsolute(rest) &&
           !(rest.size() >= 4 && _wcsnicmp(rest.c_str(), L"UNC\\", 4) == 0);
}

// The path as the user knows it, without "\\?\".
std::wstring userForm(const std::wstring& path) {
    if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + path.substr(8);
    if (path.starts_with(L"\\\\?\\")) return path.substr(4);
    return path;
}

bool isReparsePoint(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}
bool isRealFolder(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !isReparsePoint(attributes);
}

// What the listing says of an item.
struct Listed {
    DWORD attributes;
    std::uint64_t size;
};

std::uint64_t sizeOf(DWORD high, DWORD low) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

// Goes through the items of a folder; the callback gets the name and what the listing says.
template <typename Each>
bool forEachItem(const std::wstring& folder, Each each) {
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) return false;
    do {
        const std::wstring_view name = data.cFileName;
        if (name != L"." && name != L"..") {
            each(std::wstring(name),
                 Listed{data.dwFileAttributes, sizeOf(data.nFileSizeHigh, data.nFileSizeLow)});
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return true;
}

// What the system says of one item, as a listing would; nullopt when it is not there.
std::optional<Listed> lookAt(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    return Listed{data.dwFileAttributes, sizeOf(data.nFileSizeHigh, data.nFileSizeLow)};
}

// How a deletion goes and where its outcome is counted.
struct Deleting {
    bool force;
    TallyCounter count;

    Deleting inside() const { return {force, count.inside()}; }
    // An item the system would not delete: not counted when it vanished meanwhile.
    void refused(DWORD error) const {
        switch (error) {
            case ERROR_FILE_NOT_FOUND:
            case ERROR_PATH_NOT_FOUND:
                return;
            case ERROR_SHARING_VIOLATION:
            case ERROR_LOCK_VIOLATION:
            case ERROR_USER_MAPPED_FILE:
                count.left(&Tally::inUse);
                return;
            case ERROR_ACCESS_DENIED:
            case ERROR_WRITE_PROTECT:
                count.left(&Tally::denied);
                return;
            default:
                count.left(&Tally::failed);
        }
    }
};

bool samePath(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() &&
           CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Whether the open item is the one at the path, and not what a link there leads to. Wine gives
// no final path past 260 characters; the name on its volume then serves, with the volume.
bool leadsToItself(HANDLE item, const std::wstring& path) {
    // Most paths fit the first buffer; a longer one is asked for again at the size it needs.
    std::wstring reached(MAX_PATH + 8, L'\0');
    constexpr DWORD kFlags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    DWORD length =
        GetFinalPathNameByHandleW(item, reached.data(), static_cast<DWORD>(reached.size()), kFlags);
    if (length >= reached.size() && length < 32768) {
        reached.assign(length + 1, L'\0');
        length = GetFinalPathNameByHandleW(item, reached.data(), static_cast<DWORD>(reached.size()),
                                           kFlags);
    }
    if (length > 0 && length < reached.size()) {
        reached.resize(length);
        return samePath(userForm(reached), userForm(path));
    }
    const std::wstring listed = userForm(path);
    if (!isDriveAbsolute(listed)) return false;
    std::vector<unsigned char> buffer(sizeof(FILE_NAME_INFO) + 65536);
    auto* name = reinterpret_cast<FILE_NAME_INFO*>(buffer.data());
    BY_HANDLE_FILE_INFORMATION facts{};
    DWORD volume = 0;
    const std::wstring root = listed.substr(0, 3);
    if (!GetFileInformationByHandleEx(item, FileNameInfo, name,
                                      static_cast<DWORD>(buffer.size())) ||
        !GetFileInformationByHandle(item, &facts) ||
        !GetVolumeInformationW(root.c_str(), nullptr, 0, &volume, nullptr, nullptr, nullptr, 0)) {
        return false;
    }
    return facts.dwVolumeSerialNumber == volume &&
           samePath(std::wstring_view(name->FileName, name->FileNameLength / sizeof(wchar_t)),
                    std::wstring_view(listed).substr(2));
}

// Deletes the item at the path through a handle to the item itself (a link is opened as the
// link), and only when that handle leads to the very path that was listed. Under Wine a Unix
// link to a file shows as a plain file, and a link to a folder as a reparse point whose removal
// by path removes its empty target: both open as what they lead to, so they stay. 0, or why not
// (ERROR_FILE_NOT_FOUND when the path leads elsewhere: nothing of the listing's is there).
DWORD deleteItself(const std::wstring& path) {
    const HANDLE item =
        CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (item == INVALID_HANDLE_VALUE) return GetLastError();
    DWORD error = ERROR_FILE_NOT_FOUND;
    if (leadsToItself(item, path)) {
        FILE_DISPOSITION_INFO disposition{TRUE};
        error = SetFileInformationByHandle(item, FileDispositionInfo, &disposition,
                                           sizeof disposition) != 0
                    ? 0
                    : GetLastError();
    }
    CloseHandle(item);
    return error;
}

// One item that is not entered: a file, or a link of either kind (removed as itself).
bool removeLeaf(const std::wstring& path, const Listed& item, const Deleting& how) {
    const bool readOnly = (item.attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (readOnly && !how.force) {
        how.count.left(&Tally::readOnly);
        return false;
    }
    if (readOnly) SetFileAttributesW(path.c_str(), item.attributes & ~FILE_ATTRIBUTE_READONLY);
    const DWORD error = deleteItself(path);
    if (error != 0) {
        if (readOnly) SetFileAttributesW(path.c_str(), item.attributes);
        how.refused(error);
        return false;
    }
    how.count.removed(item.size);
    return true;
}

bool removeTree(const std::wstring& folder, const Listed& item, const Deleting& how);

bool removeItem(const std::wstring& path, const Listed& item, const Deleting& how) {
    return isRealFolder(item.attributes) ? removeTree(path, item, how)
                                         : removeLeaf(path, item, how);
}

// A real folder with all its content; true when it is gone.
bool removeTree(const std::wstring& folder, const Listed& item, const Deleting& how) {
    if ((item.attributes & FILE_ATTRIBUTE_READONLY) != 0 && !how.force) {
        how.count.left(&Tally::readOnly);
        return false;
    }
    // Looked at again just before it is entered: a folder turned into a link since it was
    // listed is never gone into.
    if (const DWORD now = GetFileAttributesW(folder.c_str());
        now == INVALID_FILE_ATTRIBUTES || !isRealFolder(now)) {
        return false;
    }
    bool allGone = true;
    const Deleting content = how.inside();
    const bool listed = forEachItem(folder, [&](const std::wstring& name, const Listed& inner) {
        allGone = removeItem(folder + L"\\" + name, inner, content) && allGone;
    });
    if (!listed) how.refused(GetLastError());
    return listed && allGone && removeLeaf(folder, item, how);
}

class Win32Folder final : public Folder {
  public:
    Win32Folder(std::string path, std::wstring systemPath)
        : path_(std::move(path)), systemPath_(std::move(systemPath)) {}

    const std::string& Path() const override { return path_; }

    void SubFolders(const std::function<void(Folder&)>& each) override {
        forEachItem(systemPath_, [&](const std::wstring& name, const Listed& item) {
            if (!isRealFolder(item.attributes)) return;
            const std::wstring childPath = systemPath_ + L"\\" + name;
            if (const DWORD now = GetFileAttributesW(childPath.c_str());
                now == INVALID_FILE_ATTRIBUTES || !isRealFolder(now)) {
                return;  // turned into a link since it was listed
            }
            Win32Folder child(path_ + "\\" + win32::utf8(name), childPath);
            each(child);
        });
    }

    void Files(const std::function<void(const std::string&)>& each) override {
        forEachItem(systemPath_, [&](const std::wstring& name, const Listed& item) {
            if (!isRealFolder(item.attributes)) each(path_ + "\\" + win32::utf8(name));
        });
    }

  private:
    std::string path_;
    std::wstring systemPath_;
};

std::wstring trimmedSeparators(std::wstring path) {
    while (path.size() > 3 && isSeparator(path.back())) path.pop_back();
    return path;
}

// The final path of an existing folder, links and junctions resolved, in user form.
std::wstring finalPath(const std::wstring& systemPath) {
    const HANDLE handle =
        CreateFileW(systemPath.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    std::wstring result(32768, L'\0');
    const DWORD length =
        GetFinalPathNameByHandleW(handle, result.data(), static_cast<DWORD>(result.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(handle);
    if (length == 0 || length >= result.size()) return {};
    result.resize(length);
    return trimmedSeparators(userForm(result));
}

bool sameOrInside(const std::wstring& inner, const std::wstring& outer) {
    if (inner.size() < outer.size()) return false;
    const auto length = static_cast<int>(outer.size());
    if (CompareStringOrdinal(inner.c_str(), length, outer.c_str(), length, TRUE) != CSTR_EQUAL)
        return false;
    return inner.size() == outer.size() || isSeparator(inner[outer.size()]) ||
           isSeparator(outer.back());
}

// "." and ".." taken out of a drive or UNC path, as the system reads them ("\\?\" paths keep
// them: there they are names).
std::wstring normalised(const std::wstring& path) {
    if (!isDriveAbsolute(path) && !isUnc(path)) return path;
    const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0) return path;
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length) return path;
    full.resize(written);
    return full;
}

// The final path of a known folder of the system, or "" when it has none.
std::wstring knownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::wstring result;
    if (SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path) == S_OK && path != nullptr)
        result = finalPath(systemForm(path));
    CoTaskMemFree(path);
    return result;
}

// The user's profile, and under Wine the Unix home folder that the profile's Documents,
// Desktop and the like lead to, as the drives reach it.
std::vector<std::wstring> homeFolders() {
    std::vector<std::wstring> homes;
    wchar_t value[MAX_PATH];
    DWORD length = GetEnvironmentVariableW(L"USERPROFILE", value, MAX_PATH);
    if (length > 0 && length < MAX_PATH) homes.push_back(finalPath(systemForm(value)));
    // Wine names the Unix home as "\??\Z:\home\user" (or "\??\unix\..." when no drive
    // reaches it, and then no folder a drive reaches can be it).
    length = GetEnvironmentVariableW(L"WINEHOMEDIR", value, MAX_PATH);
    if (length > 4 && length < MAX_PATH) {
        const std::wstring home(value + 4, length - 4);
        if (isDriveAbsolute(home)) homes.push_back(finalPath(systemForm(home)));
    }
    std::erase(homes, std::wstring());
    return homes;
}

// The Windows folder, the program folders and the folder of all programs' data, with all they
// hold; the folder of all user profiles; and every folder holding one of them. The system's own
// temporary folder inside the Windows folder, when the system names it.
bool isProtected(const std::wstring& folder, FolderOrigin origin) {
    const std::wstring windows = knownFolder(FOLDERID_Windows);
    if (origin == FolderOrigin::System && !windows.empty() &&
        sameOrInside(folder, windows + L"\\Temp")) {
        return false;
    }
    for (const KNOWNFOLDERID& id : {FOLDERID_Windows, FOLDERID_ProgramFiles,
                                    FOLDERID_ProgramFilesX86, FOLDERID_ProgramData}) {
        const std::wstring system = knownFolder(id);
        if (!system.empty() && (sameOrInside(folder, system) || sameOrInside(system, folder)))
            return true;
    }
    const std::wstring profiles = knownFolder(FOLDERID_UserProfiles);
    return !profiles.empty() && sameOrInside(profiles, folder);
}

bool isRoot(const std::wstring& path) {
    if (isDriveAbsolute(path)) return path.size() == 3;
    if (isUnc(path)) {  // \\server\share
        const std::size_t server = path.find(L'\\', 2);
        return server == std::wstring::npos || path.find(L'\\', server + 1) == std::wstring::npos;
    }
    return true;
}

}  // namespace

std::optional<std::string> Win32FileSystem::GetSpecialFolder(int which) {
    if (which != TemporaryFolder) return std::nullopt;
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH) return std::nullopt;
    return win32::utf8(trimmedSeparators(std::wstring(buffer, length)));
}

std::unique_ptr<Folder> Win32FileSystem::GetFolder(const std::string& path) {
    const std::wstring clean = trimmedSeparators(win32::wide(path));
    const std::wstring systemPath = systemForm(clean);
    if (systemPath.empty()) return nullptr;
    const DWORD attributes = GetFileAttributesW(systemPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return nullptr;
    return std::make_unique<Win32Folder>(win32::utf8(clean), systemPath);
}

bool Win32FileSystem::DeleteFolder(const std::string& path, bool force, Naming naming) {
    return deleteMatching(path, force, naming, true);
}

bool Win32FileSystem::DeleteFile(const std::string& path, bool force, Naming naming) {
    return deleteMatching(path, force, naming, false);
}

bool Win32FileSystem::deleteMatching(const std::string& path, bool force, Naming naming,
                                     bool folders) {
    const std::wstring full = systemForm(win32::wide(path));
    const std::size_t cut = full.find_last_of(L'\\');
    if (full.empty() || cut == std::wstring::npos || cut + 1 >= full.size()) return false;
    const std::wstring folder = full.substr(0, cut);
    const std::wstring name = full.substr(cut + 1);
    // A real folder matches DeleteFolder; everything else, links to folders included, DeleteFile.
    const auto wanted = [folders](DWORD attributes) { return isRealFolder(attributes) == folders; };

    const Deleting how{force, {&tally_, true, leftInside_}};
    if (naming == Naming::Literal || !hasWildcards(win32::utf8(name))) {
        const auto item = lookAt(full);
        if (!item || !wanted(item->attributes)) return false;
        return removeItem(full, *item, how);
    }
    const std::string pattern = win32::utf8(name);
    bool any = false, allGone = true;
    forEachItem(folder, [&](const std::wstring& itemName, const Listed& item) {
        if (!wanted(item.attributes) || !matchesWildcards(pattern, win32::utf8(itemName), true))
            return;
        any = true;
        allGone = removeItem(folder + L"\\" + itemName, item, how) && allGone;
    });
    return any && allGone;
}

FolderCheck Win32FileSystem::checkFolderToEmpty(std::string_view text, FolderOrigin origin) {
    if (text.empty()) return {.refusal = FolderRefusal::Empty};
    const std::wstring wide = win32::wide(text);
    // A text the system would cut short must not lead to the shorter folder.
    if (wide.size() >= kLongestPath) return {.refusal = FolderRefusal::TooLong};
    if (isDevicePath(wide)) return {.refusal = FolderRefusal::System};
    const std::wstring systemPath = systemForm(normalised(wide));
    if (systemPath.empty()) return {.refusal = FolderRefusal::Relative};
    const DWORD attributes = GetFileAttributesW(systemPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return {.refusal = FolderRefusal::Missing};
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return {.refusal = FolderRefusal::NotAFolder};
    const std::wstring folder = finalPath(systemPath);
    if (folder.empty()) return {.refusal = FolderRefusal::Missing};
    // Under Wine a folder that no drive reaches has a final path of the Unix namespace alone.
    if (!isDriveAbsolute(folder) && !isUnc(folder)) return {.refusal = FolderRefusal::Unreachable};
    if (isRoot(folder)) return {.refusal = FolderRefusal::Root};
    for (const std::wstring& home : homeFolders()) {
        if (sameOrInside(home, folder)) return {.refusal = FolderRefusal::Home};
    }
    if (isProtected(folder, origin)) return {.refusal = FolderRefusal::Protected};
    return {.path = win32::utf8(folder) + "\\"};
}

}  // namespace smetko
