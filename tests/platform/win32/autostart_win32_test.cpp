#include "platform/win32/windows_api.h"

#include "platform/win32/autostart_win32.h"

#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "platform/win32/shell_win32.h"
#include "platform/win32/utf.h"
#include "startup/startup_shortcut.h"
#include "support/sandbox.h"
#include "support/scripted_process.h"
#include "support/shell_win32.h"

namespace smetko {
namespace {

using startup::ShortcutOutcome;

using test::readLink;

bool exists(const std::string& path) {
    return GetFileAttributesW(win32::wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

class Win32AutostartTest : public ::testing::Test {
  protected:
    ShortcutOutcome save(bool enabled, bool profile1, bool profile2) {
        const auto entry = startup::getStartupShortcutPath(shell, 0, autostart);
        if (entry) test::requireInsideTestCommand(*entry);
        return startup::updateStartupShortcut(autostart, enabled, profile1, profile2,
                                              startup::getProgramExePath(process, autostart),
                                              entry);
    }

    test::Sandbox sandbox;
    Win32Shell shell;
    Win32Autostart autostart;
    test::ScriptedProcess process;
};

TEST_F(Win32AutostartTest, ShortcutIsMadeReplacedAndRemovedInTheStartupFolder) {
    const auto folder = shell.specialFolderPath(0, SpecialFolder::Startup);
    ASSERT_TRUE(folder);
    const std::string entry = *folder + "\\Smetko.lnk";
    process.folder = sandbox.path("Program Files\\Smetko");
    CreateDirectoryW(win32::wide(sandbox.path("Program Files")).c_str(), nullptr);
    CreateDirectoryW(win32::wide(process.folder).c_str(), nullptr);
    const std::string program = process.folder + "\\Smetko.exe";
    CloseHandle(CreateFileW(win32::wide(program).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));

    ASSERT_EQ(save(true, false, true), ShortcutOutcome::Done);
    auto link = readLink(entry);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->target, program);
    EXPECT_EQ(link->arguments, "/u2");
    EXPECT_EQ(link->description, "Smetko");

    ASSERT_EQ(save(true, true, false), ShortcutOutcome::Done);
    link = readLink(entry);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->arguments, "/u1");
    ASSERT_EQ(save(true, false, false), ShortcutOutcome::Done);
    EXPECT_EQ(readLink(entry)->arguments, "");

    EXPECT_EQ(save(false, true, false), ShortcutOutcome::Done);
    EXPECT_FALSE(exists(entry));
    EXPECT_EQ(save(false, true, false), ShortcutOutcome::Done) << "nothing to remove is no failure";
}

TEST_F(Win32AutostartTest, ProgramPathHasOneSeparatorBeforeTheFixedName) {
    const std::pair<const char*, const char*> cases[] = {
        {"D:\\", "D:\\Smetko.exe"},
        {"C:\\Program Files\\Smetko", "C:\\Program Files\\Smetko\\Smetko.exe"},
        {"C:\\Programy\\Čistič", "C:\\Programy\\Čistič\\Smetko.exe"},
    };
    for (const auto& [folder, path] : cases) {
        process.folder = folder;
        EXPECT_EQ(startup::getProgramExePath(process, autostart), path);
    }
}

// Without its Startup folder the prefix gets no shortcut anywhere, and the save says so.
TEST_F(Win32AutostartTest, NoStartupFolderCreatesNothing) {
    const auto folder = shell.specialFolderPath(0, SpecialFolder::Startup);
    ASSERT_TRUE(folder);
    test::requireInsideTestCommand(*folder);
    const std::string aside = *folder + ".aside";
    ASSERT_TRUE(MoveFileW(win32::wide(*folder).c_str(), win32::wide(aside).c_str()));
    // The folder was checked above, before it went aside (the check resolves only what exists).
    const auto entry = startup::getStartupShortcutPath(shell, 0, autostart);
    const ShortcutOutcome outcome = startup::updateStartupShortcut(
        autostart, true, true, false, "C:\\Program Files\\Smetko\\Smetko.exe", entry);
    const bool madeAnyway = exists(*folder + "\\Smetko.lnk");
    RemoveDirectoryW(win32::wide(*folder).c_str());
    MoveFileW(win32::wide(aside).c_str(), win32::wide(*folder).c_str());
    EXPECT_EQ(outcome, ShortcutOutcome::NotCreated);
    EXPECT_FALSE(madeAnyway);
    EXPECT_FALSE(exists(aside + "\\Smetko.lnk"));
}

}  // namespace
}  // namespace smetko
