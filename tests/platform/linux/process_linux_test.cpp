#include "platform/linux/process_linux.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <clocale>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>

#include "support/sandbox.h"
#include "support/tree.h"

namespace smetko {
namespace {

TEST(LinuxProcess, ArgumentsAreJoinedBySingleBlanks) {
    EXPECT_EQ(LinuxProcess({}, {}).argumentText(), "");
    EXPECT_EQ(LinuxProcess({"/U1"}, {}).argumentText(), "/U1");
    EXPECT_EQ(LinuxProcess({"/u1", "/u2"}, {}).argumentText(), "/u1 /u2");
    EXPECT_EQ(LinuxProcess({"", "x y"}, {}).argumentText(), " x y");
}

LinuxProcess startHere() {
    return LinuxProcess({}, LinuxProcess::defaultSettingsFolder());
}

// One instance at a time, also when the lock file cannot be had (the socket then tells), and
// whatever else two starts' environments say: only the settings decide.
TEST(LinuxProcess, OneInstanceAtATimeWhateverStandsWhereTheLockGoes) {
    struct Case {
        const char* what;
        std::function<void(test::Sandbox&)> prepare;
        std::function<void(test::Sandbox&)> beforeSecond = [](test::Sandbox&) {};
        bool rootOnly = false;
    };
    const Case cases[] = {
        {"nothing in the way", [](test::Sandbox&) {}},
        {"a dangling link in place of the lock file",
         [](test::Sandbox& s) {
             test::makeFolder(s.path("home/.config/Smetko"));
             symlink(s.path("nowhere").c_str(), s.path("home/.config/Smetko/smetko.lock").c_str());
         }},
        {"another user's lock file",
         [](test::Sandbox& s) {
             const std::string lock = s.path("home/.config/Smetko/smetko.lock");
             test::writeFile(lock);
             chown(lock.c_str(), 65534, 65534);
         },
         [](test::Sandbox&) {}, true},
        {"no place for a lock file at all",
         [](test::Sandbox& s) {
             const std::string file = s.path("not-a-folder");
             test::writeFile(file, "x");
             setenv("XDG_CONFIG_HOME", file.c_str(), 1);
         }},
        // A logon entry and a terminal reached through su: another runtime folder, and the same
        // settings folder spelled through a link.
        {"the second start with another runtime folder and another spelling of the settings",
         [](test::Sandbox&) {},
         [](test::Sandbox& s) {
             test::makeFolder(s.path("other-run"));
             setenv("XDG_RUNTIME_DIR", s.path("other-run").c_str(), 1);
             symlink(s.path("home/.config").c_str(), s.path("config-link").c_str());
             setenv("XDG_CONFIG_HOME", s.path("config-link").c_str(), 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.rootOnly && geteuid() != 0) continue;
        test::Sandbox sandbox;
        c.prepare(sandbox);
        auto first = std::make_unique<LinuxProcess>(std::vector<std::string>{},
                                                    LinuxProcess::defaultSettingsFolder());
        EXPECT_FALSE(first->earlierInstanceRunning());
        EXPECT_FALSE(first->earlierInstanceRunning()) << "asking again changes nothing";
        c.beforeSecond(sandbox);
        LinuxProcess second = startHere();
        EXPECT_TRUE(second.earlierInstanceRunning());
        first.reset();
        EXPECT_FALSE(second.earlierInstanceRunning()) << "released when the first ends";
    }
}

// A second start asks the first for its window; the first takes the request from its socket.
// The lock decides, not the front socket: with its name taken by someone else and the settings
// folder read-only, the first start still runs (it only cannot be asked for its window), and a
// file deleted in the folder under it lets no second one run.
TEST(LinuxProcess, TheLockDecidesNotTheFrontSocket) {
    test::Sandbox sandbox;
    const std::string folder = LinuxProcess::defaultSettingsFolder();
    test::makeFolder(folder);
    LinuxProcess first = startHere();
    const std::string name = first.socketName();
    const int squatter = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    name.copy(address.sun_path + 1, sizeof address.sun_path - 2);
    ASSERT_EQ(bind(squatter, reinterpret_cast<const sockaddr*>(&address),
                   static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size())),
              0);
    chmod(folder.c_str(), 0500);
    EXPECT_FALSE(first.earlierInstanceRunning()) << "it runs";
    EXPECT_EQ(first.frontRequests(), -1) << "but cannot be asked for its window";
    test::writeFile(folder + "/smetko.lock");
    std::remove((folder + "/smetko.lock").c_str());
    LinuxProcess second = startHere();
    EXPECT_TRUE(second.earlierInstanceRunning());
    chmod(folder.c_str(), 0700);
    close(squatter);
}

TEST(LinuxProcess, SecondStartAsksTheFirstForItsWindow) {
    test::Sandbox sandbox;
    LinuxProcess first = startHere();
    ASSERT_FALSE(first.earlierInstanceRunning());
    ASSERT_GE(first.frontRequests(), 0);
    EXPECT_FALSE(first.takeFrontRequest()) << "nothing asked yet";
    LinuxProcess second = startHere();
    ASSERT_TRUE(second.earlierInstanceRunning());
    EXPECT_EQ(second.frontRequests(), -1);
    second.bringEarlierInstanceToFront();
    EXPECT_TRUE(first.takeFrontRequest());
    EXPECT_FALSE(first.takeFrontRequest()) << "one request, taken once";
}

// Stored and shown in one Czech form, whatever the locale; today in the locale's short form, as
// earlier versions stored it, still counts as today.
TEST(LinuxProcess, DateTextIsCzechAndEarlierFormsStillCount) {
    const char* saved = std::getenv("LC_ALL");
    const std::string previous = saved ? saved : "";
    setenv("LC_ALL", "C", 1);
    LinuxProcess process({}, {});
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    const std::string czech = std::to_string(local->tm_mday) + ". " +
                              std::to_string(local->tm_mon + 1) + ". " +
                              std::to_string(local->tm_year + 1900);
    EXPECT_EQ(process.todayDateText(), czech);
    char earlier[32];
    std::strftime(earlier, sizeof earlier, "%m/%d/%y", local);
    EXPECT_TRUE(process.isToday(czech));
    EXPECT_TRUE(process.isToday(earlier));
    EXPECT_FALSE(process.isToday("1. 1. 1999"));
    EXPECT_FALSE(process.isToday(""));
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
