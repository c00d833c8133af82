#include "platform/linux/process_linux.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>

#include "support/sandbox.h"

namespace smetko {
namespace {

TEST(LinuxProcess, ArgumentsAreJoinedBySingleBlanks) {
    EXPECT_EQ(LinuxProcess({}, "").argumentText(), "");
    EXPECT_EQ(LinuxProcess({"/U1"}, "").argumentText(), "/U1");
    EXPECT_EQ(LinuxProcess({"/u1", "/u2"}, "").argumentText(), "/u1 /u2");
    EXPECT_EQ(LinuxProcess({"", "x y"}, "").argumentText(), " x y");
}

TEST(LinuxProcess, OneLockHolderAtATime) {
    test::Sandbox sandbox;
    const std::string folder = LinuxProcess::defaultLockFolder();
    EXPECT_EQ(folder, sandbox.path("run"));
    auto first = std::make_unique<LinuxProcess>(std::vector<std::string>{}, folder);
    LinuxProcess second({}, folder);
    EXPECT_FALSE(first->earlierInstanceRunning());
    EXPECT_TRUE(second.earlierInstanceRunning());
    first.reset();
    EXPECT_FALSE(second.earlierInstanceRunning());
}

TEST(LinuxProcess, DateTextFollowsTheUsersTimeLocale) {
    const char* saved = std::getenv("LC_ALL");
    const std::string previous = saved ? saved : "";
    setenv("LC_ALL", "C", 1);
    const std::string text = LinuxProcess({}, "").todayDateText();
    const std::time_t now = std::time(nullptr);
    char expected[32];
    std::strftime(expected, sizeof expected, "%m/%d/%y", std::localtime(&now));
    EXPECT_EQ(text, expected);
    if (saved)
        setenv("LC_ALL", previous.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

TEST(LinuxProcess, ProgramFolderIsTheExecutablesFolder) {
    const std::string folder = LinuxProcess({}, "").programFolder();
    EXPECT_TRUE(folder.ends_with("/tests/platform")) << folder;
}

}  // namespace
}  // namespace smetko
