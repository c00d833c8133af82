#include "platform/win32/file_system_win32.h"

#include "platform/win32/windows_api.h"

#include <knownfolders.h>
#include <shlobj.h>
#include <winternl.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <optional>
#include <utility>
#include <vector>

#include "platform/tally_counter.h"
#include "platform/unix_folders.h"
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

std::wstring trimmedSeparators(std::wstring path) {
    while (path.size() > 3 && isSeparator(path.back())) path.pop_back();
    return path;
}

bool isReparsePoint(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}
bool isRealFolder(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !isReparsePoint(attributes);
}

bool samePath(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() &&
           CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

bool sameOrInside(const std::wstring& inner, const std::wstring& outer) {
    if (inner.size() < outer.size()) return false;
    const auto length = static_cast<int>(outer.size());
    if (CompareStringOrdinal(inner.c_str(), length, outer.c_str(), length, TRUE) != CSTR_EQUAL)
        return false;
    return inner.size() == outer.size() || isSeparator(inner[outer.size()]) ||
           isSeparator(outer.back());
}

// A handle, closed with its owner.
class Handle {
  public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    ~Handle() { reset(); }
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
        }
        return *this;
    }
    HANDLE get() const { return handle_; }
    HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
    explicit operator bool() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    void reset() {
        if (*this) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

  private:
    HANDLE handle_;
};

// The final path of an open item in user form, without a final separator; "" when the system
// gives none (Wine gives none past 260 characters).
std::wstring finalPathOf(HANDLE item) {
    // Most paths fit the first buffer; a longer one is asked for again at the size it needs.
    std::wstring reached(MAX_PATH + 8, L'\0');
    constexpr DWORD kFlags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    DWORD length =
        GetFinalPathNameByHandleW(item, reached.data(), static_cast<DWORD>(reached.size()), kFlags);
    if (length >= reached.size() && length < kLongestPath) {
        reached.assign(length + 1, L'\0');
        length = GetFinalPathNameByHandleW(item, reached.data(), static_cast<DWORD>(reached.size()),
                                           kFlags);
    }
    if (length == 0 || length >= reached.size()) return {};
    reached.resize(length);
    return trimmedSeparators(userForm(reached));
}

// Whether the open item is the one at the path (user form), and not what a link there leads to.
// Without a final path from the system, the name on its volume serves, with the volume.
bool leadsTo(HANDLE item, const std::wstring& path) {
    const std::wstring reached = finalPathOf(item);
    if (!reached.empty()) return samePath(reached, path);
    if (!isDriveAbsolute(path)) return false;
    std::vector<unsigned char> buffer(sizeof(FILE_NAME_INFO) + 65536);
    auto* name = reinterpret_cast<FILE_NAME_INFO*>(buffer.data());
    BY_HANDLE_FILE_INFORMATION facts{};
    DWORD volume = 0;
    const std::wstring root = path.substr(0, 3);
    if (!GetFileInformationByHandleEx(item, FileNameInfo, name,
                                      static_cast<DWORD>(buffer.size())) ||
        !GetFileInformationByHandle(item, &facts) ||
        !GetVolumeInformationW(root.c_str(), nullptr, 0, &volume, nullptr, nullptr, nullptr, 0)) {
        return false;
    }
    return facts.dwVolumeSerialNumber == volume &&
           samePath(std::wstring_view(name->FileName, name->FileNameLength / sizeof(wchar_t)),
                    std::wstring_view(path).substr(2));
}

// A folder a walk works in: open, with the path (user form) every item opened through it must
// lead to.
struct OpenDir {
    HANDLE handle;
    std::wstring path;
};

// What the listing says of an item.
struct Listed {
    std::wstring name;
    DWORD attributes = 0;
    std::uint64_t size = 0;
    std::int64_t newestChange = 0;  // seconds since the epoch: creation, writing or change
};

// A FILETIME's count (100 ns since 1601) as seconds since the epoch.
std::int64_t epochSeconds(std::int64_t fileTime) {
    return (fileTime - 116444736000000000LL) / 10000000LL;
}

