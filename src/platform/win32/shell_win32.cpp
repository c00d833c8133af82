#include "platform/win32/shell_win32.h"

#include "platform/win32/windows_api.h"

#include <knownfolders.h>
#include <oleauto.h>
#include <shellapi.h>
#include <shlguid.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

#include "platform/win32/utf.h"

// Exported by shell32 but not declared in the SDK headers.
extern "C" __declspec(dllimport) void WINAPI SHUpdateRecycleBinIcon(void);

namespace smetko {

std::optional<std::wstring> Win32Shell::textOfBuffer(const wchar_t* buffer, std::size_t size) {
    const std::wstring_view text(buffer, size);
    const std::size_t end = text.find(L'\0');
    if (end == std::wstring_view::npos) return std::nullopt;
    return std::wstring(text.substr(0, end));
}

namespace {

// The final path of a known folder of the user's, or "" when there is none.
std::string knownFolderPath(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::string result;
    if (SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path) == S_OK && path != nullptr)
        result = win32::utf8(path);
    CoTaskMemFree(path);
    return result;
}

}  // namespace

std::optional<std::string> Win32Shell::specialFolderPath(WindowHandle owner, SpecialFolder which) {
    // The user's folders of caches and settings as the known folders give them.
    if (which == SpecialFolder::UserCaches || which == SpecialFolder::UserSettings ||
        which == SpecialFolder::UserHome) {
        const std::string path =
            knownFolderPath(which == SpecialFolder::UserCaches     ? FOLDERID_LocalAppData
                            : which == SpecialFolder::UserSettings ? FOLDERID_RoamingAppData
                                                                   : FOLDERID_Profile);
        if (path.empty()) return std::nullopt;
        return path;
    }
    // Filled with blanks first: a call that writes nothing leaves no NUL, and so no path.
    wchar_t buffer[MAX_PATH];
    std::wmemset(buffer, L' ', MAX_PATH);
    const int folder = which == SpecialFolder::InternetCache ? CSIDL_INTERNET_CACHE : CSIDL_STARTUP;
    SHGetSpecialFolderPathW(reinterpret_cast<HWND>(owner), buffer, folder, FALSE);
    const auto text = textOfBuffer(buffer, MAX_PATH);
    if (!text) return std::nullopt;
    return win32::utf8(*text);
}

bool Win32Shell::lockHeld(const std::string& path) {
    // A browser keeps its lock open for writing, or shared with no one, while it runs: opening
    // it so that no one else may write meets its handle. A lock that is not there, or that
    // opens, is no running browser's; any other answer is taken as one.
    const HANDLE file = CreateFileW(win32::wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return false;
    }
    const DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND &&
           error != ERROR_INVALID_NAME;
}

namespace {

bool underWine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// Wine keeps the bins in the freedesktop trash of the Unix user, $XDG_DATA_HOME/Trash (by
// default ~/.local/share/Trash): its path as the drives reach it, or "" where this is not Wine.
std::wstring wineTrash() {
    using Translate = WCHAR*(CDECL*)(const char*);
    const auto toDos = reinterpret_cast<Translate>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    if (toDos == nullptr) return {};
    std::string data;
    if (const char* set = std::getenv("XDG_DATA_HOME"); set != nullptr && set[0] == '/') {
        data = set;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        data = std::string(home) + "/.local/share";
    } else {
        return {};
    }
    WCHAR* dos = toDos((data + "/Trash").c_str());
    if (dos == nullptr) return {};
    std::wstring path(dos);
    HeapFree(GetProcessHeap(), 0, dos);
    return path;
}

}  // namespace

Tally Win32Shell::recentShortcuts(Action action) {
    fileSystem_.setAction(action);
    fileSystem_.setStop(stop_);
    fileSystem_.beginStep();
    const std::string recent = knownFolderPath(FOLDERID_Recent);
    if (const auto folder = fileSystem_.folderToEmpty(recent, FolderOrigin::System))
        fileSystem_.DeleteFile(*folder + "*.lnk", true, Naming::Wildcards);
    return fileSystem_.tally();
}

