#include "platform/linux/file_system_linux.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sched.h>
#include <algorithm>
#include <array>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cleaning/cleaning_steps.h"
#include "platform/linux/shell_linux.h"
#include "platform/linux/walk.h"
#include "platform/platform.h"
#include "support/logging_file_system.h"
#include "support/sandbox.h"
#include "support/tree.h"

namespace smetko {
namespace {

namespace fs = std::filesystem;
using test::exists;
using test::listing;
using test::writeFile;

// The standard hostile tree: everything a careless walker would follow, trip over or misname.
// `target` is to be emptied; `outside` must come through byte for byte.
struct HostileTree {
    explicit HostileTree(const test::Sandbox& sandbox, const std::string& place = "target")
        : target(sandbox.path(place)), outside(sandbox.path("outside")) {
        writeFile(outside + "/precious.txt", "keep me");
        writeFile(outside + "/dir/keep.txt", "keep me too");
        writeFile(target + "/plain.txt");
        fs::create_symlink(outside + "/precious.txt", target + "/link-to-file");
        fs::create_symlink(outside + "/dir", target + "/link-to-folder");
        test::makeFolder(target + "/nested");
        test::makeFolder(target + "/loop");
        fs::create_symlink(outside, target + "/nested/link-up");
        fs::create_symlink("../loop", target + "/loop/loop");
        writeFile(target + "/readonly.txt");
        chmod((target + "/readonly.txt").c_str(), 0444);
        writeFile(target + "/rodir/inner.txt");
        chmod((target + "/rodir/inner.txt").c_str(), 0444);
        chmod((target + "/rodir").c_str(), 0555);
        writeFile(target + "/unreadable/secret.txt");
        chmod((target + "/unreadable").c_str(), 0);
        for (const char* name :
             {"*", "?", "[a]", "-rf", "with space", "Dočasné žluťoučký", "\xff\xfe bad utf8"}) {
            writeFile(target + "/" + name);
            writeFile(target + "/odd/" + name + "/x");
        }
        writeFile(outside + "/a*b.txt", "a sibling the wildcard must not reach");
        std::string deep = target + "/deep";
        for (int level = 0; level < 120; ++level) deep += "/d";
        writeFile(deep + "/bottom.txt");
        writeFile(target + "/inuse/held.txt");
        held = open((target + "/inuse/held.txt").c_str(), O_RDONLY | O_CLOEXEC);
        writeFile(target + "/inuse/mapped.bin", std::string(4096, 'm'));
        const int mapFd = open((target + "/inuse/mapped.bin").c_str(), O_RDONLY | O_CLOEXEC);
        mapping = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, mapFd, 0);
        close(mapFd);
        mkfifo((target + "/fifo").c_str(), 0600);
        socketFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string socketPath = target + "/sock";
        if (socketPath.size() < sizeof address.sun_path) {
            socketPath.copy(address.sun_path, socketPath.size());
            bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        }
    }
    ~HostileTree() {
        close(held);
        munmap(mapping, 4096);
        close(socketFd);
    }

    // What may stay: items in use with their folders, FIFO and socket; the unreadable folder
    // for an ordinary user (whose permission is what makes it unreadable).
    std::string expectedLeft() const {
        return geteuid() == 0 ? "fifo inuse sock" : "fifo inuse sock unreadable";
    }

