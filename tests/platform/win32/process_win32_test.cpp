#include "platform/win32/process_win32.h"

#include <gtest/gtest.h>

namespace smetko {
namespace {

TEST(Win32Process, ArgumentsFollowTheProgramNameAndItsBlanks) {
    struct Case {
        const wchar_t* commandLine;
        const wchar_t* arguments;
    };
    const Case cases[] = {
        {L"\"C:\\Program Files\\Smetko\\Smetko.exe\" /u1", L"/u1"},
        {L"\"C:\\Program Files\\Smetko\\Smetko.exe\"/U2", L"/U2"},
        {L"C:\\Smetko\\Smetko.exe   /u1 /u2 ", L"/u1 /u2 "},
        {L"Smetko.exe", L""},
        {L"\"C:\\unterminated", L""},
        {L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Win32Process::argumentsOf(c.commandLine), c.arguments);
    }
}

TEST(Win32Process, ProgramFolderOfARootKeepsItsSeparator) {
    EXPECT_EQ(Win32Process::folderOf(L"C:\\Program Files\\Smetko\\Smetko.exe"),
              L"C:\\Program Files\\Smetko");
    EXPECT_EQ(Win32Process::folderOf(L"D:\\Smetko.exe"), L"D:\\");
    EXPECT_EQ(Win32Process::folderOf(L"\\\\server\\share\\Smetko.exe"), L"\\\\server\\share");
    // The help path is joined without looking: a root gives two separators in a row.
    EXPECT_EQ(Win32Process::folderOf(L"D:\\Smetko.exe") + L"\\help.chm>Main",
              L"D:\\\\help.chm>Main");
}

TEST(Win32Process, NamedMutexAdmitsOneInstance) {
    Win32Process first;
    Win32Process second;
    EXPECT_FALSE(first.earlierInstanceRunning());
    EXPECT_TRUE(second.earlierInstanceRunning());
}

TEST(Win32Process, DateTextIsTheShortDate) {
    const std::string text = Win32Process().todayDateText();
    EXPECT_GE(text.size(), 6u);
    EXPECT_NE(text.find_first_of("0123456789"), std::string::npos);
}

}  // namespace
}  // namespace smetko