Tally Win32Shell::clearRecentDocuments() {
    const Tally before = recentShortcuts(Action::Measure);
    if (action_ == Action::Measure) return before;
    SHAddToRecentDocs(SHARD_PATHW, nullptr);
    // What the shell took away, and what it left, which goes the way of every other step's
    // items (what still stays then is counted with its reason).
    const Tally left = recentShortcuts(Action::Measure);
    Tally tally{.removed = before.removed - std::min(before.removed, left.removed),
                .bytes = before.bytes - std::min(before.bytes, left.bytes)};
    if (left.removed > 0) tally += recentShortcuts(Action::Delete);
    return tally;
}

std::uint64_t Win32Shell::throughTrash(const std::wstring& name) {
    if (!underWine()) return 0;
    const std::string trash = win32::utf8(wineTrash());
    const auto files = fileSystem_.folderToEmpty(trash + "\\files", FolderOrigin::System);
    if (!files) return 0;
    const std::string wanted = win32::utf8(name);
    const auto leafOf = [](const std::string& path) {
        return path.substr(path.find_last_of('\\') + 1);
    };
    std::vector<std::string> folders;  // real folders only: a link is never listed as one
    std::uint64_t taken = 0;
    if (const auto listing = fileSystem_.GetFolder(*files)) {
        listing->SubFolders([&](Folder& folder) {
            if (wanted.empty() || leafOf(folder.Path()) == wanted)
                folders.push_back(leafOf(folder.Path()));
        });
        if (action_ == Action::Measure) {
            listing->Files([&](const std::string& path) {
                if (!wanted.empty() && leafOf(path) != wanted) return;
                fileSystem_.DeleteFile(path, true, Naming::Literal);  // through the listing
                ++taken;
            });
        }
    }
    for (const std::string& folder : folders) {
        // Through the held folder's handle, never by a path again; then its record, which is
        // the bin's bookkeeping and counts nowhere.
        if (fileSystem_.DeleteFolder(*files + folder, true, Naming::Literal) &&
            action_ == Action::Delete) {
            if (const auto info = records_.folderToEmpty(trash + "\\info", FolderOrigin::System))
                records_.DeleteFile(*info + folder + ".trashinfo", true, Naming::Literal);
        }
    }
    return taken + folders.size();
}

namespace {

// What the bins of all drives hold; nullopt when the shell cannot say.
std::optional<SHQUERYRBINFO> binsContent() {
    SHQUERYRBINFO info{};
    info.cbSize = sizeof info;
    if (FAILED(SHQueryRecycleBinW(nullptr, &info))) return std::nullopt;
    return info;
}

}  // namespace

namespace {

// A COM interface held for the scope.
template <typename Interface>
class Held {
  public:
    Held() = default;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() {
        if (held_ != nullptr) held_->Release();
    }
    Interface* operator->() const { return held_; }
    Interface* get() const { return held_; }
    explicit operator bool() const { return held_ != nullptr; }
    void** out() { return reinterpret_cast<void**>(&held_); }

