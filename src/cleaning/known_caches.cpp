/*
 * Holds the table of known caches and decides, from the user's choices, which caches are to be
 * deleted. A cache's kind gives the default, and a choice is stored only where it departs from
 * that default, in one of two lists of names. The lists are read from slash-separated texts, asked
 * through deletes, changed through choose and turned back into texts for storing. The table itself
 * is built once and then only read, with one set of folders and one lock for each system.
 */
#include "cleaning/known_caches.h"

#include <algorithm>

namespace smetko {
namespace {

using K = CacheKind;
using U = UserFolder;

// A Chromium-based browser keeps, in each profile of its user data, these three folders of
// cache beside the profile's own data (cookies, history, logins), which stays.
std::vector<std::string> chromiumCaches(const std::string& userData) {
    return {userData + "/*/Cache", userData + "/*/Code Cache", userData + "/*/GPUCache"};
}

std::vector<KnownCache> makeTable() {
    // Each row gives a name, a label, the kind, the folders on Windows, those on Linux, then the
    // lock on Windows and on Linux. Empty braces mean that there is none: "thumbnails" has a
    // folder on Linux alone, "directx" on Windows alone. A lock names its own root, because it may
    // lie outside the caches, as Firefox's does.
    std::vector<KnownCache> table{
        // Browsers: their caches alone, never their profiles.
        {"firefox",
         "Firefox",
         K::Web,
         {"Mozilla/Firefox/Profiles/*/cache2"},
         {"mozilla/firefox/*"},
         {U::Settings, "Mozilla/Firefox/Profiles/*/parent.lock"},
         {U::Home, ".mozilla/firefox/*/lock"}},
        {"chrome",
         "Chrome",
         K::Web,
         chromiumCaches("Google/Chrome/User Data"),
         {"google-chrome"},
         {U::Caches, "Google/Chrome/User Data/lockfile"},
         {U::Settings, "google-chrome/SingletonLock"}},
        {"chromium",
         "Chromium",
         K::Web,
         chromiumCaches("Chromium/User Data"),
         {"chromium"},
         {U::Caches, "Chromium/User Data/lockfile"},
         {U::Settings, "chromium/SingletonLock"}},
        {"edge",
         "Edge",
         K::Web,
         chromiumCaches("Microsoft/Edge/User Data"),
         {"microsoft-edge"},
         {U::Caches, "Microsoft/Edge/User Data/lockfile"},
         {U::Settings, "microsoft-edge/SingletonLock"}},
        {"brave",
         "Brave",
         K::Web,
         chromiumCaches("BraveSoftware/Brave-Browser/User Data"),
         {"BraveSoftware/Brave-Browser"},
         {U::Caches, "BraveSoftware/Brave-Browser/User Data/lockfile"},
         {U::Settings, "BraveSoftware/Brave-Browser/SingletonLock"}},
        {"opera",
         "Opera",
         K::Web,
         {"Opera Software/Opera Stable/Cache"},
         {"opera"},
         {U::Settings, "Opera Software/Opera Stable/lockfile"},
         {U::Settings, "opera/SingletonLock"}},
        {"vivaldi",
         "Vivaldi",
         K::Web,
         chromiumCaches("Vivaldi/User Data"),
         {"vivaldi"},
         {U::Caches, "Vivaldi/User Data/lockfile"},
         {U::Settings, "vivaldi/SingletonLock"}},
        {"webkitgtk", "webové náhledy GTK", K::Web, {}, {"webkitgtk"}, {}, {}},
        // Rebuilt in moments by whoever needs them.
        {"thumbnails", "náhledy obrázků", K::Cheap, {}, {"thumbnails"}, {}, {}},
        {"fontconfig", "mezipaměť písem", K::Cheap, {}, {"fontconfig"}, {}, {}},
        {"matplotlib", "písma Matplotlib", K::Cheap, {}, {"matplotlib"}, {}, {}},
        {"gstreamer", "registr GStreamer", K::Cheap, {}, {"gstreamer-1.0"}, {}, {}},
        {"mesa",
         "shadery Mesa",
         K::Cheap,
         {},
         {"mesa_shader_cache", "mesa_shader_cache_db"},
         {},
         {}},
        {"directx", "shadery DirectX", K::Cheap, {"D3DSCache"}, {}, {}, {}},
        {"nvidia",
         "shadery NVIDIA",
         K::Cheap,
         {"NVIDIA/DXCache", "NVIDIA/GLCache"},
         {"nvidia/GLCache"},
         {},
         {}},
        {"amd", "shadery AMD", K::Cheap, {"AMD/DxCache", "AMD/GLCache"}, {}, {}, {}},
        // Long to build again, or a download: packages, models, builds.
        {"pip", "pip", K::Dear, {"pip/Cache"}, {"pip"}, {}, {}},
        {"uv", "uv", K::Dear, {"uv/cache"}, {"uv"}, {}, {}},
        {"poetry", "Poetry", K::Dear, {"pypoetry/Cache"}, {"pypoetry"}, {}, {}},
        {"conda", "conda", K::Dear, {}, {"conda"}, {}, {}},
        {"npm", "npm", K::Dear, {"npm-cache"}, {}, {}, {}},
        {"yarn", "Yarn", K::Dear, {"Yarn/Cache"}, {"yarn"}, {}, {}},
        {"pnpm", "pnpm", K::Dear, {"pnpm-cache"}, {"pnpm"}, {}, {}},
        {"huggingface", "modely Hugging Face", K::Dear, {}, {"huggingface"}, {}, {}},
        {"torch", "modely PyTorch", K::Dear, {}, {"torch"}, {}, {}},
        {"whisper", "modely Whisper", K::Dear, {}, {"whisper"}, {}, {}},
        {"go", "sestavení Go", K::Dear, {"go-build"}, {"go-build"}, {}, {}},
        {"bazel", "Bazel", K::Dear, {}, {"bazel"}, {}, {}},
        {"ccache", "ccache", K::Dear, {"ccache"}, {"ccache"}, {}, {}},
        {"sccache", "sccache", K::Dear, {"Mozilla/sccache"}, {"sccache"}, {}, {}},
        {"jetbrains", "JetBrains", K::Dear, {"JetBrains"}, {"JetBrains"}, {}, {}},
        {"playwright",
         "prohlížeče Playwright",
         K::Dear,
         {"ms-playwright"},
         {"ms-playwright"},
         {},
         {}},
        {"cypress", "Cypress", K::Dear, {"Cypress/Cache"}, {"Cypress"}, {}, {}},
        {"electron", "Electron", K::Dear, {"electron/Cache"}, {"electron"}, {}, {}},
        {"node-gyp", "node-gyp", K::Dear, {"node-gyp/Cache"}, {"node-gyp"}, {}, {}},
        {"deno", "Deno", K::Dear, {"deno"}, {"deno"}, {}, {}},
        {"pre-commit", "pre-commit", K::Dear, {}, {"pre-commit"}, {}, {}},
        {"composer", "Composer", K::Dear, {"Composer"}, {"composer"}, {}, {}},
        {"coursier", "Coursier", K::Dear, {"Coursier/cache"}, {"coursier"}, {}, {}},
        {"homebrew", "Homebrew", K::Dear, {}, {"Homebrew"}, {}, {}},
    };
    return table;
}

// Keeps the names in the order of their first appearance and drops empty pieces and repeats:
// "pip//uv/pip" gives "pip" and "uv". An empty text gives an empty list.
std::vector<std::string> splitList(std::string_view text) {
    std::vector<std::string> names;
    while (!text.empty()) {
        const std::size_t end = text.find('/');
        const std::string_view name = text.substr(0, end);
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
            names.emplace_back(name);
        // Must come before the prefix is removed: npos + 1 wraps to 0, so nothing would be cut off
        // and the loop would never end.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return names;
}

// The reverse of splitList. A name that held a slash would come back as two, so names must not
// contain one.
std::string joinList(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        if (!text.empty()) text += '/';
        text += name;
    }
    return text;
}

}  // namespace

std::span<const KnownCache> knownCaches() {
    // Built on the first call and kept until the program ends, so the spans handed out stay valid.
    static const std::vector<KnownCache> table = makeTable();
    return table;
}

// The reference points into the given cache and must not outlive it. The list is empty for a cache
// with no folder on that system.
const std::vector<std::string>& foldersOn(const KnownCache& cache, System system) {
    return system == System::Windows ? cache.windows : cache.linux;
}

const ProfileLock& lockOn(const KnownCache& cache, System system) {
    return system == System::Windows ? cache.windowsLock : cache.linuxLock;
}

std::string otherCacheName(std::string_view folder) {
    // No name in the table starts with a colon, so a folder called "pip" becomes ":pip" and cannot
    // be taken for the known cache "pip".
    std::string name(1, ':');
    name.append(folder);
    return name;
}

CacheChoices CacheChoices::read(std::string_view keepText, std::string_view removeText) {
    return {.keep = splitList(keepText), .remove = splitList(removeText)};
}

std::string CacheChoices::keepText() const {
    return joinList(keep);
}

std::string CacheChoices::removeText() const {
    return joinList(remove);
}

bool CacheChoices::deletes(std::string_view name, CacheKind kind) const {
    const auto listed = [name](const std::vector<std::string>& names) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    // Only one list counts for a kind: a dear cache goes only if listed in remove, any other goes
    // unless listed in keep. With "firefox" in keep and "pip" in remove, Firefox and uv stay while
    // Chrome and pip go.
    return kind == CacheKind::Dear ? listed(remove) : !listed(keep);
}

void CacheChoices::choose(std::string_view name, CacheKind kind, bool deleteIt) {
    // Clearing both lists first means that a name is never doubled nor left in both, and that a
    // choice equal to the default leaves no trace: choosing to delete "pip" adds it to remove, and
    // choosing to keep it later just takes it out. The name must not be a view of a string held in
    // these lists, since it is still read after the erasing.
    std::erase(keep, name);
    std::erase(remove, name);
    if (kind == CacheKind::Dear && deleteIt) remove.emplace_back(name);
    if (kind != CacheKind::Dear && !deleteIt) keep.emplace_back(name);
}

std::string_view kindLabel(CacheKind kind) {
    switch (kind) {
        case CacheKind::Web:
            return "prohlížeč";
        case CacheKind::Cheap:
            return "rychle obnovitelná";
        case CacheKind::Dear:
            return "drahá k obnovení";
        case CacheKind::Other:
            // Leaves the switch for the shared return below, which also serves a value outside the
            // enumeration. With no default label, a compiler can warn when a new kind is not
            // handled.
            break;
    }
    return "jiná";
}

}  // namespace smetko