    std::string target, outside;
    int held = -1, socketFd = -1;
    void* mapping = nullptr;
};

class LinuxFileSystemTest : public ::testing::Test {
  protected:
    test::Sandbox sandbox;
    // The walks' second thread takes work whatever else runs (the other tests meanwhile), so
    // that what it does is gone through here as well.
    LinuxFileSystem linuxFileSystem{"/proc", [] { return true; }};
    FileSystem& fileSystem = linuxFileSystem;
};

TEST_F(LinuxFileSystemTest, EmptyingAHostileTreeTouchesNothingOutside) {
    HostileTree tree(sandbox);
    const auto outsideBefore = test::snapshot(tree.outside);
    sandbox.requireInside(tree.target);
    const StepResult result = emptyFolder(fileSystem, tree.target);
    EXPECT_EQ(listing(tree.target), tree.expectedLeft());
    // Held, mapped, FIFO and socket stay as in use, each once; the unreadable folder for want of
    // permission. Nothing else stays, and the folders that stay for their sake do not count.
    EXPECT_EQ(result.tally.inUse, 4u);
    EXPECT_EQ(result.tally.readOnly, 0u);
    EXPECT_EQ(result.tally.denied, geteuid() == 0 ? 0u : 1u);
    EXPECT_EQ(result.tally.failed, 0u);
    EXPECT_EQ(listing(tree.target + "/inuse"), "held.txt mapped.bin");
    EXPECT_EQ(test::snapshot(tree.outside), outsideBefore);
}

// The sweep in one walk of the file system, and item by item through the portable collections
// (as a file system without such a walk is swept): the same outcome on the hostile tree.
TEST_F(LinuxFileSystemTest, SweepingAHostileTreeTouchesNothingOutside) {
    for (const bool itemByItem : {false, true}) {
        SCOPED_TRACE(itemByItem ? "item by item" : "in one walk");
        const test::Sandbox own;
        HostileTree tree(own);
        const auto outsideBefore = test::snapshot(tree.outside);
        setenv("XDG_CACHE_HOME", tree.target.c_str(), 1);
        own.requireInside(tree.target);
        auto store = platform::openSettingsStore();
        store->writeSetting("Temp", "Int", "1");
        LinuxShell shell(own.path("no-mount-table"));
        CleaningSteps steps(*store, shell);
        std::unique_ptr<FileSystem> walking = std::make_unique<LinuxFileSystem>();
        // The logging wrapper has no walk of its own for the sweep.
        steps.loadFields(itemByItem ? std::make_unique<test::LoggingFileSystem>(std::move(walking))
                                    : std::move(walking));
        steps.delInternet();
        // Folders without an owner write bit are emptied but stay.
        EXPECT_EQ(listing(tree.target), "fifo inuse rodir sock unreadable");
        EXPECT_EQ(listing(tree.target + "/rodir"), "");
        EXPECT_EQ(listing(tree.target + "/inuse"), "held.txt mapped.bin");
        EXPECT_EQ(test::snapshot(tree.outside), outsideBefore);
        const Tally& tally = resultOf(steps.report, Step::Internet).tally;
        EXPECT_EQ(tally.inUse, 4u);
        // rodir, and the unreadable folder, which has no write bit; an ordinary user, who cannot
        // open it, never reaches it to count it (the cache's folders are gone through one by
        // one, each as the cache it may be).
        EXPECT_EQ(tally.readOnly, geteuid() != 0 ? 1u : 2u);
        EXPECT_EQ(tally.denied + tally.failed, 0u);
    }
}

TEST_F(LinuxFileSystemTest, ReadOnlyItemsNeedForce) {
    writeFile(sandbox.path("t/ro.txt"));
    chmod(sandbox.path("t/ro.txt").c_str(), 0444);
    writeFile(sandbox.path("t/rodir/x"));
    chmod(sandbox.path("t/rodir").c_str(), 0555);
    writeFile(sandbox.path("t/rw/inner-ro"));
    chmod(sandbox.path("t/rw/inner-ro").c_str(), 0444);
    // As a step begins: the picture of items in use is taken after the items were made, so that
    // an inode another process just gave up and these reused does not count as in use.
    fileSystem.beginStep();
    EXPECT_FALSE(fileSystem.DeleteFile(sandbox.path("t/ro.txt"), false, Naming::Literal));
    EXPECT_FALSE(fileSystem.DeleteFolder(sandbox.path("t/rodir"), false, Naming::Literal));
    EXPECT_FALSE(fileSystem.DeleteFolder(sandbox.path("t/rw"), false, Naming::Literal));
    EXPECT_EQ(listing(sandbox.path("t")), "ro.txt rodir rw");
    EXPECT_EQ(listing(sandbox.path("t/rodir")), "x");
    EXPECT_EQ(listing(sandbox.path("t/rw")), "inner-ro");
    EXPECT_TRUE(fileSystem.DeleteFile(sandbox.path("t/*.*"), true));
    EXPECT_TRUE(fileSystem.DeleteFolder(sandbox.path("t/*"), true));
    EXPECT_EQ(listing(sandbox.path("t")), "");
}

TEST_F(LinuxFileSystemTest, WildcardsOnlyInTheLastComponent) {
    writeFile(sandbox.path("a*b/inner/x"));
    writeFile(sandbox.path("a*b/file"));
    writeFile(sandbox.path("aXb/keep"));
    writeFile(sandbox.path("aXb/sub/keep"));
    emptyFolder(fileSystem, sandbox.path("a*b"));
    EXPECT_EQ(listing(sandbox.path("a*b")), "");
    EXPECT_EQ(listing(sandbox.path("aXb")), "keep sub");
    // A literal name made of wildcards names that one item only.
    writeFile(sandbox.path("lit/*"));
    writeFile(sandbox.path("lit/other"));
    // A step of its own: the picture of items in use taken for the step above may hold the
    // inode number a file made since has taken over.
    fileSystem.beginStep();
    EXPECT_TRUE(fileSystem.DeleteFile(sandbox.path("lit/*"), true, Naming::Literal));
    EXPECT_EQ(listing(sandbox.path("lit")), "other");
    EXPECT_FALSE(fileSystem.DeleteFile("relative/*.*", true));
    EXPECT_FALSE(fileSystem.DeleteFolder("", true));
}

TEST_F(LinuxFileSystemTest, FolderToEmptyRefusesRootsHomeAndItsParents) {
    fs::create_symlink("/", sandbox.path("link-to-root"));
    fs::create_symlink(sandbox.path("home"), sandbox.path("link-to-home"));
    writeFile(sandbox.path("home/Stažené/x"));
    EXPECT_EQ(fileSystem.folderToEmpty(sandbox.path("home/Stažené")),
              sandbox.path("home/Stažené/"));
    for (const std::string& text :
         {std::string("/"), sandbox.path("link-to-root"), sandbox.path("link-to-home/"),
          sandbox.path("home/.."), sandbox.root(), std::string("//")}) {
        EXPECT_EQ(fileSystem.folderToEmpty(text), std::nullopt) << text;
    }
}

// Folders no step may empty though they are not the home folder: the kernel's and the devices'
// (as root a walk through /dev would delete device nodes), the system's and the installed
// programs' (with all they hold), the program's own settings, a text longer than any path, and
// every folder once no home folder is known. The system may name its own /var/tmp.
TEST_F(LinuxFileSystemTest, FolderToEmptyRefusesSystemFoldersTheSettingsAndAllWithoutAHome) {
    fs::create_directories(sandbox.path("home/.config/Smetko"));
    fs::create_directories(sandbox.path("data"));
    fs::create_symlink("/dev", sandbox.path("link-to-dev"));
    fs::create_symlink("/etc", sandbox.path("link-to-etc"));
    const bool root = geteuid() == 0;  // /var/tmp belongs to root
    const FolderOrigin user = FolderOrigin::User;
    const FolderOrigin system = FolderOrigin::System;
    struct Case {
        std::string text;
        FolderOrigin origin;
        FolderRefusal refusal;
    };
    const Case cases[] = {
        {"/proc", user, FolderRefusal::System},
        {"/sys", user, FolderRefusal::System},
        {"/dev", user, FolderRefusal::System},
        {"/dev/pts", user, FolderRefusal::System},
        {sandbox.path("link-to-dev"), user, FolderRefusal::System},
        {"/etc", user, FolderRefusal::Protected},
        {sandbox.path("link-to-etc"), user, FolderRefusal::Protected},
        {"/usr", user, FolderRefusal::Protected},
        {"/usr/share", system, FolderRefusal::Protected},
        {"/var", user, FolderRefusal::Protected},
        {"/var/lib", system, FolderRefusal::Protected},
        {"/var/tmp", user, root ? FolderRefusal::None : FolderRefusal::Protected},
        {"/var/tmp", system, FolderRefusal::None},
        {"/bin", user, FolderRefusal::Protected},
        {"/lib", user, FolderRefusal::Protected},
        {sandbox.path("home/.config/Smetko"), user, FolderRefusal::Settings},
        {sandbox.path("home/.config"), user, FolderRefusal::Settings},
        {"/" + std::string(PATH_MAX, 'x'), user, FolderRefusal::TooLong},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fileSystem.checkFolderToEmpty(c.text, c.origin).refusal, c.refusal)
            << c.text.substr(0, 40);
    }
    EXPECT_EQ(fileSystem.folderToEmpty(sandbox.path("data")), sandbox.path("data/"));
    // No HOME and no home in the user database either: there is nothing to keep safe, so
    // nothing is emptied (simulated by a home that resolves to nothing).
    setenv("HOME", sandbox.path("no-such-home").c_str(), 1);
    EXPECT_EQ(fileSystem.checkFolderToEmpty(sandbox.path("data"), user).refusal,
              FolderRefusal::NoHome);
}