  private:
    Interface* held_ = nullptr;
};

// An item ID list the shell allocated, freed with the scope.
struct ItemId {
    ItemId() = default;
    ItemId(const ItemId&) = delete;
    ItemId(ItemId&& other) noexcept : id(std::exchange(other.id, nullptr)) {}
    ItemId& operator=(const ItemId&) = delete;
    ~ItemId() { CoTaskMemFree(id); }
    ITEMIDLIST* id = nullptr;
};

// Seconds since the epoch of a FILETIME's count.
std::int64_t epochSeconds(const FILETIME& time) {
    const std::int64_t count =
        (static_cast<std::int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return (count - 116444736000000000LL) / 10000000LL;
}

// A date as the shell gives it to be shown, in local time; nullopt when it is none.
std::optional<std::int64_t> epochSecondsOfLocal(DATE date) {
    SYSTEMTIME local{}, universal{};
    FILETIME time{};
    if (VariantTimeToSystemTime(date, &local) == FALSE ||
        TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal) == FALSE ||
        SystemTimeToFileTime(&universal, &time) == FALSE)
        return std::nullopt;
    return epochSeconds(time);
}

// The bins of all drives as one shell folder: each item with when it was deleted and its size,
// as far as the shell tells them.
class RecycleBin {
  public:
    struct Item {
        ItemId child;
        std::optional<std::int64_t> deleted;  // seconds since the epoch
        std::uint64_t size = 0;
        std::wstring name;  // as the bin folder parses it (Wine: the name in the trash)
    };

    RecycleBin() {
        Held<IShellFolder> desktop;
        if (FAILED(SHGetKnownFolderIDList(FOLDERID_RecycleBinFolder, 0, nullptr, &bin_.id)) ||
            FAILED(SHGetDesktopFolder(reinterpret_cast<IShellFolder**>(desktop.out()))) ||
            FAILED(desktop->BindToObject(bin_.id, nullptr, IID_IShellFolder2, folder_.out())))
            return;
        // The column the shell shows the date of deletion in, for a shell that gives it only as
        // text.
        for (UINT column = 0; column < 16; ++column) {
            SHCOLUMNID id{};
            if (FAILED(folder_->MapColumnToSCID(column, &id))) break;
            if (id.fmtid == kDisplaced && id.pid == PID_DISPLACED_DATE) dateColumn_ = column;
        }
    }

    explicit operator bool() const { return static_cast<bool>(folder_); }

    std::vector<Item> items() const {
        std::vector<Item> found;
        Held<IEnumIDList> listing;
        if (FAILED(folder_->EnumObjects(
                nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN,
                reinterpret_cast<IEnumIDList**>(listing.out()))) ||
            !listing)
            return found;
        ItemId child;
        ULONG got = 0;
        while (listing->Next(1, &child.id, &got) == S_OK && got == 1) {
            Item item{std::move(child)};
            item.deleted = deletionOf(item.child.id);
            item.size = sizeOf(item.child.id);
            item.name = parsingNameOf(item.child.id);
            found.push_back(std::move(item));
            child.id = nullptr;
        }
        return found;
    }

    // Deletes the items for good, without a question; false when the shell refused.
    bool erase(const std::vector<const Item*>& items) const {
        if (items.empty()) return true;
        std::vector<LPCITEMIDLIST> ids;
        for (const Item* item : items) ids.push_back(item->child.id);
        Held<IContextMenu> menu;
        if (FAILED(folder_->GetUIObjectOf(nullptr, static_cast<UINT>(ids.size()), ids.data(),
                                          IID_IContextMenu, nullptr, menu.out())))
            return false;
        const HMENU popup = CreatePopupMenu();
        menu->QueryContextMenu(popup, 0, 1, 0x7fff, CMF_NORMAL);
        CMINVOKECOMMANDINFO command{};
        command.cbSize = sizeof command;
        command.fMask = CMIC_MASK_FLAG_NO_UI;
        command.lpVerb = "delete";
        HRESULT done = S_OK;
        if (wine()) {
            // Wine's bin knows no "delete" verb, only its own erase command, which asks first
            // whatever the flags say: the question is answered here, on this thread.
            command.lpVerb = MAKEINTRESOURCEA(kWineErase);
            answerYes_ = SetWindowsHookExW(WH_CBT, pressYes, nullptr, GetCurrentThreadId());
            done = menu->InvokeCommand(&command);
            UnhookWindowsHookEx(answerYes_);
        } else {
            done = menu->InvokeCommand(&command);
        }
        DestroyMenu(popup);
        return SUCCEEDED(done);
    }