// Goes through the entries of an open folder but "." and "..", from its handle; false when it
// could not be listed (GetLastError says why).
template <typename Each>
bool forEachEntry(HANDLE folder, Each each) {
    std::vector<unsigned char> buffer(16 * 1024);
    FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
    Listed item;
    while (GetFileInformationByHandleEx(folder, kind, buffer.data(),
                                        static_cast<DWORD>(buffer.size()))) {
        kind = FileIdBothDirectoryInfo;
        for (std::size_t at = 0;;) {
            const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data() + at);
            item.name.assign(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            if (item.name != L"." && item.name != L"..") {
                item.attributes = entry->FileAttributes;
                item.size = static_cast<std::uint64_t>(entry->EndOfFile.QuadPart);
                item.newestChange = epochSeconds(
                    std::max({entry->CreationTime.QuadPart, entry->LastWriteTime.QuadPart,
                              entry->ChangeTime.QuadPart}));
                each(item);
            }
            if (entry->NextEntryOffset == 0) break;
            at += entry->NextEntryOffset;
        }
    }
    return GetLastError() == ERROR_NO_MORE_FILES;
}

// The named item of an open folder, opened relative to the folder's handle without following a
// reparse point, and only when it leads to the very item of that name: Wine's Unix links open as
// what they lead to, which never passes. Invalid, with the Windows error, otherwise
// (ERROR_FILE_NOT_FOUND when the name leads elsewhere: nothing of the listing's is there).
Handle openChild(const OpenDir& folder, const std::wstring& name, ACCESS_MASK access, ULONG options,
                 DWORD& error) {
    UNICODE_STRING text{};
    text.Buffer = const_cast<PWSTR>(name.c_str());
    text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    text.MaximumLength = text.Length;
    OBJECT_ATTRIBUTES object{};
    InitializeObjectAttributes(&object, &text, OBJ_CASE_INSENSITIVE, folder.handle, nullptr);
    IO_STATUS_BLOCK status{};
    HANDLE opened = nullptr;
    const NTSTATUS result =
        NtCreateFile(&opened, access | SYNCHRONIZE | FILE_READ_ATTRIBUTES, &object, &status,
                     nullptr, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN,
                     options | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT |
                         FILE_OPEN_FOR_BACKUP_INTENT,
                     nullptr, 0);
    if (result != 0) {
        error = RtlNtStatusToDosError(result);
        return Handle();
    }
    Handle item(opened);
    if (!leadsTo(item.get(), folder.path + L"\\" + name)) {
        error = ERROR_FILE_NOT_FOUND;
        return Handle();
    }
    error = 0;
    return item;
}

// How a walk goes: deleting or counting, with force or without, and where outcomes count.
struct Deleting {
    bool force;
    Action action;
    TallyCounter count;
    const std::atomic<bool>* stop = nullptr;  // raised: nothing more is done
    std::optional<std::int64_t> keepSince;    // the age rule: what changed since stays

