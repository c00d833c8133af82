#include "platform/win32/windows_api.h"

#include "platform/win32/file_system_win32.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <cstdlib>

#include "cleaning/cleaning_steps.h"
#include "platform/win32/utf.h"
#include "support/sandbox.h"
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
}

// Wine has no links of its own; the test command made a Unix link to a folder beside a folder
// to be emptied. Whatever the link shows, it must never be entered.
// Unix links under Wine: one to a folder shows as a reparse point, one to a file as a plain
// file. Neither may lead a deletion to its target, also one outside every drive.
TEST_F(Win32FileSystemTest, LinksNeverLeadADeletionToTheirTargets) {
    const std::string fixture = "C:\\smetko-link-fixture";
    test::requireInsideTestCommand(fixture);
    ASSERT_EQ(listing(fixture + "\\target"), "beyond-link file-link link-out plain.txt");
    const auto outside = test::snapshot(fixture + "\\outside");
    ASSERT_FALSE(outside.empty());
    const char* sandboxRoot = std::getenv("SMETKO_SANDBOX");
    ASSERT_NE(sandboxRoot, nullptr);
    const std::string beyond = std::string(sandboxRoot) + "/beyond.txt";
    emptyFolder(fileSystem, fixture + "\\target");
    EXPECT_EQ(test::snapshot(fixture + "\\outside"), outside);
    EXPECT_EQ(listing(fixture + "\\target"), "beyond-link file-link link-out")
        << "the plain file goes; what leads elsewhere stays";
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(beyond))) << beyond;
    // The sweep is the other walker: nothing it lists leads through the link either.
    auto folder = fileSystem.GetFolder(fixture + "\\target");
    ASSERT_NE(folder, nullptr);
    folder->SubFolders([](Folder& sub) { ADD_FAILURE() << "entered " << sub.Path(); });
}

}  // namespace
}  // namespace smetko