  private:
    static constexpr GUID kDisplaced = PSGUID_DISPLACED;
    // The storage properties, of which the size is number 12.
    static constexpr GUID kStorage = {
        0xb725f130, 0x47ef, 0x101a, {0xa5, 0xf1, 0x02, 0x60, 0x8c, 0x9e, 0xeb, 0xac}};
    static constexpr DWORD kSize = 12;
    static constexpr int kWineErase = 302;  // Wine's erase command, counted from 0
    static inline thread_local HHOOK answerYes_ = nullptr;

    static bool wine() { return underWine(); }

    std::wstring parsingNameOf(LPCITEMIDLIST child) const {
        STRRET name{};
        wchar_t text[MAX_PATH] = L"";
        if (FAILED(folder_->GetDisplayNameOf(child, SHGDN_INFOLDER | SHGDN_FORPARSING, &name)) ||
            FAILED(StrRetToBufW(&name, child, text, MAX_PATH)))
            return {};
        return text;
    }

    static LRESULT CALLBACK pressYes(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_ACTIVATE) {
            const HWND box = reinterpret_cast<HWND>(wParam);
            if (const HWND yes = GetDlgItem(box, IDYES))
                PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED),
                             reinterpret_cast<LPARAM>(yes));
        }
        return CallNextHookEx(answerYes_, code, wParam, lParam);
    }

    std::optional<std::int64_t> deletionOf(LPCITEMIDLIST child) const {
        const SHCOLUMNID id{kDisplaced, PID_DISPLACED_DATE};
        VARIANT value;
        VariantInit(&value);
        std::optional<std::int64_t> when;
        if (SUCCEEDED(folder_->GetDetailsEx(child, &id, &value))) {
            if (value.vt == VT_DATE) when = epochSecondsOfLocal(value.date);
            VariantClear(&value);
            if (when) return when;
        }
        SHELLDETAILS details{};
        wchar_t text[128];
        if (!dateColumn_ || FAILED(folder_->GetDetailsOf(child, *dateColumn_, &details)) ||
            FAILED(StrRetToBufW(&details.str, child, text, 128)))
            return std::nullopt;
        // The shown date may carry marks of writing direction, which a date's reading refuses.
        std::wstring plain;
        for (const wchar_t* c = text; *c != L'\0'; ++c)
            if (*c != L'\u200e' && *c != L'\u200f') plain += *c;
        DATE date = 0;
        if (FAILED(VarDateFromStr(plain.data(), LOCALE_USER_DEFAULT, 0, &date)))
            return std::nullopt;
        return epochSecondsOfLocal(date);
    }

    std::uint64_t sizeOf(LPCITEMIDLIST child) const {
        const SHCOLUMNID id{kStorage, kSize};
        VARIANT value;
        VariantInit(&value);
        std::uint64_t size = 0;
        if (SUCCEEDED(folder_->GetDetailsEx(child, &id, &value)) &&
            SUCCEEDED(VariantChangeType(&value, &value, 0, VT_UI8)))
            size = value.ullVal;
        VariantClear(&value);
        return size;
    }

    ItemId bin_;
    Held<IShellFolder2> folder_;
    std::optional<UINT> dateColumn_;
};

std::uint64_t counted(long long value) {
    return static_cast<std::uint64_t>(std::max(value, 0LL));
}

// COM on this thread for the scope, when it was not there yet.
class ComScope {
  public:
    ComScope() : started_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    ~ComScope() {
        if (started_) CoUninitialize();
    }

  private:
    bool started_;
};

}  // namespace

Tally Win32Shell::emptyRecycleBins(WindowHandle owner) {
    fileSystem_.setAction(action_);
    fileSystem_.setStop(stop_);
    fileSystem_.beginStep();
    Tally tally = keepSince_ ? emptyOldItems(*keepSince_) : emptyAll(owner);
    // With what went of Wine's trashed folders through the file-system object.
    return tally += fileSystem_.tally();
}

