#include "platform/win32/windows_api.h"

#include "platform/win32/shell_win32.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/win32/utf.h"
#include "support/sandbox.h"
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

// Wine keeps its recycle bin in $XDG_DATA_HOME/Trash, which the test command put in the sandbox.
TEST(Win32Shell, EmptiesTheRecycleBin) {
    const char* data = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(data, nullptr);
    using Translate = WCHAR*(CDECL*)(const char*);
    const auto toDos = reinterpret_cast<Translate>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    if (toDos == nullptr) GTEST_SKIP() << "not under Wine";
    WCHAR* dos = toDos((std::string(data) + "/Trash").c_str());
    ASSERT_NE(dos, nullptr);
    const std::string trash = win32::utf8(dos);
    HeapFree(GetProcessHeap(), 0, dos);
    test::requireInsideTestCommand(trash);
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
    Win32Shell().clearRecentDocuments();
    DWORD size = 0;
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, key, L"MRUListEx", RRF_RT_ANY, nullptr, nullptr, &size);
    EXPECT_NE(status, ERROR_SUCCESS);
}

}  // namespace
}  // namespace smetko