// A folder on whose way another user could swap a component is refused: in a folder writable by
// others, unless the sticky bit of a folder of the user's (or root's) keeps the user's entry.
// Folders that hold other people's data are refused: the homes of the system's people (from its
// user database, not only $HOME), /mnt and /media with the disks other users mounted below
// them, /run and /dev/shm; and emptied in a folder shared by all, root leaves others' items.
// All of it in a private mount namespace of its own, with victims of its own: the machine's
// /home, /mnt, /media, /tmp and /etc/passwd are never touched.
TEST_F(LinuxFileSystemTest, FoldersHoldingOtherPeoplesDataAreRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "a private mount namespace needs root";
    const std::string passwd = sandbox.path("passwd");
    writeFile(passwd,
              "root:x:0:0:root:/root:/bin/sh\n"
              "man:x:6:12:man:/var/cache/man:/usr/sbin/nologin\n"
              "bob:x:1500:1500:Bob:/home/bob:/bin/sh\n");
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ends[0]);
        std::string told;
        const auto mounted = [](const char* what, const char* where, const char* options) {
            return mount(what, where, "tmpfs", 0, options) == 0;
        };
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            !mounted("home", "/home", "mode=755") || !mounted("mnt", "/mnt", "mode=755") ||
            !mounted("media", "/media", "mode=755") || !mounted("tmp", "/tmp", "mode=1777") ||
            mount(passwd.c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0) {
            told = "no namespace";
        } else {
            mkdir("/home/bob", 0700);
            chown("/home/bob", 1500, 1500);
            mkdir("/mnt/usb", 0755);
            mounted("usb", "/mnt/usb", "uid=1500,gid=1500");
            mkdir("/mnt/mine", 0755);
            mounted("mine", "/mnt/mine", "mode=755");
            mkdir("/media/bob", 0755);
            mkdir("/media/bob/STICK", 0755);
            mounted("stick", "/media/bob/STICK", "uid=1500,gid=1500");
            mkdir("/tmp/shared", 01777);
            chmod("/tmp/shared", 01777);
            test::writeFile("/tmp/shared/mine", "root's");
            test::writeFile("/tmp/shared/theirs/file", "bob's");
            chown("/tmp/shared/theirs", 1500, 1500);
            chown("/tmp/shared/theirs/file", 1500, 1500);
            LinuxFileSystem fileSystem;  // the system's own user database: the passwd above
            for (const char* folder :
                 {"/home", "/", "/root", "/home/bob", "/mnt", "/media", "/mnt/usb", "/media/bob",
                  "/media/bob/STICK", "/mnt/mine", "/run", "/dev/shm", "/tmp/shared"}) {
                told += std::string(folder) + "=" +
                        std::to_string(static_cast<int>(
                            fileSystem.checkFolderToEmpty(folder, FolderOrigin::User).refusal)) +
                        " ";
            }
            emptyFolder(fileSystem, "/tmp/shared");
            told += "left:" + listing("/tmp/shared");
        }
        static_cast<void>(write(ends[1], told.data(), told.size()));
        _exit(0);
    }
    close(ends[1]);
    std::string told;
    char buffer[1024];
    for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;)
        told.append(buffer, static_cast<std::size_t>(got));
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (told == "no namespace") GTEST_SKIP() << "no private mount namespace here";
    const auto is = [](FolderRefusal refusal) {
        return std::to_string(static_cast<int>(refusal)) + " ";
    };
    EXPECT_EQ(told,
              "/home=" + is(FolderRefusal::UsersHome) + "/=" + is(FolderRefusal::Root) +
                  "/root=" + is(FolderRefusal::UsersHome) +
                  "/home/bob=" + is(FolderRefusal::UsersHome) + "/mnt=" + is(FolderRefusal::Disks) +
                  "/media=" + is(FolderRefusal::Disks) + "/mnt/usb=" + is(FolderRefusal::Disks) +
                  "/media/bob=" + is(FolderRefusal::Disks) +
                  "/media/bob/STICK=" + is(FolderRefusal::Disks) +
                  "/mnt/mine=" + is(FolderRefusal::None) + "/run=" + is(FolderRefusal::Protected) +
                  "/dev/shm=" + is(FolderRefusal::Protected) +
                  "/tmp/shared=" + is(FolderRefusal::None) + "left:theirs");
    // The same user database read from a file: a folder holding a person's home is refused, one
    // inside it or holding only a system account's home is not.
    writeFile(sandbox.path("people/bob/Dokumenty/a.txt"));
    writeFile(sandbox.path("services/man/cache"));
    writeFile(passwd, "bob:x:1500:1500:Bob:" + sandbox.path("people/bob") +
                          ":/bin/sh\nman:x:6:12::" + sandbox.path("services/man") +
                          ":/bin/false\n");
    linuxFileSystem.setUserDatabase(passwd);
    EXPECT_EQ(fileSystem.checkFolderToEmpty(sandbox.path("people"), FolderOrigin::User).refusal,
              FolderRefusal::UsersHome);
    EXPECT_EQ(
        fileSystem.checkFolderToEmpty(sandbox.path("people/bob/Dokumenty"), FolderOrigin::User)
            .refusal,
        FolderRefusal::None);
    EXPECT_EQ(fileSystem.checkFolderToEmpty(sandbox.path("services"), FolderOrigin::User).refusal,
              FolderRefusal::None);
}

