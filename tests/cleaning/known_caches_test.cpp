#include "cleaning/known_caches.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "cleaning/cleaning_steps.h"
#include "platform/platform.h"
#include "support/sandbox.h"
#include "support/tree.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace smetko {
namespace {

using ::testing::HasSubstr;

// What becomes of a file of the fixture in each of the two runs: with the defaults, then with a
// profile that keeps the browsers' caches and deletes pip's.
struct Item {
    UserFolder base;
    const char* path;
    bool goesByDefault;
    bool goesAsChosen;
};

constexpr bool kGoes = true;
constexpr bool kStays = false;

#ifdef _WIN32
// %LOCALAPPDATA% and %APPDATA%: two profiles of a Chromium browser with their cookies and history
// beside the caches, Firefox's cache with its profile in the other folder, a cheap cache, two
// dear ones (pip's in letters of another case than the table's, the same folder on Windows), and
// a folder no row knows, which the Windows step never touches.
const Item kItems[] = {
    {UserFolder::Caches, "Google/Chrome/User Data/Default/Cache/Cache_Data/f_000001", kGoes,
     kStays},
    {UserFolder::Caches, "Google/Chrome/User Data/Default/Code Cache/js/index", kGoes, kStays},
    {UserFolder::Caches, "Google/Chrome/User Data/Default/Cookies", kStays, kStays},
    {UserFolder::Caches, "Google/Chrome/User Data/Default/History", kStays, kStays},
    {UserFolder::Caches, "Google/Chrome/User Data/Profile 1/Cache/data_0", kGoes, kStays},
    {UserFolder::Caches, "Google/Chrome/User Data/Profile 1/Cookies", kStays, kStays},
    {UserFolder::Caches, "Mozilla/Firefox/Profiles/ab12.default/cache2/entries/E1", kGoes, kStays},
    {UserFolder::Settings, "Mozilla/Firefox/Profiles/ab12.default/cookies.sqlite", kStays, kStays},
    {UserFolder::Caches, "D3DSCache/0a1b/shader.idx", kGoes, kGoes},
    {UserFolder::Caches, "Pip/cache/http/blob", kStays, kGoes},
    {UserFolder::Caches, "npm-cache/_cacache/index", kStays, kStays},
    {UserFolder::Caches, "SomeApp/data.bin", kStays, kStays},
};
const char* const kTops[] = {"Google", "Mozilla", "D3DSCache", "pip", "npm-cache", "SomeApp"};
#else
// $XDG_CACHE_HOME and $HOME: two Firefox profiles' caches with their profiles (cookies, history)
// in ~/.mozilla, a cheap cache, two dear ones, a folder no row knows and a loose file, which go
// as they always did.
const Item kItems[] = {
    {UserFolder::Caches, "mozilla/firefox/ab12.default/cache2/entries/E1", kGoes, kStays},
    {UserFolder::Caches, "mozilla/firefox/cd34.work/startupCache/s.bin", kGoes, kStays},
    {UserFolder::Home, ".mozilla/firefox/ab12.default/cookies.sqlite", kStays, kStays},
    {UserFolder::Home, ".mozilla/firefox/ab12.default/places.sqlite", kStays, kStays},
    {UserFolder::Home, ".mozilla/firefox/cd34.work/cookies.sqlite", kStays, kStays},
    {UserFolder::Caches, "google-chrome/Default/Cache/Cache_Data/f_000001", kGoes, kStays},
    {UserFolder::Settings, "google-chrome/Default/History", kStays, kStays},
    {UserFolder::Caches, "thumbnails/normal/t.png", kGoes, kGoes},
    {UserFolder::Caches, "pip/http/blob", kStays, kGoes},
    {UserFolder::Caches, "huggingface/hub/model.bin", kStays, kStays},
    {UserFolder::Caches, "someapp/data.bin", kGoes, kGoes},
    {UserFolder::Caches, "stray.txt", kGoes, kGoes},
};
const char* const kTops[] = {"mozilla", "google-chrome", "thumbnails",
                             "pip",     "huggingface",   "someapp"};
#endif

class KnownCachesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const auto& [which, folder] :
             {std::pair{UserFolder::Caches, SpecialFolder::UserCaches},
              {UserFolder::Settings, SpecialFolder::UserSettings},
              {UserFolder::Home, SpecialFolder::UserHome}}) {
            const auto path = shell->specialFolderPath(0, folder);
            ASSERT_TRUE(path.has_value());
#ifdef _WIN32
            // The user's folders lie in the test run's own prefix.
            test::requireInsideTestCommand(*path);
#else
            sandbox.requireInside(*path);
#endif
            bases[static_cast<std::size_t>(which)] = *path;
        }
        store->writeSetting("Temp", "Int", "1");
    }

    void TearDown() override {
        // The prefix's folders outlive the test under Wine: what it made goes.
        for (const char* top : kTops) {
            std::error_code ignored;
            std::filesystem::remove_all(test::nativePath(at(UserFolder::Caches, top)), ignored);
        }
    }

    std::string at(UserFolder base, std::string relative) const {
        std::string path = bases[static_cast<std::size_t>(base)];
        for (char& c : relative) {
            if (c == '/') c = path.find('\\') != std::string::npos ? '\\' : '/';
        }
        return path + (path.find('\\') != std::string::npos ? "\\" : "/") + relative;
    }

    // Every file written afresh, each with content of its own.
    void writeItems() {
        for (const Item& item : kItems) test::writeFile(at(item.base, item.path), item.path);
    }

    static std::string content(const std::string& path) {
        std::ifstream file(test::nativePath(path), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    StepResult run() {
        CleaningSteps steps(*store, *shell);
        steps.loadFields(platform::createFileSystem());
        steps.delInternet();
        return resultOf(steps.report, Step::Internet);
    }

    const CacheRow* row(const StepResult& result, std::string_view name) const {
        for (const CacheRow& row : result.caches) {
            if (row.name == name) return &row;
        }
        return nullptr;
    }

    test::Sandbox sandbox;
    std::unique_ptr<SettingsStore> store = platform::openSettingsStore();
    std::unique_ptr<Shell> shell = platform::createShell();
    std::array<std::string, 3> bases;
};

// What goes and what stays, byte for byte: with the defaults, and as a profile chose (the
// browsers' caches kept, pip's deleted). Never a profile's own data, never a cache by chance.
TEST_F(KnownCachesTest, WebAndCheapCachesGoDearOnesStayUnlessChosenProfilesNever) {
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "as chosen" : "by default");
        store->writeSetting("Temp", "IntPonechat", chosen ? "chrome/firefox" : "");
        store->writeSetting("Temp", "IntMazat", chosen ? "pip" : "");
        writeItems();
        const StepResult result = run();
        for (const Item& item : kItems) {
            SCOPED_TRACE(item.path);
            const std::string path = at(item.base, item.path);
            if (chosen ? item.goesAsChosen : item.goesByDefault) {
                EXPECT_FALSE(test::exists(path));
            } else {
                EXPECT_EQ(content(path), item.path);
            }
        }
        EXPECT_FALSE(result.troubled());
        const CacheRow* pip = row(result, "pip");
        ASSERT_NE(pip, nullptr);
        EXPECT_EQ(pip->deleted, chosen);
        EXPECT_EQ(pip->kind, CacheKind::Dear);
        EXPECT_GT(pip->tally.bytes, 0u);  // what it holds, kept or freed
        const std::string kept = keptByChoiceLine(result, 1024);
        EXPECT_THAT(kept, HasSubstr("Ponecháno podle nastavení: "));
        EXPECT_EQ(kept.find("pip ") != std::string::npos, !chosen);
    }
}

