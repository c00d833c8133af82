#include "platform/win32/windows_api.h"

#include "platform/win32/shell_win32.h"

#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/win32/utf.h"
#include "support/sandbox.h"
#include "support/shell_win32.h"
#include "support/tree.h"

namespace smetko {
namespace {

TEST(Win32Shell, BufferTextEndsAtTheFirstNul) {
    const wchar_t full[] = {L'C', L':', L'\\', L'\0', L'x'};
    EXPECT_EQ(Win32Shell::textOfBuffer(full, 5), std::wstring(L"C:\\"));
    const wchar_t blanks[] = {L' ', L' ', L' '};
    EXPECT_EQ(Win32Shell::textOfBuffer(blanks, 3), std::nullopt);
    const wchar_t empty[] = {L'\0', L' '};
    EXPECT_EQ(Win32Shell::textOfBuffer(empty, 2), std::wstring());
}

TEST(Win32Shell, FoldersLieInThePrefix) {
    Win32Shell shell;
    const auto cache = shell.specialFolderPath(0, SpecialFolder::InternetCache);
    const auto startup = shell.specialFolderPath(0, SpecialFolder::Startup);
    ASSERT_TRUE(cache && startup);
    EXPECT_NE(cache->find("INetCache"), std::string::npos) << *cache;
    EXPECT_NE(startup->find("StartUp"), std::string::npos) << *startup;
    test::requireInsideTestCommand(*cache);
    test::requireInsideTestCommand(*startup);
}

TEST(Win32Shell, EmptiesTheRecycleBin) {
    const std::string trash = test::wineTrash();
    if (trash.empty()) GTEST_SKIP() << "not under Wine";
    test::writeFile(trash + "\\files\\smazaný.txt");
    test::writeFile(trash + "\\info\\smazaný.txt.trashinfo",
                    "[Trash Info]\nPath=/tmp/smazan%C3%BD.txt\nDeletionDate=2026-12-01T10:00:00\n");
    Win32Shell shell;
    // What went is what the shell counted in the bins before, less what it counts after.
    const Tally tally = shell.emptyRecycleBins(0);
    EXPECT_EQ(tally, (Tally{.removed = 1, .bytes = 1}));
    shell.updateRecycleBinIcon();
    EXPECT_EQ(test::listing(trash + "\\files"), "");
    EXPECT_EQ(test::listing(trash + "\\info"), "");
}

// The age rule goes by the date of deletion the bin's shell folder tells: an old item goes for
// good, one deleted within the rule's days, one without a readable date and one dated later than
// now stay.
TEST(Win32Shell, BinsRuleKeepsWhatWasDeletedWithinItsDays) {
    const std::string trash = test::wineTrash();
    if (trash.empty()) GTEST_SKIP() << "not under Wine";
    const std::int64_t now = std::time(nullptr);
    constexpr std::int64_t day = 86400, hour = 3600;
    const auto deleted = [&](const std::string& name, std::optional<std::int64_t> ago) {
        test::writeFile(trash + "\\files\\" + name, "12345");
        std::string record = "[Trash Info]\nPath=/tmp/" + name + "\n";
        if (ago) {
            const std::time_t when = static_cast<std::time_t>(now - *ago);
            char date[32];
            std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", std::localtime(&when));
            record += std::string("DeletionDate=") + date + "\n";
        }
        test::writeFile(trash + "\\info\\" + name + ".trashinfo", record);
    };
    deleted("today", 0);
    deleted("six days", 6 * day);
    deleted("almost a week", 7 * day - hour);
    deleted("just over a week", 7 * day + hour);
    deleted("long ago", 400 * day);
    deleted("undated", std::nullopt);
    deleted("future", -30 * day);
    // One deleted the usual way, through the shell, just now.
    test::Sandbox sandbox;
    const std::string recycled = sandbox.path("recycled.txt");
    test::writeFile(recycled, "12345");
    std::wstring from = win32::wide(recycled) + L'\0';  // a list of paths, ended by an empty one
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    ASSERT_EQ(SHFileOperationW(&operation), 0);
    ASSERT_FALSE(test::exists(recycled));
    Win32Shell shell;
    shell.keepDeletedSince(now - 7 * day);
    shell.setAction(Action::Measure);
    const Tally measured = shell.emptyRecycleBins(0);
    EXPECT_EQ(measured.removed, 2u);
    EXPECT_EQ(measured.young, 6u);
    shell.setAction(Action::Delete);
    const Tally tally = shell.emptyRecycleBins(0);
    EXPECT_EQ(tally, (Tally{.removed = 2, .bytes = 10, .young = 6}));
    EXPECT_EQ(test::listing(trash + "\\files"),
              "almost a week future recycled.txt six days today undated");
    shell.keepDeletedSince(std::nullopt);
    EXPECT_EQ(shell.emptyRecycleBins(0).removed, 6u);
    EXPECT_EQ(test::listing(trash + "\\files"), "");
}

// A folder in the bin goes with all it holds, and its size counts, with an age rule and without
// (Wine's shell alone can empty neither a folder that holds anything nor count what it holds).
TEST(Win32Shell, FolderInTheBinGoesWholeAndCounts) {
    const std::string trash = test::wineTrash();
    if (trash.empty()) GTEST_SKIP() << "not under Wine";
    const auto trashed = [&](const std::string& name, const char* date) {
        test::writeFile(trash + "\\files\\" + name + "\\a.txt", std::string(100'000, 'a'));
        test::writeFile(trash + "\\files\\" + name + "\\sub\\b.txt", std::string(200'000, 'b'));
        test::writeFile(trash + "\\info\\" + name + ".trashinfo",
                        "[Trash Info]\nPath=/tmp/" + name + "\nDeletionDate=" + date + "\n");
    };
    const std::int64_t now = std::time(nullptr);
    const std::time_t today = static_cast<std::time_t>(now);
    char todayText[32];
    std::strftime(todayText, sizeof todayText, "%Y-%m-%dT%H:%M:%S", std::localtime(&today));
    trashed("stará složka", "2020-01-01T10:00:00");
    trashed("nová složka", todayText);
    test::writeFile(trash + "\\files\\f.txt", std::string(5'000, 'f'));
    test::writeFile(trash + "\\info\\f.txt.trashinfo",
                    "[Trash Info]\nPath=/tmp/f.txt\nDeletionDate=2020-01-01T10:00:00\n");
    Win32Shell shell;
    shell.keepDeletedSince(now - 7 * 86400);
    shell.setAction(Action::Measure);
    const Tally measured = shell.emptyRecycleBins(0);
    shell.setAction(Action::Delete);
    const Tally kept = shell.emptyRecycleBins(0);
    EXPECT_EQ(kept, measured);
    EXPECT_EQ(kept, (Tally{.removed = 5, .bytes = 305'000, .young = 1}))
        << "the old folder, its three items and the file; the new folder stays";
    EXPECT_EQ(test::listing(trash + "\\files"), "nová složka");
    EXPECT_EQ(test::listing(trash + "\\files\\nová složka"), "a.txt sub");
    shell.keepDeletedSince(std::nullopt);
    shell.setAction(Action::Measure);
    const Tally measuredAll = shell.emptyRecycleBins(0);
    shell.setAction(Action::Delete);
    const Tally all = shell.emptyRecycleBins(0);
    EXPECT_EQ(all, measuredAll);
    EXPECT_EQ(all, (Tally{.removed = 4, .bytes = 300'000}));
    EXPECT_EQ(test::listing(trash + "\\files"), "");
    EXPECT_EQ(test::listing(trash + "\\info"), "");
}

// The list goes, and so do the shortcuts of the Recent folder (which Wine's shell leaves), as
// counted before: the result says what went.
TEST(Win32Shell, ClearsTheRecentDocumentsList) {
    test::Sandbox sandbox;
    const wchar_t* key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RecentDocs";
    HKEY recent = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &recent, nullptr),
              ERROR_SUCCESS);
    const BYTE entry[] = {'x', 0, 0, 0};
    RegSetValueExW(recent, L"MRUListEx", 0, REG_BINARY, entry, sizeof entry);
    RegCloseKey(recent);
    PWSTR known = nullptr;
    ASSERT_EQ(SHGetKnownFolderPath(FOLDERID_Recent, KF_FLAG_CREATE, nullptr, &known), S_OK);
    const std::string folder = win32::utf8(known);
    CoTaskMemFree(known);
    test::requireInsideTestCommand(folder);
    test::writeFile(folder + "\\zpráva.txt.lnk", std::string(1'000, 'l'));
    test::writeFile(folder + "\\fotky.lnk", std::string(500, 'l'));
    test::writeFile(folder + "\\desktop.ini", "[.ShellClassInfo]");
    Win32Shell shell;
    shell.setAction(Action::Measure);
    EXPECT_EQ(shell.clearRecentDocuments(), (Tally{.removed = 2, .bytes = 1'500}));
    EXPECT_EQ(test::listing(folder), "desktop.ini fotky.lnk zpráva.txt.lnk");
    shell.setAction(Action::Delete);
    EXPECT_EQ(shell.clearRecentDocuments(), (Tally{.removed = 2, .bytes = 1'500}));
    EXPECT_EQ(test::listing(folder), "desktop.ini");
    DWORD size = 0;
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, key, L"MRUListEx", RRF_RT_ANY, nullptr, nullptr, &size);
    EXPECT_NE(status, ERROR_SUCCESS);
}

}  // namespace
}  // namespace smetko