TEST_F(LinuxFileSystemTest, FolderOnAWayOthersCouldChangeIsRefused) {
    writeFile(sandbox.path("open/chosen/x"));
    writeFile(sandbox.path("open/link-target/x"));
    writeFile(sandbox.path("sticky/chosen/x"));
    fs::create_symlink(sandbox.path("open/link-target"), sandbox.path("via-open"));
    chmod(sandbox.path("open").c_str(), 0777);
    chmod(sandbox.path("sticky").c_str(), 01777);
    const std::pair<std::string, FolderRefusal> cases[] = {
        {sandbox.path("open/chosen"), FolderRefusal::Swappable},
        {sandbox.path("via-open"), FolderRefusal::Swappable},  // where the link leads counts too
        {sandbox.path("open/../sticky/chosen"), FolderRefusal::None},
        {sandbox.path("sticky/chosen"), FolderRefusal::None},
    };
    for (const auto& [text, refusal] : cases) {
        EXPECT_EQ(fileSystem.checkFolderToEmpty(text, FolderOrigin::User).refusal, refusal) << text;
    }
}

// Root's chosen folder lies in a folder another user owns, who can put a link to one of root's
// folders in its place at any time: once, or again and again while root's runs go on. The folder
// is refused, and nothing of root's is ever emptied.
TEST_F(LinuxFileSystemTest, ChosenFolderAnotherUserCanSwapEmptiesNothingOfRoots) {
    if (geteuid() != 0) GTEST_SKIP() << "the attack is on root's chosen folder";
    const std::string theirs = sandbox.path("theirs");
    const std::string victim = sandbox.path("victim");
    for (int i = 0; i < 20; ++i) writeFile(victim + "/keep-" + std::to_string(i), "precious");
    writeFile(theirs + "/real/x");
    chmod(sandbox.root().c_str(), 0711);  // the other user reaches their folder
    ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown((theirs + "/real").c_str(), 65534, 65534), 0);
    const auto victimBefore = test::snapshot(victim);
    // One swap: the chosen folder is a link to root's folder now.
    fs::create_symlink(victim, theirs + "/chosen");
    EXPECT_EQ(fileSystem.checkFolderToEmpty(theirs + "/chosen", FolderOrigin::User).refusal,
              FolderRefusal::Swappable);
    const StepResult once = emptyFolder(fileSystem, theirs + "/chosen");
    EXPECT_EQ(once.refusal, FolderRefusal::Swappable);
    EXPECT_EQ(test::snapshot(victim), victimBefore);
    // A swap loop of that user's.
    const pid_t swapper = fork();
    if (swapper == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
        for (;;)
            renameat2(AT_FDCWD, (theirs + "/chosen").c_str(), AT_FDCWD, (theirs + "/real").c_str(),
                      RENAME_EXCHANGE);
    }
    for (int run = 0; run < 100; ++run) emptyFolder(fileSystem, theirs + "/chosen");
    kill(swapper, SIGKILL);
    waitpid(swapper, nullptr, 0);
    EXPECT_EQ(test::snapshot(victim), victimBefore);
}

