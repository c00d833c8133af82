#include "platform/linux/process_linux.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>

#include "support/sandbox.h"

namespace smetko {
namespace {

TEST(LinuxProcess, ArgumentsAreJoinedBySingleBlanks) {
    EXPECT_EQ(LinuxProcess({}, {}).argumentText(), "");
    EXPECT_EQ(LinuxProcess({"/U1"}, {}).argumentText(), "/U1");
    EXPECT_EQ(LinuxProcess({"/u1", "/u2"}, {}).argumentText(), "/u1 /u2");
    EXPECT_EQ(LinuxProcess({"", "x y"}, {}).argumentText(), " x y");
}

// One instance at a time, also when a lock file cannot be had: the next place or the socket
// tells, and a start that cannot tell ends.
TEST(LinuxProcess, OneInstanceAtATimeWhateverStandsWhereTheLockGoes) {
    struct Case {
        const char* what;
        std::function<void(test::Sandbox&)> prepare;
        bool rootOnly = false;
    };
    const Case cases[] = {
        {"nothing in the way", [](test::Sandbox&) {}},
        {"a dangling link in place of the lock file",
         [](test::Sandbox& s) {
             symlink(s.path("nowhere").c_str(), s.path("run/smetko.lock").c_str());
         }},
        {"a file in place of the runtime folder",
         [](test::Sandbox& s) {
             const std::string file = s.path("runtime-file");
             std::ofstream(file) << "x";
             setenv("XDG_RUNTIME_DIR", file.c_str(), 1);
         }},
        {"another user's lock file",
         [](test::Sandbox& s) {
             const std::string lock = s.path("run/smetko.lock");
             std::ofstream(lock) << "";
             chown(lock.c_str(), 65534, 65534);
         },
         true},
        {"no place for a lock file at all",
         [](test::Sandbox& s) {
             const std::string file = s.path("not-a-folder");
             std::ofstream(file) << "x";
             setenv("XDG_RUNTIME_DIR", file.c_str(), 1);
             setenv("XDG_CONFIG_HOME", file.c_str(), 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.rootOnly && geteuid() != 0) continue;
        test::Sandbox sandbox;
        c.prepare(sandbox);
        auto first = std::make_unique<LinuxProcess>(std::vector<std::string>{},
                                                    LinuxProcess::defaultLockFolders());
        LinuxProcess second({}, LinuxProcess::defaultLockFolders());
        EXPECT_FALSE(first->earlierInstanceRunning());
        EXPECT_FALSE(first->earlierInstanceRunning()) << "asking again changes nothing";
        EXPECT_TRUE(second.earlierInstanceRunning());
        first.reset();
        EXPECT_FALSE(second.earlierInstanceRunning()) << "released when the first ends";
    }
}

TEST(LinuxProcess, DateTextFollowsTheUsersTimeLocale) {
    const char* saved = std::getenv("LC_ALL");
    const std::string previous = saved ? saved : "";
    setenv("LC_ALL", "C", 1);
    const std::string text = LinuxProcess({}, {}).todayDateText();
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
    const std::string folder = LinuxProcess({}, {}).programFolder();
    EXPECT_TRUE(folder.ends_with("/tests/platform")) << folder;
}

}  // namespace
}  // namespace smetko