#ifndef _WIN32
// A child that lives until the test ends it: the process a lock names.
struct Child {
    pid_t pid = fork();
    Child() {
        if (pid == 0) {
            pause();
            _exit(0);
        }
    }
    ~Child() {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
};
#endif

// A browser that runs keeps its cache, found by its profile's lock as the browser makes it; a
// lock left by one that ended does not. The closing message says it in one line.
TEST_F(KnownCachesTest, ARunningBrowsersCacheStays) {
    writeItems();
#ifdef _WIN32
    // Chrome holds "lockfile" in its user data open for writing while it runs; Firefox's
    // profile holds "parent.lock" open, shared with no one. Firefox's here is a leftover.
    const std::string lock = at(UserFolder::Caches, "Google/Chrome/User Data/lockfile");
    test::writeFile(lock, "");
    test::writeFile(at(UserFolder::Settings, "Mozilla/Firefox/Profiles/ab12.default/parent.lock"),
                    "");
    const HANDLE held = CreateFileW(test::nativePath(lock).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const std::string running = "Google/Chrome/User Data/Default/Cache/Cache_Data/f_000001";
    const std::string ended = "Mozilla/Firefox/Profiles/ab12.default/cache2/entries/E1";
    const char* line = "Mezipaměť prohlížeče Chrome zůstala, protože prohlížeč běží.";
#else
    // Firefox links "lock" in the profile to its address and process; a Chromium browser links
    // "SingletonLock" in its user data to the machine's name and its process. The second
    // Firefox profile's lock names a process that ended.
    const Child browser;
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    ASSERT_EQ(symlink(("127.0.1.1:+" + std::to_string(browser.pid)).c_str(),
                      at(UserFolder::Home, ".mozilla/firefox/ab12.default/lock").c_str()),
              0);
    ASSERT_EQ(symlink((std::string(host) + "-" + std::to_string(browser.pid)).c_str(),
                      at(UserFolder::Settings, "google-chrome/SingletonLock").c_str()),
              0);
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    ASSERT_EQ(symlink(("127.0.1.1:+" + std::to_string(gone)).c_str(),
                      at(UserFolder::Home, ".mozilla/firefox/cd34.work/lock").c_str()),
              0);
    const std::string running = "mozilla/firefox/ab12.default/cache2/entries/E1";
    const std::string ended = "mozilla/firefox/cd34.work/startupCache/s.bin";
    EXPECT_EQ(content(at(UserFolder::Caches, "google-chrome/Default/Cache/Cache_Data/f_000001")),
              "google-chrome/Default/Cache/Cache_Data/f_000001");
    const char* line = "Mezipaměť prohlížečů Firefox a Chrome zůstala, protože prohlížeče běží.";
#endif
    const StepResult result = run();
#ifdef _WIN32
    CloseHandle(held);
#endif
    EXPECT_EQ(content(at(UserFolder::Caches, running)), running);
    EXPECT_FALSE(test::exists(at(UserFolder::Caches, ended)));
    EXPECT_EQ(runningBrowsersLine(result), line);
    RunReport report;
    resultOf(report, Step::Internet) = result;
    EXPECT_THAT(resultMessage(report, ui::windowsWording()).text, HasSubstr(line));
}

#ifndef _WIN32
// A dear cache moved to a larger disk and linked back stays linked, so that its program finds
// it; ticked, the link goes and what it leads to stays. A link no row knows goes as itself.
TEST_F(KnownCachesTest, ALinkWhereADearCacheLiesStaysWithIt) {
    const std::string disk = sandbox.path("disk");
    test::writeFile(disk + "/torch/hub/model.pt", std::string(4000, 'm'));
    test::writeFile(disk + "/other/x", "x");
    const std::string torch = at(UserFolder::Caches, "torch");
    const std::string other = at(UserFolder::Caches, "other-link");
    ASSERT_EQ(symlink((disk + "/torch").c_str(), torch.c_str()), 0);
    ASSERT_EQ(symlink((disk + "/other").c_str(), other.c_str()), 0);
    const auto before = test::snapshot(disk);
    StepResult result = run();
    EXPECT_TRUE(test::exists(torch));
    EXPECT_FALSE(test::exists(other));
    ASSERT_NE(row(result, "torch"), nullptr);
    EXPECT_FALSE(row(result, "torch")->deleted);
    store->writeSetting("Temp", "IntMazat", "torch");
    result = run();
    EXPECT_FALSE(test::exists(torch));
    EXPECT_EQ(test::snapshot(disk), before);
}
#endif

// The choices the settings keep: names apart by "/", duplicates and empty names dropped, and
// only what differs from a row's default kept.
TEST(CacheChoices, ReadWriteAndChoose) {
    CacheChoices choices = CacheChoices::read("chrome//:zed/chrome", "pip/");
    EXPECT_EQ(choices.keepText(), "chrome/:zed");
    EXPECT_EQ(choices.removeText(), "pip");
    EXPECT_FALSE(choices.deletes("chrome", CacheKind::Web));
    EXPECT_FALSE(choices.deletes(":zed", CacheKind::Other));
    EXPECT_TRUE(choices.deletes("thumbnails", CacheKind::Cheap));
    EXPECT_TRUE(choices.deletes("pip", CacheKind::Dear));
    EXPECT_FALSE(choices.deletes("uv", CacheKind::Dear));
    choices.choose("chrome", CacheKind::Web, true);
    choices.choose("uv", CacheKind::Dear, true);
    choices.choose("pip", CacheKind::Dear, false);
    EXPECT_EQ(choices.keepText(), ":zed");
    EXPECT_EQ(choices.removeText(), "uv");
    EXPECT_EQ(CacheChoices::read("", ""), CacheChoices{});
}

// The table names folders a name of the settings cannot be mistaken for: unique names, none
// beginning with ":" or holding "/", and no folder of a row lying inside another row's folder.
TEST(KnownCaches, EveryRowStandsApart) {
    std::set<std::string_view> names;
    for (const KnownCache& cache : knownCaches()) {
        SCOPED_TRACE(cache.name);
        EXPECT_TRUE(names.insert(cache.name).second);
        EXPECT_FALSE(cache.name.starts_with(':') || cache.name.find('/') != std::string::npos);
        for (const System system : {System::Windows, System::Linux}) {
            for (const KnownCache& other : knownCaches()) {
                for (const std::string& inner : foldersOn(other, system)) {
                    for (const std::string& outer : foldersOn(cache, system)) {
                        if (&inner == &outer) continue;
                        EXPECT_FALSE(inner.starts_with(outer + "/")) << outer << " holds " << inner;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace smetko
