#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell.h"

namespace smetko {

// What a cache costs to get back once it is gone.
enum class CacheKind {
    Web,    // a browser's or a web view's cache: deleted
    Cheap,  // rebuilt in moments by whoever uses it (thumbnails, fonts, shaders): deleted
    Dear,   // takes long or a download to rebuild (packages, models, builds): kept unless ticked
    Other,  // a folder of the cache that no row knows: deleted, as it always was
};

// The folders of the user's that a cache or a browser's lock lies in: on Windows %LOCALAPPDATA%,
// %APPDATA% and the profile folder; on Linux $XDG_CACHE_HOME, $XDG_CONFIG_HOME and $HOME.
enum class UserFolder { Caches, Settings, Home };

// How a browser shows that it runs, in the folder of its profiles: a Chromium-based browser by
// the lock of its user data ("lockfile" held open on Windows, the link "SingletonLock" naming
// its process on Linux), Firefox by the lock of each profile ("parent.lock" held open, the link
// "lock" naming its process).
struct ProfileLock {
    UserFolder base = UserFolder::Caches;
    std::string path;  // relative, parts apart by "/"; "" for none; "*" as the cache's "*"
};

// One cache the Internet step knows. Its folders are given relative to the caches' folder, parts
// apart by "/"; one part may be "*", any real folder (a browser's profile). Only folders that
// hold nothing but a cache are named: never a profile, cookies, history or settings.
struct KnownCache {
    std::string_view name;   // as the settings keep it: never changes
    std::string_view label;  // as the windows, the closing message and the record show it
    CacheKind kind = CacheKind::Other;
    std::vector<std::string> windows;  // under %LOCALAPPDATA%
    std::vector<std::string> linux;    // under $XDG_CACHE_HOME
    ProfileLock windowsLock;
    ProfileLock linuxLock;
};

// Every cache the step knows, on both systems.
std::span<const KnownCache> knownCaches();
// Its folders on this system.
const std::vector<std::string>& foldersOn(const KnownCache& cache, System system);
const ProfileLock& lockOn(const KnownCache& cache, System system);

// The row of the Windows system's own cache folder (the folder the shell names), which the
// step empties first there.
inline constexpr std::string_view kSystemCacheName = "system";
inline constexpr std::string_view kSystemCacheLabel = "mezipaměť systému";
// The row of the files lying in the cache folder itself (Linux).
inline constexpr std::string_view kLooseFilesName = ":.";
inline constexpr std::string_view kLooseFilesLabel = "soubory přímo ve složce mezipaměti";

// The name the settings keep for a folder of the cache that no row knows: its name after ":",
// which no known row's name begins with.
std::string otherCacheName(std::string_view folder);

// What a person chose against the defaults: rows not to delete ("IntPonechat"), and dear rows
// to delete ("IntMazat"). Each a list of rows' names apart by "/", which no name holds.
struct CacheChoices {
    std::vector<std::string> keep;
    std::vector<std::string> remove;

    static CacheChoices read(std::string_view keepText, std::string_view removeText);
    std::string keepText() const;
    std::string removeText() const;

    // Whether the step deletes the row: its kind's default, unless chosen otherwise.
    bool deletes(std::string_view name, CacheKind kind) const;
    // Chooses for the row; what matches the default is not kept in the lists.
    void choose(std::string_view name, CacheKind kind, bool deleteIt);

    bool operator==(const CacheChoices&) const = default;
};

// The Czech kind of a row, as the window of the caches names it.
std::string_view kindLabel(CacheKind kind);

}  // namespace smetko