Tally Win32Shell::emptyAll(WindowHandle owner) {
    // The shell empties the bins as a whole: what they held before, less what they hold after,
    // is what went. What they hold is the shell's own count, which a measure gives as it is;
    // Wine's trash is measured, and its folders deleted, by the file-system object.
    if (throughTrash() > 0 && action_ == Action::Measure) return {};
    const auto before = binsContent();
    if (action_ == Action::Measure) {
        if (!before) return {};
        return {.removed = counted(before->i64NumItems), .bytes = counted(before->i64Size)};
    }
    const HRESULT emptied =
        SHEmptyRecycleBinW(reinterpret_cast<HWND>(owner), nullptr, SHERB_NOCONFIRMATION);
    Tally tally;
    if (!before || before->i64NumItems <= 0) return tally;
    const auto after = binsContent();
    if (!after) {  // the shell's own answer is all there is
        (SUCCEEDED(emptied) ? tally.removed : tally.failed) = counted(before->i64NumItems);
        if (SUCCEEDED(emptied)) tally.bytes = counted(before->i64Size);
        return tally;
    }
    tally.removed = counted(before->i64NumItems - after->i64NumItems);
    tally.bytes = counted(before->i64Size - after->i64Size);
    tally.failed = counted(after->i64NumItems);
    return tally;
}

// The age rule: the shell's bin folder tells each item's date of deletion; an item goes only when
// that date is before `since`, and one without a readable date, or dated later than now, stays.
Tally Win32Shell::emptyOldItems(std::int64_t since) {
    const ComScope com;
    const RecycleBin bin;
    Tally tally;
    if (!bin) return tally;
    const std::int64_t now = std::time(nullptr);
    const auto items = bin.items();
    std::vector<const RecycleBin::Item*> old;
    for (const auto& item : items) {
        if (stop_ != nullptr && stop_->load(std::memory_order_relaxed)) return tally;
        if (item.deleted && *item.deleted < since && *item.deleted <= now) {
            // What the file-system object takes care of under Wine; the rest the shell erases.
            if (item.name.empty() || throughTrash(item.name) == 0) old.push_back(&item);
        } else {
            ++tally.young;
        }
    }
    if (action_ == Action::Measure) {
        tally.removed = old.size();
        for (const auto* item : old) tally.bytes += item->size;
        return tally;
    }
    if (old.empty()) return tally;
    // What went is what the bins held before, less what they hold after; what stayed of the old
    // items could not be deleted.
    const auto before = binsContent();
    const bool erased = bin.erase(old);
    const auto after = binsContent();
    if (!before || !after) {
        (erased ? tally.removed : tally.failed) = old.size();
        return tally;
    }
    tally.removed = counted(before->i64NumItems - after->i64NumItems);
    tally.bytes = counted(before->i64Size - after->i64Size);
    tally.failed = old.size() > tally.removed ? old.size() - tally.removed : 0;
    return tally;
}
void Win32Shell::updateRecycleBinIcon() {
    SHUpdateRecycleBinIcon();
}

std::optional<std::string> Win32Shell::browseForFolder(WindowHandle owner,
                                                       const std::string& title) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const std::wstring caption = win32::wide(title);
    BROWSEINFOW info{};
    info.hwndOwner = reinterpret_cast<HWND>(owner);
    info.lpszTitle = caption.c_str();
    const PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info);
    wchar_t buffer[MAX_PATH];
    std::wmemset(buffer, L' ', MAX_PATH);
    SHGetPathFromIDListW(item, buffer);  // also without an item: it then leaves an empty text
    if (item == nullptr) buffer[0] = L'\0';
    CoTaskMemFree(item);
    if (SUCCEEDED(com)) CoUninitialize();
    const auto text = textOfBuffer(buffer, MAX_PATH);
    if (!text) return std::nullopt;
    return win32::utf8(*text);
}

}  // namespace smetko
