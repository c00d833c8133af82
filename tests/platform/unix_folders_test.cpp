#include "platform/unix_folders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace smetko::unix_folders {
namespace {

// The people's homes of a user database as it stands, odd lines and all: root's and those of
// the people's numbers, never a system account's, a relative home or a line that is no entry.
TEST(UnixFolders, PeoplesHomesComeFromTheirLinesOnly) {
    const std::string_view database =
        "root:x:0:0:root:/root:/bin/sh\n"
        "daemon:x:1:1::/usr/sbin:/usr/sbin/nologin\n"
        "man:x:6:12::/var/cache/man:/usr/sbin/nologin\n"
        "bob:x:1500:1500:Bob,,,:/home/bob/:/bin/bash\n"
        "nobody:x:65534:65534::/nonexistent:/usr/sbin/nologin\n"
        "odd:x:1600:1600::relative/home:/bin/sh\n"
        "torn:x:1700\n"
        "number:x:1x00:1:::/home/x\n"
        "\n"
        "eve:x:59999:59999::/srv/eve:/bin/sh";
    EXPECT_THAT(peoplesHomes(database), ::testing::ElementsAre("/root", "/home/bob", "/srv/eve"));
}

TEST(UnixFolders, SystemFoldersByTheirPaths) {
    for (const char* folder : {"/etc", "/usr/share", "/boot", "/run/user/1000", "/dev/shm", "/proc",
                               "/lib64", "/var", "/var/lib/x"})
        EXPECT_TRUE(isProtected(folder, FolderOrigin::User, true)) << folder;
    for (const char* folder : {"/home/bob/x", "/tmp", "/srv2", "/libre", "/etcetera"})
        EXPECT_FALSE(isProtected(folder, FolderOrigin::User, true)) << folder;
    EXPECT_FALSE(isProtected("/var/tmp", FolderOrigin::User, true));
    EXPECT_TRUE(isProtected("/var/tmp", FolderOrigin::User, false)) << "another user's";
    EXPECT_FALSE(isProtected("/var/cache/x", FolderOrigin::System, false));
}

}  // namespace
}  // namespace smetko::unix_folders