    Deleting inside() const { return {force, action, count.inside(), stop, keepSince}; }
    bool stopped() const { return stop != nullptr && stop->load(std::memory_order_relaxed); }
    // An item the system would not delete: not counted when it vanished meanwhile.
    void refused(DWORD error) const {
        switch (error) {
            case 0:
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

// Wine deletes a file by the path it was opened by, when its last handle closes: a folder on that
// path swapped for a link meanwhile would turn the deletion elsewhere. Under Wine each deletion
// is therefore taken back unless, once it is set, the folder's path still leads to the folder
// held open. (Windows deletes the file the handle is open on, whatever its path says.)
bool underWine() {
    static const bool wine =
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

bool stillAtItsPath(const OpenDir& folder) {
    BY_HANDLE_FILE_INFORMATION held{}, reached{};
    const Handle byPath(
        CreateFileW((L"\\\\?\\" + folder.path).c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    return byPath && GetFileInformationByHandle(folder.handle, &held) &&
           GetFileInformationByHandle(byPath.get(), &reached) &&
           (reached.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
           held.dwVolumeSerialNumber == reached.dwVolumeSerialNumber &&
           held.nFileIndexHigh == reached.nFileIndexHigh &&
           held.nFileIndexLow == reached.nFileIndexLow;
}

// Deletes an open item (a folder once it is empty), read-only ones cleared first when that is
// the item's only obstacle; counts the outcome. When measuring, what was opened with the right
// to delete it counts as deleted.
bool deleteOpened(HANDLE item, const OpenDir& folder, const Listed& listed, std::uint64_t size,
                  const Deleting& how) {
    if (how.action == Action::Measure) {
        how.count.removed(size);
        return true;
    }
    const bool readOnly = (listed.attributes & FILE_ATTRIBUTE_READONLY) != 0;
    FILE_BASIC_INFO basic{};
    if (readOnly) {
        basic.FileAttributes =
            (listed.attributes & ~FILE_ATTRIBUTE_READONLY) | FILE_ATTRIBUTE_NORMAL;
        SetFileInformationByHandle(item, FileBasicInfo, &basic, sizeof basic);
    }
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (SetFileInformationByHandle(item, FileDispositionInfo, &disposition, sizeof disposition)) {
        if (!underWine() || stillAtItsPath(folder)) {
            how.count.removed(size);
            return true;
        }
        disposition = FILE_DISPOSITION_INFO{FALSE};
        SetFileInformationByHandle(item, FileDispositionInfo, &disposition, sizeof disposition);
        SetLastError(ERROR_FILE_NOT_FOUND);  // what was listed is no longer where it was
    }
    const DWORD error = GetLastError();
    if (readOnly) {
        basic.FileAttributes = listed.attributes;
        SetFileInformationByHandle(item, FileBasicInfo, &basic, sizeof basic);
    }
    how.refused(error);
    return false;
}

constexpr ACCESS_MASK kToDelete = DELETE | FILE_WRITE_ATTRIBUTES;

// One item that is not entered: a file, or a link of either kind (removed as itself).
bool removeLeaf(const OpenDir& folder, const Listed& item, const Deleting& how) {
    if (how.keepSince && item.newestChange >= *how.keepSince) {
        how.count.left(&Tally::young);
        return false;
    }
    if ((item.attributes & FILE_ATTRIBUTE_READONLY) != 0 && !how.force) {
        how.count.left(&Tally::readOnly);
        return false;
    }
    DWORD error = 0;
    const Handle opened = openChild(folder, item.name, kToDelete, 0, error);
    if (!opened) {
        how.refused(error);
        return false;
    }
    return deleteOpened(opened.get(), folder, item, item.size, how);
}

bool removeItem(const OpenDir& folder, const Listed& item, const Deleting& how);

// A real folder with all its content, opened once and gone through by its handle; true when it
// is gone (would go).
bool removeTree(const OpenDir& parent, const Listed& item, const Deleting& how) {
    if ((item.attributes & FILE_ATTRIBUTE_READONLY) != 0 && !how.force) {
        how.count.left(&Tally::readOnly);
        return false;
    }
    DWORD error = 0;
    const Handle opened =
        openChild(parent, item.name, kToDelete | FILE_LIST_DIRECTORY, FILE_DIRECTORY_FILE, error);
    BY_HANDLE_FILE_INFORMATION facts{};
    // A folder turned into a link or a file since it was listed is never gone into.
    if (!opened) {
        if (error != ERROR_DIRECTORY) how.refused(error);
        return false;
    }
    if (!GetFileInformationByHandle(opened.get(), &facts) || !isRealFolder(facts.dwFileAttributes))
        return false;
    const OpenDir self{opened.get(), parent.path + L"\\" + item.name};
    const Deleting content = how.inside();
    bool allGone = true;
    if (!forEachEntry(opened.get(), [&](const Listed& inner) {
            allGone = removeItem(self, inner, content) && allGone;
        })) {
        how.refused(GetLastError());
        return false;
    }
    // The age rule keeps a folder by its own times as listed, before its content went: emptied
    // of what is old, it stays and counts once, whatever stayed in it.
    if (how.keepSince && item.newestChange >= *how.keepSince) {
        how.count.left(&Tally::young);
        return false;
    }
    return allGone && deleteOpened(opened.get(), parent, item, 0, how);
}

bool removeItem(const OpenDir& folder, const Listed& item, const Deleting& how) {
    if (how.stopped()) return false;
    return isRealFolder(item.attributes) ? removeTree(folder, item, how)
                                         : removeLeaf(folder, item, how);
}

// What the system says of the named item of an open folder, as a listing would; nullopt when it
// is not there.
std::optional<Listed> lookAt(const OpenDir& folder, const std::wstring& name) {
    DWORD error = 0;
    const Handle item = openChild(folder, name, 0, 0, error);
    FILE_BASIC_INFO basic{};
    FILE_STANDARD_INFO standard{};
    if (!item || !GetFileInformationByHandleEx(item.get(), FileBasicInfo, &basic, sizeof basic) ||
        !GetFileInformationByHandleEx(item.get(), FileStandardInfo, &standard, sizeof standard)) {
        return std::nullopt;
    }
    return Listed{name, basic.FileAttributes,
                  static_cast<std::uint64_t>(standard.EndOfFile.QuadPart),
                  epochSeconds(std::max({basic.CreationTime.QuadPart, basic.LastWriteTime.QuadPart,
                                         basic.ChangeTime.QuadPart}))};
}

// An open folder of a path, for listing and for opening what is in it.
Handle openFolderAt(const std::wstring& systemPath) {
    return Handle(CreateFileW(systemPath.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// The final path of an existing folder, links and junctions resolved, in user form.
std::wstring finalPath(const std::wstring& systemPath) {
    const Handle folder = openFolderAt(systemPath);
    return folder ? finalPathOf(folder.get()) : std::wstring();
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
// The profiles of the system's users: every folder in the folder of all profiles (the shared
// "Public" among them) and every profile the system lists elsewhere.
std::vector<std::wstring> profileFolders() {
    std::vector<std::wstring> profiles;
    if (const std::wstring all = knownFolder(FOLDERID_UserProfiles); !all.empty()) {
        if (const Handle folder = openFolderAt(systemForm(all))) {
            forEachEntry(folder.get(), [&](const Listed& item) {
                if (isRealFolder(item.attributes)) profiles.push_back(all + L"\\" + item.name);
            });
        }
    }
    profiles.push_back(knownFolder(FOLDERID_Public));
    HKEY list = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                      L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList", 0, KEY_READ,
                      &list) == ERROR_SUCCESS) {
        wchar_t name[256];
        for (DWORD index = 0;; ++index) {
            DWORD length = 256;
            if (RegEnumKeyExW(list, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                break;
            wchar_t path[MAX_PATH];
            DWORD size = sizeof path;
            if (RegGetValueW(list, name, L"ProfileImagePath", RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ,
                             nullptr, path, &size) == ERROR_SUCCESS)
                profiles.push_back(finalPath(systemForm(path)));
        }
        RegCloseKey(list);
    }
    std::erase(profiles, std::wstring());
    return profiles;
}

bool onLinuxUnderWine() {
    using HostVersion = void(CDECL*)(const char** system, const char** release);
    const auto hostVersion = reinterpret_cast<HostVersion>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_host_version")));
    const char* system = nullptr;
    const char* release = nullptr;
    if (hostVersion != nullptr) hostVersion(&system, &release);
    return system != nullptr && std::string_view(system) == "Linux";
}

#if defined(__x86_64__)
// A call of the Linux kernel, which a program under Wine on Linux reaches directly.
// (Windows' long has 32 bits: the kernel's arguments are 64.)
std::int64_t linuxCall(std::int64_t number, std::int64_t first, std::int64_t second,
                       std::int64_t third) {
    std::int64_t result = 0;
    asm volatile("syscall"
                 : "=a"(result)
                 : "a"(number), "D"(first), "S"(second), "d"(third)
                 : "rcx", "r11", "memory");
    return result;
}
#endif

// What a Unix path leads to, as the kernel resolves it (through Wine's dosdevices links and any
// other): the folder opened by path only (O_PATH), and the link /proc/self/fd gives for it. Only
// under Wine on Linux; "" elsewhere, or when it cannot be told.
std::string resolvedUnixPath(const std::string& path) {
#if defined(__x86_64__)
    static const bool linux = onLinuxUnderWine();
    if (!linux || path.empty()) return {};
    constexpr std::int64_t kOpen = 2, kClose = 3, kReadLink = 89;
    constexpr std::int64_t kPathOnly = 010000000, kDirectory = 0200000, kCloseOnExec = 02000000;
    const std::int64_t fd = linuxCall(kOpen, reinterpret_cast<std::intptr_t>(path.c_str()),
                                      kPathOnly | kDirectory | kCloseOnExec, 0);
    if (fd < 0) return {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    char buffer[4096];
    const std::int64_t length = linuxCall(kReadLink, reinterpret_cast<std::intptr_t>(link.c_str()),
                                          reinterpret_cast<std::intptr_t>(buffer), sizeof buffer);
    linuxCall(kClose, fd, 0, 0);
    if (length <= 0 || length >= static_cast<std::int64_t>(sizeof buffer)) return {};
    return std::string(buffer, static_cast<std::size_t>(length));
#else
    static_cast<void>(path);
    return {};
#endif
}

// Under Wine on Linux, the Unix folder a folder of the drives is; "" elsewhere.
std::string unixPathOf(const std::wstring& folder) {
    using Translate = char*(CDECL*)(LPCWSTR);
    const auto translate = reinterpret_cast<Translate>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (translate == nullptr) return {};
    char* unixPath = translate(folder.c_str());
    if (unixPath == nullptr) return {};
    // As Wine gives it, through its dosdevices links: what it leads to.
    std::string path = resolvedUnixPath(unixPath);
    HeapFree(GetProcessHeap(), 0, unixPath);
    return path;
}

// Under Wine, what a Unix file holds (its first MiB), reached whether a drive maps it or not;
// "" where it is not there.
std::string unixFileText(const char* unixPath) {
    using Translate = WCHAR*(CDECL*)(const char*);
    const auto translate = reinterpret_cast<Translate>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    WCHAR* dosPath = translate != nullptr ? translate(unixPath) : nullptr;
    if (dosPath == nullptr) return {};
    const Handle file(CreateFileW(dosPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    HeapFree(GetProcessHeap(), 0, dosPath);
    std::string text(std::size_t{1} << 20, '\0');
    DWORD got = 0;
    if (!file || !ReadFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &got, nullptr))
        return {};
    text.resize(got);
    return text;
}

// Under Wine, a folder outside the prefix's own drive C: is a folder of the Unix tree, and the
// Linux program's rules for it hold too. Nothing of its owner is known here: /var/tmp and
// /var/cache are refused as another user's would be, and so are /mnt and /media with all in them.
FolderRefusal unixRefusal(const std::wstring& folder) {
    const std::string path = unixPathOf(folder);
    if (path.empty()) return FolderRefusal::None;
    const std::string prefix = unixPathOf(L"C:\\");
    if (!prefix.empty() && unix_folders::within(path, prefix)) return FolderRefusal::None;
    if (path == "/") return FolderRefusal::Root;
    if (unix_folders::isProtected(path, FolderOrigin::User, false)) return FolderRefusal::Protected;
    if (unix_folders::isDisksFolder(path) || unix_folders::within(path, "/mnt") ||
        unix_folders::within(path, "/media"))
        return FolderRefusal::Disks;
    for (const std::string& home : unix_folders::peoplesHomes(unixFileText("/etc/passwd"))) {
        if (unix_folders::within(home, path)) return FolderRefusal::UsersHome;
    }
    return FolderRefusal::None;
}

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

class Win32Folder;

}  // namespace

// The item a folder's collections handed out last, where it lies and what the listing said of
// it: deleting it right after goes through the folder's handle, never through its path again.
struct Win32FileSystem::ListedItem {
    std::string path;  // "" when none
    const OpenDir* folder = nullptr;
    Listed item;
    Win32Folder* holder = nullptr;  // hears whether it went
    bool contentGone = true;        // a folder handed out for its deletion: all in it went
};

namespace {

// A folder as the sweep goes through it: open, and gone through by its handle.
class Win32Folder final : public Folder {
  public:
    Win32Folder(std::string path, Handle handle, std::wstring finalPath,
                Win32FileSystem::ListedItem& listed, Win32Folder* parent = nullptr)
        : path_(std::move(path)),
          handle_(std::move(handle)),
          self_{handle_.get(), std::move(finalPath)},
          listed_(listed),
          parent_(parent) {}

    const std::string& Path() const override { return path_; }

    void outcome(bool gone) { contentGone_ = contentGone_ && gone; }

    void SubFolders(const std::function<void(Folder&)>& each) override {
        const bool listed = forEachEntry(handle_.get(), [&](const Listed& item) {
            if (!isRealFolder(item.attributes)) return;
            DWORD error = 0;
            Handle child = openChild(self_, item.name, FILE_LIST_DIRECTORY | kToDelete,
                                     FILE_DIRECTORY_FILE, error);
            BY_HANDLE_FILE_INFORMATION facts{};
            if (!child || !GetFileInformationByHandle(child.get(), &facts) ||
                !isRealFolder(facts.dwFileAttributes)) {
                // Turned into a link since it was listed, or not to be opened: it stays.
                contentGone_ = contentGone_ && error == ERROR_FILE_NOT_FOUND && !child;
                return;
            }
            Win32Folder folder(path_ + "\\" + win32::utf8(item.name), std::move(child),
                               self_.path + L"\\" + item.name, listed_, this);
            each(folder);
        });
        contentGone_ = contentGone_ && listed;
        noteSelf();
    }

    void Files(const std::function<void(const std::string&)>& each) override {
        contentGone_ = forEachEntry(handle_.get(),
                                    [&](const Listed& item) {
                                        if (isRealFolder(item.attributes)) return;
                                        listed_.path = path_ + "\\" + win32::utf8(item.name);
                                        listed_.folder = &self_;
                                        listed_.item = item;
                                        listed_.holder = this;
                                        each(listed_.path);
                                    }) &&
                       contentGone_;
        noteSelf();
    }

  private:
    // Gone through: the folder itself may be deleted next, as an item of its parent.
    void noteSelf() {
        listed_.path.clear();
        if (parent_ == nullptr) return;
        listed_.path = path_;
        listed_.folder = &parent_->self_;
        listed_.item = {self_.path.substr(self_.path.find_last_of(L'\\') + 1),
                        FILE_ATTRIBUTE_DIRECTORY, 0};
        listed_.holder = parent_;
        listed_.contentGone = contentGone_;
    }

    std::string path_;
    Handle handle_;
    OpenDir self_;
    Win32FileSystem::ListedItem& listed_;
    Win32Folder* parent_;
    bool contentGone_ = true;
};

}  // namespace

Win32FileSystem::Win32FileSystem() : listed_(std::make_unique<ListedItem>()) {}
Win32FileSystem::~Win32FileSystem() {
    forgetChecked();
}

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
    Handle folder(checked_ && samePath(clean, checkedPath_)
                      ? ReOpenFile(checked_, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   FILE_FLAG_BACKUP_SEMANTICS)
                      : openFolderAt(systemPath).release());
    BY_HANDLE_FILE_INFORMATION facts{};
    if (!folder || !GetFileInformationByHandle(folder.get(), &facts) ||
        (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return nullptr;
    }
    std::wstring reached = finalPathOf(folder.get());
    if (reached.empty()) reached = userForm(systemPath);
    return std::make_unique<Win32Folder>(win32::utf8(clean), std::move(folder), std::move(reached),
                                         *listed_);
}

bool Win32FileSystem::DeleteFolder(const std::string& path, bool force, Naming naming) {
    return deleteMatching(path, force, naming, true);
}

bool Win32FileSystem::DeleteFile(const std::string& path, bool force, Naming naming) {
    return deleteMatching(path, force, naming, false);
}

bool Win32FileSystem::deleteMatching(const std::string& path, bool force, Naming naming,
                                     bool folders) {
    const Deleting how{force, action_, {&tally_, true, leftInside_}, stop_, keepSince_};
    // A real folder matches DeleteFolder; everything else, links to folders included, DeleteFile.
    const auto wanted = [folders](DWORD attributes) { return isRealFolder(attributes) == folders; };
    // An item its folder's listing just handed out: through that folder's handle.
    ListedItem& listed = *listed_;
    if (!listed.path.empty() && listed.path == path && listed.folder != nullptr) {
        if (!wanted(listed.item.attributes)) return false;
        bool gone = false;
        if (folders && action_ == Action::Measure) {
            // Its content was counted as the sweep went through it.
            DWORD error = 0;
            const Handle opened =
                openChild(*listed.folder, listed.item.name, kToDelete, FILE_DIRECTORY_FILE, error);
            if (!opened) {
                how.refused(error);
            } else if ((listed.item.attributes & FILE_ATTRIBUTE_READONLY) != 0 && !force) {
                how.count.left(&Tally::readOnly);
            } else {
                gone = listed.contentGone &&
                       deleteOpened(opened.get(), *listed.folder, listed.item, 0, how);
            }
        } else {
            gone = removeItem(*listed.folder, listed.item, how);
        }
        if (listed.holder != nullptr) listed.holder->outcome(gone);
        return gone;
    }
    const std::wstring full = win32::wide(path);
    const std::size_t cut = full.find_last_of(L"\\/");
    if (cut == std::wstring::npos || cut + 1 >= full.size()) return false;
    const std::wstring name = full.substr(cut + 1);
    std::wstring folderPath = full.substr(0, cut);
    if (folderPath.size() == 2 && folderPath[1] == L':') folderPath += L'\\';
    Handle owned;
    HANDLE handle = nullptr;
    std::wstring reached;
    if (checked_ && samePath(trimmedSeparators(folderPath), checkedPath_)) {
        handle = checked_;
        reached = checkedPath_;
    } else {
        const std::wstring systemPath = systemForm(folderPath);
        if (systemPath.empty()) return false;
        owned = openFolderAt(systemPath);
        if (!owned) return false;
        handle = owned.get();
        reached = finalPathOf(handle);
        if (reached.empty()) reached = trimmedSeparators(userForm(systemPath));
    }
    const OpenDir folder{handle, reached};
    if (naming == Naming::Literal || !hasWildcards(win32::utf8(name))) {
        const auto item = lookAt(folder, name);
        if (!item || !wanted(item->attributes)) return false;
        return removeItem(folder, *item, how);
    }
    const std::string pattern = win32::utf8(name);
    bool any = false, allGone = true;
    forEachEntry(handle, [&](const Listed& item) {
        if (!wanted(item.attributes) || !matchesWildcards(pattern, win32::utf8(item.name), true))
            return;
        any = true;
        allGone = removeItem(folder, item, how) && allGone;
    });
    return any && allGone;
}

FolderCheck Win32FileSystem::checkFolderToEmpty(std::string_view text, FolderOrigin origin) {
    forgetChecked();
    if (text.empty()) return {.refusal = FolderRefusal::Empty};
    const std::wstring wide = win32::wide(text);
    // A text the system would cut short must not lead to the shorter folder.
    if (wide.size() >= kLongestPath) return {.refusal = FolderRefusal::TooLong};
    if (isDevicePath(wide)) return {.refusal = FolderRefusal::System};
    const std::wstring systemPath = systemForm(normalised(wide));
    if (systemPath.empty()) return {.refusal = FolderRefusal::Relative};
    Handle opened = openFolderAt(systemPath);
    BY_HANDLE_FILE_INFORMATION facts{};
    if (!opened || !GetFileInformationByHandle(opened.get(), &facts))
        return {.refusal = FolderRefusal::Missing};
    if ((facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return {.refusal = FolderRefusal::NotAFolder};
    const std::wstring folder = finalPathOf(opened.get());
    if (folder.empty()) return {.refusal = FolderRefusal::Missing};
    // Under Wine a folder that no drive reaches has a final path of the Unix namespace alone.
    if (!isDriveAbsolute(folder) && !isUnc(folder)) return {.refusal = FolderRefusal::Unreachable};
    if (isRoot(folder)) return {.refusal = FolderRefusal::Root};
    for (const std::wstring& home : homeFolders()) {
        if (sameOrInside(home, folder)) return {.refusal = FolderRefusal::Home};
    }
    if (isProtected(folder, origin)) return {.refusal = FolderRefusal::Protected};
    for (const std::wstring& profile : profileFolders()) {
        if (sameOrInside(profile, folder)) return {.refusal = FolderRefusal::UsersHome};
    }
    // A system folder that leads out of the prefix is checked as a chosen one is.
    if (const FolderRefusal unix = unixRefusal(folder); unix != FolderRefusal::None)
        return {.refusal = unix};
    // Kept open: the steps empty this very folder through it.
    checked_ = opened.release();
    checkedPath_ = folder;
    return {.path = win32::utf8(folder) + "\\"};
}

void Win32FileSystem::forgetChecked() {
    if (checked_ != nullptr) CloseHandle(checked_);
    checked_ = nullptr;
    checkedPath_.clear();
}

}  // namespace smetko
