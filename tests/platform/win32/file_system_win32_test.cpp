#include "platform/win32/windows_api.h"

#include "platform/win32/file_system_win32.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <vector>

#include <cstdlib>

#include <knownfolders.h>
#include <shlobj.h>

#include "cleaning/cleaning_steps.h"
#include "platform/win32/shell_win32.h"
#include "platform/win32/utf.h"
#include "support/sandbox.h"
#include "support/shell_win32.h"
#include "support/tree.h"

namespace smetko {
namespace {

using test::listing;
using test::writeFile;

class Win32FileSystemTest : public ::testing::Test {
  protected:
    test::Sandbox sandbox;
    Win32FileSystem win32FileSystem;
    FileSystem& fileSystem = win32FileSystem;
};

TEST_F(Win32FileSystemTest, EmptiesDeepTreesAndOddNames) {
    std::string deep = sandbox.path("t\\deep");
    for (int level = 0; level < 40; ++level)
        deep += "\\hluboko-vnořená-složka";  // > 260 characters
    writeFile(deep + "\\dno.txt");
    writeFile(sandbox.path("t\\Dočasné soubory\\žluťoučký kůň.txt"));
    writeFile(sandbox.path("t\\bez tečky"));
    writeFile(sandbox.path("t\\.skrytý"));
    SetFileAttributesW(win32::wide(sandbox.path("t\\.skrytý")).c_str(),
                       FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY);
    writeFile(sandbox.path("t-sibling\\keep.txt"));
    sandbox.requireInside(sandbox.path("t"));
    emptyFolder(fileSystem, sandbox.path("t"));
    EXPECT_EQ(listing(sandbox.path("t")), "");
    EXPECT_EQ(listing(sandbox.path("t-sibling")), "keep.txt");
}

TEST_F(Win32FileSystemTest, WildcardsMatchNamesNotShortNames) {
    writeFile(sandbox.path("w\\report.txt"));
    writeFile(sandbox.path("w\\report.txt1"));
    writeFile(sandbox.path("w\\REPORT2.TXT"));
    EXPECT_TRUE(fileSystem.DeleteFile(sandbox.path("w\\*.txt"), true, Naming::Wildcards));
    EXPECT_EQ(listing(sandbox.path("w")), "report.txt1");
    EXPECT_FALSE(fileSystem.DeleteFile(sandbox.path("w\\*.txt"), true, Naming::Wildcards));
    EXPECT_FALSE(fileSystem.DeleteFile("w\\*.*", true, Naming::Wildcards));    // relative
    EXPECT_FALSE(fileSystem.DeleteFolder("\\w\\*", true, Naming::Wildcards));  // drive-relative
}

TEST_F(Win32FileSystemTest, FileInUseStays) {
    writeFile(sandbox.path("u\\held.txt"));
    writeFile(sandbox.path("u\\free.txt"));
    const HANDLE held = CreateFileW(win32::wide(sandbox.path("u\\held.txt")).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    emptyFolder(fileSystem, sandbox.path("u"));
    CloseHandle(held);
    EXPECT_EQ(listing(sandbox.path("u")), "held.txt");
}

// What a measure counts is what deleting then removes and frees, step by step, on a tree that
// holds what the rules keep: files in use, read-only and hidden items, a recycle-bin item.
TEST_F(Win32FileSystemTest, WhatAMeasureCountsIsWhatDeletingRemoves) {
    const std::string trash = test::wineTrash();
    if (trash.empty()) GTEST_SKIP() << "the bin is filled the way Wine keeps it";
    Win32Shell shell;
    CleaningSteps steps(shell);
    steps.takeFileSystem(std::make_unique<Win32FileSystem>());
    const std::string temp = steps.tempPath, chosen = sandbox.path("chosen");
    const auto cache = shell.specialFolderPath(0, SpecialFolder::InternetCache);
    ASSERT_TRUE(cache);
    test::requireInsideTestCommand(*cache);
    for (const std::string& place : {temp, chosen}) sandbox.requireInside(place);
    std::vector<HANDLE> held;
    for (const std::string& top : {temp, chosen, *cache}) {
        writeFile(top + "\\plain.txt", std::string(1000, 'p'));
        writeFile(top + "\\sub\\deeper\\x.bin", std::string(20'000, 'x'));
        writeFile(top + "\\busy\\held.txt");
        writeFile(top + "\\ro\\inner.txt");
        SetFileAttributesW(win32::wide(top + "\\ro\\inner.txt").c_str(),
                           FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
        SetFileAttributesW(win32::wide(top + "\\ro").c_str(), FILE_ATTRIBUTE_READONLY);
        held.push_back(CreateFileW(win32::wide(top + "\\busy\\held.txt").c_str(), GENERIC_READ,
                                   FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_NE(held.back(), INVALID_HANDLE_VALUE);
    }
    writeFile(trash + "\\files\\old.txt", std::string(5000, 'o'));
    writeFile(trash + "\\info\\old.txt.trashinfo", "[Trash Info]\nPath=/tmp/old.txt\n");
    // A browser's cache, and a dear cache kept and measured aside.
    const auto local = shell.specialFolderPath(0, SpecialFolder::UserCaches);
    ASSERT_TRUE(local);
    test::requireInsideTestCommand(*local);
    const std::string browserCache = *local + "\\Google\\Chrome\\User Data\\Default\\Cache";
    writeFile(browserCache + "\\Cache_Data\\data_1", std::string(7000, 'c'));
    writeFile(*local + "\\pip\\Cache\\http\\blob", std::string(9000, 'b'));
    const auto run = [&](Step step) {
        switch (step) {
            case Step::Temp:
                return steps.tempStep();
            case Step::Recent:
                return steps.recentStep();
            case Step::Internet:
                return steps.internetStep();
            case Step::Bins:
                return steps.binsStep();
            case Step::UserDir:
                return steps.userDirStep(chosen);
        }
        return StepResult{};
    };
    const Step all[] = {Step::Temp, Step::Recent, Step::Internet, Step::Bins, Step::UserDir};
    std::array<StepResult, 5> measured;
    steps.setAction(Action::Measure);
    const auto before = test::snapshot(sandbox.root());
    for (const Step step : all) resultOf(measured, step) = run(step);
    EXPECT_EQ(test::snapshot(sandbox.root()), before) << "a measure changed the tree";
    steps.setAction(Action::Delete);
    for (const Step step : all) {
        SCOPED_TRACE(static_cast<int>(step));
        const StepResult deleted = run(step);
        EXPECT_EQ(resultOf(measured, step).tally, deleted.tally);
        EXPECT_EQ(resultOf(measured, step).obstacle, deleted.obstacle);
    }
    for (const HANDLE handle : held) CloseHandle(handle);
    EXPECT_EQ(resultOf(measured, Step::UserDir).tally.removed, 6u);
    EXPECT_EQ(listing(chosen), "busy");
    EXPECT_EQ(listing(*cache), "busy");
    EXPECT_EQ(test::listing(trash + "\\files"), "");
    EXPECT_EQ(listing(browserCache), "");
    EXPECT_TRUE(test::exists(*local + "\\pip\\Cache\\http\\blob"));
    for (const char* top : {"\\Google", "\\pip"}) {
        std::error_code ignored;
        std::filesystem::remove_all(test::nativePath(*local + top), ignored);
    }
}

TEST_F(Win32FileSystemTest, FolderToEmptyRefusesRootsAndTheProfile) {
    writeFile(sandbox.path("ok\\x"));
    EXPECT_EQ(fileSystem.folderToEmpty(sandbox.path("ok")), sandbox.path("ok") + "\\");
    EXPECT_EQ(fileSystem.folderToEmpty(sandbox.path("ok") + "\\"), sandbox.path("ok") + "\\");
    const char* profile = std::getenv("USERPROFILE");
    ASSERT_NE(profile, nullptr);
    const std::string profileParent =
        std::string(profile).substr(0, std::string(profile).find_last_of('\\'));
    for (const std::string& text :
         {std::string("C:\\"), std::string("C:"), std::string("C:ok"), std::string("\\ok"),
          std::string(profile), profileParent, sandbox.path("ok\\x"), sandbox.path("missing"),
          std::string(""), std::string("\\\\.\\C:\\"), std::string("\\\\?\\GLOBALROOT\\Device"),
          std::string("//./PhysicalDrive0")}) {
        EXPECT_EQ(fileSystem.folderToEmpty(text), std::nullopt) << text;
    }
    // Read as the system reads it, the profile's parent is the folder of all profiles.
    EXPECT_EQ(
        fileSystem.checkFolderToEmpty(std::string(profile) + "\\..", FolderOrigin::User).refusal,
        FolderRefusal::Home);
}

// The shared profile and every other profile of the system are refused as the user's own is:
// the profile and any folder holding it, not what lies in it.
TEST_F(Win32FileSystemTest, OtherProfilesAreRefusedAsTheUsersOwn) {
    const auto refusalOf = [this](const std::string& text) {
        return fileSystem.checkFolderToEmpty(text, FolderOrigin::User).refusal;
    };
    PWSTR known = nullptr;
    ASSERT_EQ(SHGetKnownFolderPath(FOLDERID_UserProfiles, 0, nullptr, &known), S_OK);
    const std::string profiles = win32::utf8(known);
    CoTaskMemFree(known);
    ASSERT_EQ(SHGetKnownFolderPath(FOLDERID_Public, 0, nullptr, &known), S_OK);
    const std::string shared = win32::utf8(known);
    CoTaskMemFree(known);
    test::makeFolder(shared + "\\Documents");
    test::makeFolder(profiles + "\\bob\\Documents");
    test::requireInsideTestCommand(profiles + "\\bob");
    EXPECT_EQ(refusalOf(shared), FolderRefusal::UsersHome) << shared;
    EXPECT_EQ(refusalOf(profiles + "\\bob"), FolderRefusal::UsersHome);
    EXPECT_EQ(refusalOf(profiles + "\\bob\\Documents"), FolderRefusal::None);
    refusalOf("");  // lets go of the folder the last check held open
    std::filesystem::remove_all(test::nativePath(profiles + "\\bob"));
}

// Under Wine a drive that maps the Unix tree (here y:, mapping "/" for this test alone): what it
// reaches outside the prefix is checked as the Linux program checks it, the user database's
// people's homes among it. It is only checked: nothing is emptied.
TEST(Win32FileSystem, UnixFoldersThroughADriveAreCheckedAsOnLinux) {
    if (GetFileAttributesW(L"Y:\\etc") == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "no drive maps the Unix root here";
    test::Sandbox sandbox;
    Win32FileSystem fileSystem;
    const std::pair<const char*, FolderRefusal> cases[] = {
        {"Y:\\", FolderRefusal::Root},         {"Y:\\etc", FolderRefusal::Protected},
        {"Y:\\usr", FolderRefusal::Protected}, {"Y:\\boot", FolderRefusal::Protected},
        {"Y:\\var", FolderRefusal::Protected}, {"Y:\\var\\tmp", FolderRefusal::Protected},
        {"Y:\\srv", FolderRefusal::Protected}, {"Y:\\proc", FolderRefusal::Protected},
        {"Y:\\mnt", FolderRefusal::Disks},     {"Y:\\root", FolderRefusal::UsersHome},
    };
    for (const auto& [folder, refusal] : cases) {
        if (GetFileAttributesW(win32::wide(folder).c_str()) == INVALID_FILE_ATTRIBUTES) continue;
        EXPECT_EQ(fileSystem.checkFolderToEmpty(folder, FolderOrigin::User).refusal, refusal)
            << folder;
        EXPECT_EQ(fileSystem.checkFolderToEmpty(folder, FolderOrigin::System).refusal, refusal)
            << folder << ", a system folder leading there";
    }
    // A folder of the prefix that is a link out of it (as a temporary folder might be) is
    // checked as the folder it leads to.
    EXPECT_EQ(
        fileSystem
            .checkFolderToEmpty("C:\\smetko-link-fixture\\out-of-prefix", FolderOrigin::System)
            .refusal,
        FolderRefusal::Protected);
}

// Wine makes Documents, Desktop and the like of the profile Unix links to the Unix home; a drive
// that reaches the home (p: maps the build tree, which holds this test's home, as the usual z:
// maps "/") shows them as the home itself. The home, and every folder holding it, stays; so does
// a folder longer than the system takes, which would reach it cut short.
TEST_F(Win32FileSystemTest, WinesLinksToTheHomeAndOverlongTextsAreRefused) {
    const char* profile = std::getenv("USERPROFILE");
    ASSERT_NE(profile, nullptr);
    const auto refusalOf = [this](const std::string& text) {
        return fileSystem.checkFolderToEmpty(text, FolderOrigin::User).refusal;
    };
    const std::string documents = std::string(profile) + "\\Documents";
    EXPECT_EQ(refusalOf(documents), FolderRefusal::Home) << documents;
    EXPECT_EQ(refusalOf("P:\\sandbox"), FolderRefusal::Home) << "holds the Unix home";
    writeFile(sandbox.path("victim\\keep.txt"));
    EXPECT_EQ(refusalOf(sandbox.path("victim") + "\\" + std::string(32'768, 'x')),
              FolderRefusal::TooLong);
    EXPECT_EQ(listing(sandbox.path("victim")), "keep.txt");
}

// A folder of the tree swapped for a Unix link to a folder outside, again and again while the
// tree is emptied (by a swapper the test command started, while "race-on" stands): every folder is
// opened once and emptied through its handle, and what a link leads to is never opened as an item
// of the tree, so nothing outside is ever touched.
TEST_F(Win32FileSystemTest, FolderSwappedForALinkDuringEmptyingReachesNothingOutside) {
    const std::string fixture = "C:\\smetko-link-fixture";
    test::requireInsideTestCommand(fixture);
    const std::wstring race = win32::wide(fixture + "\\race-on");
    const std::wstring paused = win32::wide(fixture + "\\race-paused");
    const auto pause = [&] {
        DeleteFileW(paused.c_str());
        DeleteFileW(race.c_str());
        for (int wait = 0; wait < 400; ++wait) {
            if (GetFileAttributesW(paused.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
            Sleep(5);
        }
        return false;
    };
    ASSERT_TRUE(pause()) << "no swapper: the test command starts one";
    const auto outside = test::snapshot(fixture + "\\race-outside");
    ASSERT_FALSE(outside.empty());
    const std::string target = fixture + "\\race-target";
    for (int round = 0; round < 35; ++round) {
        ASSERT_TRUE(pause());
        for (int i = 0; i < 20; ++i) {
            writeFile(target + "\\sub\\keep-" + std::to_string(i) + ".txt");
            writeFile(target + "\\sub\\inner\\keep.txt");
        }
        CloseHandle(
            CreateFileW(race.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        emptyFolder(fileSystem, target);
    }
    ASSERT_TRUE(pause());
    EXPECT_EQ(test::snapshot(fixture + "\\race-outside"), outside);
}

}  // namespace
}  // namespace smetko