// Deeper than the handles a process may have: with the soft limit at 64, a 1,500-level tree goes
// in every walk, emptying a folder, the sweep of the cache and the trash.
TEST_F(LinuxFileSystemTest, TreesDeeperThanTheHandlesGoInEveryWalk) {
    constexpr int kLevels = 1500;
    const auto plant = [](const std::string& top) {
        test::makeFolder(top);
        int at = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int level = 0; level < kLevels && at >= 0; ++level) {
            mkdirat(at, "d", 0700);
            const int next = openat(at, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            close(at);
            at = next;
        }
        close(openat(at, "bottom.txt", O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
        close(at);
    };
    const std::string chosen = sandbox.path("chosen");
    const std::string cache = sandbox.path("home/.cache");
    const std::string trash = sandbox.path("home/.local/share/Trash");
    plant(chosen + "/deep");
    plant(cache + "/deep");
    plant(trash + "/files/deep");
    writeFile(trash + "/info/deep.trashinfo", "[Trash Info]\nPath=/x\n");
    sandbox.requireInside(sandbox.root());
    rlimit before{};
    getrlimit(RLIMIT_NOFILE, &before);
    rlimit low = before;
    low.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    // A measure, which removes nothing, comes back up through folders it listed before.
    fileSystem.setAction(Action::Measure);
    const StepResult measured = emptyFolder(fileSystem, chosen);
    fileSystem.setAction(Action::Delete);
    const StepResult emptied = emptyFolder(fileSystem, chosen);
    auto store = platform::openSettingsStore();
    for (const char* key : {"Int", "Kos"}) store->writeSetting("Temp", key, "1");
    LinuxShell shell(sandbox.path("no-mount-table"));
    CleaningSteps steps(*store, shell);
    steps.loadFields(std::make_unique<LinuxFileSystem>());
    steps.delInternet();
    steps.delBins();
    setrlimit(RLIMIT_NOFILE, &before);
    EXPECT_EQ(listing(chosen), "");
    EXPECT_EQ(emptied.tally.removed, kLevels + 2u);
    EXPECT_EQ(measured.tally, emptied.tally);
    EXPECT_EQ(listing(cache), "");
    EXPECT_EQ(resultOf(steps.report, Step::Internet).tally.removed, kLevels + 2u);
    EXPECT_EQ(listing(trash + "/files"), "");
    EXPECT_EQ(listing(trash + "/info"), "");
}

// The files of a large folder go on the other thread while the walk goes on through its
// subfolders: in a chain of large folders, the hostile tree at its bottom, every rule holds, a
// measure counts what the run removes, and nothing outside is touched.
TEST_F(LinuxFileSystemTest, LargeFoldersFilesOnTheOtherThreadKeepEveryRule) {
    const std::string chosen = sandbox.path("chosen");
    HostileTree tree(sandbox, "chosen/large/larger/hostile");
    // Enough names for each folder's entries to fill several blocks.
    for (const char* folder : {"/large", "/large/larger", "/large/larger/hostile"}) {
        for (int n = 0; n < 700; ++n)
            writeFile(chosen + folder + "/a-file-with-a-rather-long-name-" + std::to_string(n));
    }
    // Read-only, and small folders in it that the walk removes while its files go: both threads
    // give it the write bit for a moment, and it keeps its own mode.
    for (int n = 0; n < 20; ++n) writeFile(chosen + "/large/small-" + std::to_string(n) + "/x");
    chmod((chosen + "/large").c_str(), 0555);
    const auto outsideBefore = test::snapshot(tree.outside);
    sandbox.requireInside(chosen);
    fileSystem.setAction(Action::Measure);
    const StepResult measured = emptyFolder(fileSystem, chosen);
    fileSystem.setAction(Action::Delete);
    const StepResult emptied = emptyFolder(fileSystem, chosen);
    EXPECT_EQ(listing(chosen + "/large"), "larger");
    EXPECT_EQ(listing(chosen + "/large/larger"), "hostile");
    EXPECT_EQ(listing(tree.target), tree.expectedLeft());
    EXPECT_EQ(listing(tree.target + "/inuse"), "held.txt mapped.bin");
    EXPECT_EQ(emptied.tally.inUse, 4u);
    EXPECT_EQ(emptied.tally.failed, 0u);
    EXPECT_EQ(measured.tally, emptied.tally);
    EXPECT_EQ(test::snapshot(tree.outside), outsideBefore);
    struct stat large {};
    ASSERT_EQ(stat((chosen + "/large").c_str(), &large), 0);
    EXPECT_EQ(large.st_mode & 07777, 0555u);
}

TEST_F(LinuxFileSystemTest, TemporaryFolderKeepsOtherUsersItems) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give an item to another user";
    const std::string temp = *fileSystem.GetSpecialFolder(FileSystem::TemporaryFolder);
    EXPECT_EQ(temp, sandbox.path("tmp"));
    writeFile(temp + "/mine/x");
    writeFile(temp + "/theirs.txt");
    writeFile(temp + "/their-folder/x");
    writeFile(temp + "/mine/their-inner");
    for (const char* item : {"/theirs.txt", "/their-folder", "/mine/their-inner"}) {
        ASSERT_EQ(lchown((temp + item).c_str(), 54321, 54321), 0);
    }
    fileSystem.beginStep();
    const StepResult result = emptyFolder(fileSystem, temp);
    EXPECT_EQ(listing(temp), "mine their-folder theirs.txt");
    EXPECT_EQ(listing(temp + "/mine"), "their-inner");
    EXPECT_EQ(listing(temp + "/their-folder"), "x");
    // Theirs is not the user's to clean: it counts neither as removed nor as left.
    EXPECT_EQ(result.tally, (Tally{.removed = 1, .bytes = result.tally.bytes}));
}

// A folder of files alone is not listed for its folders: its links say it holds none. One that
// holds a folder, or whose links say nothing (Btrfs, overlays), is.
TEST_F(LinuxFileSystemTest, AFolderOfFilesAloneIsKnownByItsLinks) {
    writeFile(sandbox.path("t/a"));
    const auto holdsNoFolder = [&] {
        const int fd = open(sandbox.path("t").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        walk::Facts facts;
        const bool known = walk::factsOf(fd, "", facts);
        const bool none = known && walk::holdsNoFolder(fd, facts);
        facts.links = 1;
        EXPECT_FALSE(known && walk::holdsNoFolder(fd, facts));
        close(fd);
        return none;
    };
    if (!holdsNoFolder()) GTEST_SKIP() << "this file system counts no subfolders in links";
    test::makeFolder(sandbox.path("t/sub"));
    EXPECT_FALSE(holdsNoFolder());
    writeFile(sandbox.path("t/sub/b"));
    sandbox.requireInside(sandbox.path("t"));
    emptyFolder(fileSystem, sandbox.path("t"));
    EXPECT_EQ(listing(sandbox.path("t")), "");
    EXPECT_TRUE(holdsNoFolder());
}

// What running processes hold is read when the file system first deletes, also where no step
// began: a file opened after the file system was made stays. A step reads it again.
TEST_F(LinuxFileSystemTest, AFileOpenedBeforeTheFirstDeletionStays) {
    const std::string file = sandbox.path("t/held.txt");
    writeFile(file);
    const int held = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    sandbox.requireInside(sandbox.path("t"));
    EXPECT_FALSE(fileSystem.DeleteFile(file, true));
    EXPECT_TRUE(exists(file));
    close(held);
    fileSystem.beginStep();
    EXPECT_TRUE(fileSystem.DeleteFile(file, true));
    EXPECT_FALSE(exists(file));
}

// What processes hold is read when a step begins. An inode held then may be let go of and given
// to an item made later, which would look held: an item that changed since is looked for again
// among what the processes hold now. Here a process (of a /proc of the test's own) lets go of one
// file after the reading and keeps the other.
TEST_F(LinuxFileSystemTest, AnItemThatChangedSinceProcessesWereReadIsLookedForAgain) {
    const std::string proc = sandbox.path("proc"), let = sandbox.path("t/let go"),
                      kept = sandbox.path("t/kept");
    writeFile(let);
    writeFile(kept);
    test::makeFolder(proc + "/4242/fd");
    ASSERT_EQ(symlink(let.c_str(), (proc + "/4242/fd/3").c_str()), 0);
    ASSERT_EQ(symlink(kept.c_str(), (proc + "/4242/fd/4").c_str()), 0);
    sandbox.requireInside(sandbox.path("t"));
    LinuxFileSystem withProcesses(proc, [] { return true; });
    FileSystem& files = withProcesses;
    withProcesses.beginStep();
    ASSERT_EQ(unlink((proc + "/4242/fd/3").c_str()), 0);
    EXPECT_TRUE(files.DeleteFile(let, true));
    EXPECT_FALSE(exists(let));
    EXPECT_FALSE(files.DeleteFile(kept, true));
    EXPECT_TRUE(exists(kept));
    Tally tally = withProcesses.tally();
    tally.bytes = 0;
    EXPECT_EQ(tally, (Tally{.removed = 1, .inUse = 1}));
}

// A file's blocks are freed when its last name goes: a name elsewhere keeps them.
TEST_F(LinuxFileSystemTest, SpaceCountsOnceTheLastNameGoes) {
    writeFile(sandbox.path("t/shared-outside"), std::string(20'000, 's'));
    writeFile(sandbox.path("t/twice-inside"), std::string(30'000, 't'));
    ASSERT_EQ(link(sandbox.path("t/shared-outside").c_str(), sandbox.path("outside").c_str()), 0);
    ASSERT_EQ(link(sandbox.path("t/twice-inside").c_str(), sandbox.path("t/again").c_str()), 0);
    struct stat twice {};
    ASSERT_EQ(stat(sandbox.path("t/twice-inside").c_str(), &twice), 0);
    sandbox.requireInside(sandbox.path("t"));
    const StepResult result = emptyFolder(fileSystem, sandbox.path("t"));
    EXPECT_EQ(listing(sandbox.path("t")), "");
    EXPECT_EQ(result.tally,
              (Tally{.removed = 3, .bytes = static_cast<std::uint64_t>(twice.st_blocks) * 512}));
}

// Thirty levels below a folder, past the listings the folders keep open, its listing is closed,
// and it starts again from its first entry once the walk comes back up: each folder is still
// handed out once.
TEST_F(LinuxFileSystemTest, ReopenedListingHandsOutNoFolderTwice) {
    const std::string cache = sandbox.path("cache");
    std::vector<std::string> expected;
    for (const char* name : {"a", "b", "c", "d"}) {
        std::string at = cache + "/x/" + name;
        expected.push_back(at);
        for (int level = 0; level < 30; ++level) expected.push_back(at += "/n");
        writeFile(at + "/file");
    }
    sandbox.requireInside(cache);
    const auto top = fileSystem.GetFolder(cache);
    ASSERT_TRUE(top);
    std::vector<std::string> seen;
    std::function<void(Folder&)> visit = [&](Folder& folder) {
        seen.push_back(folder.Path());
        folder.SubFolders(visit);
    };
    top->SubFolders(visit);
    std::erase(seen, cache + "/x");
    std::sort(seen.begin(), seen.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen, expected);
}

// The sweep deletes a folder it has just gone through as an item of its parent's listing. Were
// the folder looked up by its path again, a parent swapped for a link meanwhile would lead the
// deletion outside: here to an empty folder of the same name.
TEST_F(LinuxFileSystemTest, SweptFolderGoesThroughItsParentsHandleNotItsPath) {
    writeFile(sandbox.path("cache/g/d/file"));
    test::makeFolder(sandbox.path("outside/d"));
    sandbox.requireInside(sandbox.path("cache"));
    const auto top = fileSystem.GetFolder(sandbox.path("cache"));
    ASSERT_TRUE(top);
    fileSystem.beginStep();
    top->SubFolders([&](Folder& g) {
        g.SubFolders([&](Folder& d) {
            d.Files([&](const std::string& file) {
                EXPECT_TRUE(fileSystem.DeleteFile(file, true, Naming::Literal));
            });
            fs::rename(sandbox.path("cache/g"), sandbox.path("cache/g-moved"));
            fs::create_symlink(sandbox.path("outside"), sandbox.path("cache/g"));
            EXPECT_TRUE(fileSystem.DeleteFolder(d.Path(), false, Naming::Literal));
        });
    });
    EXPECT_EQ(listing(sandbox.path("outside")), "d");
    EXPECT_EQ(listing(sandbox.path("cache/g-moved")), "");
}

// A folder the sweep has just emptied goes at once, by the rules a walk of it would keep; one
// that is no longer empty (an item came after the sweep) goes with what came, and one that is
// read-only or in use stays, counted once.
TEST_F(LinuxFileSystemTest, SweptFolderGoesByTheRulesWhateverCameAfterTheSweep) {
    struct Case {
        const char* name;
        std::function<void(const std::string& folder)> afterSweep;
        const char* left;
        Tally tally;
    };
    UniqueFd held;
    const std::vector<Case> cases{
        {"empty", [](const std::string&) {}, "", {.removed = 2}},
        {"an item came",
         [](const std::string& folder) { writeFile(folder + "/came/late"); },
         "",
         {.removed = 4}},
        {"read-only",
         [](const std::string& folder) { chmod(folder.c_str(), 0555); },
         "x",
         {.removed = 1, .readOnly = 1}},
        {"in use", [](const std::string&) {}, "x", {.removed = 1, .inUse = 1}},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        const std::string cache = sandbox.path("cache"), folder = cache + "/x";
        writeFile(folder + "/file");
        sandbox.requireInside(cache);
        if (std::string(one.name) == "in use")
            held = UniqueFd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        fileSystem.beginStep();
        const auto top = fileSystem.GetFolder(cache);
        ASSERT_TRUE(top);
        top->SubFolders([&](Folder& x) {
            EXPECT_TRUE(fileSystem.sweepFolder(x));
            one.afterSweep(folder);
            fileSystem.countLeftInside(false);
            fileSystem.DeleteFolder(x.Path(), false, Naming::Literal);
            fileSystem.countLeftInside(true);
        });
        EXPECT_EQ(listing(cache), one.left);
        Tally tally = fileSystem.tally();
        tally.bytes = 0;
        EXPECT_EQ(tally, one.tally);
        held = UniqueFd();
        chmod(folder.c_str(), 0755);
        fs::remove_all(cache);
    }
}

// What a measure counts is what deleting then removes and frees, step by step, on a tree that
// holds what the rules keep: files in use, FIFO and socket, read-only and unreadable folders,
// links out, another user's items in the temporary folder and a mount inside (as root), a
// trash item.
TEST_F(LinuxFileSystemTest, WhatAMeasureCountsIsWhatDeletingRemoves) {
    const HostileTree chosen(sandbox);
    const std::string temp = *fileSystem.GetSpecialFolder(FileSystem::TemporaryFolder);
    const std::string cache = sandbox.path("home/.cache");
    writeFile(temp + "/mine/x", std::string(10'000, 'x'));
    writeFile(temp + "/theirs/y");
    writeFile(temp + "/mine/in use");
    const int held = open((temp + "/mine/in use").c_str(), O_RDONLY | O_CLOEXEC);
    writeFile(cache + "/thumbnails/a.png", std::string(3000, 'p'));
    writeFile(cache + "/mozilla/firefox/ab12.default/cache2/entries/E1", std::string(7000, 'f'));
    writeFile(cache + "/pip/http/blob", std::string(9000, 'b'));  // dear: kept, measured aside
    writeFile(cache + "/mnt/on-other-mount");
    const std::string trash = sandbox.path("home/.local/share/Trash");
    writeFile(trash + "/files/old.txt", std::string(5000, 'o'));
    writeFile(trash + "/info/old.txt.trashinfo", "[Trash Info]\nPath=/x/old.txt\n");
    bool mounted = false;
    if (geteuid() == 0) {
        ASSERT_EQ(lchown((temp + "/theirs").c_str(), 54321, 54321), 0);
        const std::string mountPoint = cache + "/mnt";
        mounted =
            std::system(
                ("mount --bind '" + mountPoint + "' '" + mountPoint + "' 2>/dev/null").c_str()) ==
            0;
    }
    for (const std::string& place : {temp, cache, trash, chosen.target})
        sandbox.requireInside(place);
    writeFile(sandbox.path("mountinfo"), "");
    LinuxShell shell(sandbox.path("mountinfo"));
    CleaningSteps steps(shell);
    steps.takeFileSystem(platform::createFileSystem());
    std::array<StepResult, 5> measured;
    const auto run = [&](Step step) { return steps.stepOf(step, chosen.target); };
    const Step all[] = {Step::Temp, Step::Recent, Step::Internet, Step::Bins, Step::UserDir};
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
    EXPECT_GT(resultOf(measured, Step::UserDir).tally.inUse, 0u);
    EXPECT_EQ(resultOf(measured, Step::Bins).tally.removed, 1u);
    EXPECT_EQ(listing(cache), mounted ? "mnt mozilla pip" : "mozilla pip");
    EXPECT_EQ(listing(cache + "/mozilla/firefox"), "");
    EXPECT_EQ(listing(chosen.target), chosen.expectedLeft());
    if (mounted) std::system(("umount '" + cache + "/mnt'").c_str());
    close(held);
}

// Immutable and append-only items (chattr +i, +a; root sets them): no one may unlink them, nor
// anything in such a folder, root neither. A measure counts them as staying, as the run finds.
TEST_F(LinuxFileSystemTest, ImmutableItemsStayInTheMeasureAsInTheRun) {
    const std::string chosen = sandbox.path("chosen");
    writeFile(chosen + "/plain.txt", std::string(5000, 'p'));
    writeFile(chosen + "/fixed.txt");
    writeFile(chosen + "/log/old.txt");
    // Set and later cleared through a handle; where the file system or the user cannot, skipped.
    const auto flag = [](const std::string& path, int set) {
        const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        int flags = 0;
        const bool done = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                          ioctl(fd, FS_IOC_SETFLAGS,
                                &(flags = (flags & ~(FS_IMMUTABLE_FL | FS_APPEND_FL)) | set)) == 0;
        if (fd >= 0) close(fd);
        return done;
    };
    struct Clear {
        std::function<void()> clear;
        ~Clear() { clear(); }
    } clear{[&] {
        flag(chosen + "/fixed.txt", 0);
        flag(chosen + "/log", 0);
    }};
    if (!flag(chosen + "/fixed.txt", FS_IMMUTABLE_FL) || !flag(chosen + "/log", FS_APPEND_FL))
        GTEST_SKIP() << "no immutable or append-only items here";
    sandbox.requireInside(chosen);
    fileSystem.setAction(Action::Measure);
    const StepResult measured = emptyFolder(fileSystem, chosen);
    fileSystem.setAction(Action::Delete);
    const StepResult deleted = emptyFolder(fileSystem, chosen);
    EXPECT_EQ(measured.tally, deleted.tally);
    EXPECT_EQ(deleted.tally.removed, 1u) << "plain.txt";
    EXPECT_EQ(deleted.tally.denied, 2u) << "fixed.txt and log/old.txt";
    EXPECT_EQ(listing(chosen), "fixed.txt log");
}

TEST_F(LinuxFileSystemTest, AnotherMountIsNeverEntered) {
    writeFile(sandbox.path("t/mnt/on-other-mount"));
    writeFile(sandbox.path("t/plain"));
    const std::string mountPoint = sandbox.path("t/mnt");
    const std::string command =
        "mount --bind '" + sandbox.path("t/mnt") + "' '" + mountPoint + "' 2>/dev/null";
    if (geteuid() != 0 || std::system(command.c_str()) != 0) {
        GTEST_SKIP() << "bind mounts need root and a kernel that allows them here";
    }
    emptyFolder(fileSystem, sandbox.path("t"));
    EXPECT_EQ(listing(sandbox.path("t")), "mnt");
    EXPECT_EQ(listing(mountPoint), "on-other-mount");
    std::system(("umount '" + mountPoint + "'").c_str());
}

}  // namespace
}  // namespace smetko
