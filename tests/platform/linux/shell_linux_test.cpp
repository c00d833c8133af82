#include "platform/linux/shell_linux.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "support/sandbox.h"
#include "support/tree.h"

namespace smetko {
namespace {

namespace fs = std::filesystem;
using test::listing;
using test::writeFile;
using ::testing::ElementsAre;

std::string contentOf(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A trash as desktops leave it: items with their records, an orphan item, an orphan record,
// an expunged leftover and the size cache.
void fillTrash(const std::string& trash) {
    writeFile(trash + "/files/report.odt", "report");
    writeFile(trash + "/info/report.odt.trashinfo", "[Trash Info]\nPath=/x/report.odt\n");
    writeFile(trash + "/files/old folder/inner/deep.txt");
    writeFile(trash + "/info/old folder.trashinfo", "[Trash Info]\n");
    writeFile(trash + "/files/orphan item");
    writeFile(trash + "/info/orphan record.trashinfo");
    writeFile(trash + "/expunged/leftover/x");
    writeFile(trash + "/directorysizes", "4096 1700000000 old%20folder\n");
}

bool isEmptied(const std::string& trash) {
    return listing(trash + "/files").empty() && listing(trash + "/info").empty() &&
           listing(trash + "/expunged").empty() && contentOf(trash + "/directorysizes").empty();
}

class LinuxShellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        uid = std::to_string(getuid());
        mountTable = sandbox.path("mountinfo");
        sandbox.requireInside(home + "/.local/share/Trash");
    }

    // Lines in the kernel's format: id parent dev root mount-point options - type source options.
    void writeMounts(const std::vector<std::pair<std::string, std::string>>& mounts) {
        std::string table;
        int id = 30;
        for (const auto& [point, typeAndOptions] : mounts) {
            std::istringstream words(typeAndOptions);
            std::string type, options;
            words >> type >> options;
            table += std::to_string(id++) + " 1 8:1 / " + point + " " + options + " shared:1 - " +
                     type + " /dev/sda1 " + options + "\n";
        }
        writeFile(mountTable, table);
    }

    test::Sandbox sandbox;
    std::string home = sandbox.path("home");
    std::string uid;
    std::string mountTable;
};

TEST_F(LinuxShellTest, EmptiesTheHomeTrashAndTheTrashesOfRealMounts) {
    const std::string disk = sandbox.path("disk"), usb = sandbox.path("usb media");
    const std::string proc = sandbox.path("procfs"), readOnly = sandbox.path("cdrom");
    const std::string linked = sandbox.path("linked"), elsewhere = sandbox.path("elsewhere");
    writeMounts({{disk, "ext4 rw,relatime"},
                 {sandbox.path("usb\\040media"), "vfat rw"},
                 {proc, "proc rw"},
                 {readOnly, "iso9660 ro"},
                 {linked, "ext4 rw"}});
    const std::string homeTrash = home + "/.local/share/Trash";
    const std::string sticky = disk + "/.Trash/" + uid;
    const std::string own = usb + "/.Trash-" + uid;
    for (const std::string& trash : {homeTrash, sticky, own, proc + "/.Trash-" + uid,
                                     readOnly + "/.Trash-" + uid, elsewhere + "/" + uid}) {
        fillTrash(trash);
    }
    chmod((disk + "/.Trash").c_str(), 01777);
    // A .Trash that is a link is never used, whatever it points at.
    test::makeFolder(linked);
    fs::create_symlink(elsewhere, linked + "/.Trash");
    const auto untouched = test::snapshot(elsewhere);

    LinuxShell shell(mountTable);
    EXPECT_THAT(shell.trashFolders(), ElementsAre(homeTrash, sticky, own));
    for (const std::string& trash : shell.trashFolders()) sandbox.requireInside(trash);
    // Seven items in each trash: files/ and expunged/ with all they hold; records are no items.
    const Tally tally = shell.emptyRecycleBins(0);
    EXPECT_EQ(tally.removed, 3u * 7u);
    EXPECT_GT(tally.bytes, 0u);
    EXPECT_EQ(tally.inUse + tally.readOnly + tally.denied + tally.failed, 0u);

    EXPECT_TRUE(isEmptied(homeTrash));
    EXPECT_TRUE(isEmptied(sticky));
    EXPECT_TRUE(isEmptied(own));
    EXPECT_FALSE(isEmptied(proc + "/.Trash-" + uid));
    EXPECT_FALSE(isEmptied(readOnly + "/.Trash-" + uid));
    EXPECT_EQ(test::snapshot(elsewhere), untouched);
}

TEST_F(LinuxShellTest, SharedTrashWithoutStickyBitIsIgnored) {
    const std::string disk = sandbox.path("disk");
    writeMounts({{disk, "xfs rw"}});
    fillTrash(disk + "/.Trash/" + uid);
    chmod((disk + "/.Trash").c_str(), 0777);
    EXPECT_THAT(LinuxShell(mountTable).trashFolders(), ElementsAre());
}

// A trash counts only as a real folder of the user's own that no one else may write to, and
// one whose parts are links or other users' folders is left as it is; nothing outside any trash
// is touched either way.
TEST_F(LinuxShellTest, OddTrashesAreLeftAlone) {
    struct Case {
        const char* what;
        std::function<void(const std::string& trash, const std::string& victim)> spoil;
        bool rootOnly = false;
    };
    const Case cases[] = {
        {"group may write to it",
         [](const std::string& t, const std::string&) { chmod(t.c_str(), 0775); }},
        {"others may write to it",
         [](const std::string& t, const std::string&) { chmod(t.c_str(), 0707); }},
        {"another user's trash",
         [](const std::string& t, const std::string&) { chown(t.c_str(), 65534, 65534); }, true},
        // The disk's top belongs to another user, who can rename the user's trash away and a
        // folder of the user's with a files/ in it into its place.
        {"the disk's top belongs to another user",
         [](const std::string& t, const std::string&) {
             chown(std::filesystem::path(t).parent_path().c_str(), 65534, 65534);
         },
         true},
        {"everyone may write to the disk's top, which has no sticky bit",
         [](const std::string& t, const std::string&) {
             chmod(std::filesystem::path(t).parent_path().c_str(), 0777);
         }},
        {"files/ is a link",
         [](const std::string& t, const std::string& victim) {
             fs::remove_all(t + "/files");
             fs::create_symlink(victim, t + "/files");
         }},
        {"info/ is a link",
         [](const std::string& t, const std::string& victim) {
             fs::remove_all(t + "/info");
             fs::create_symlink(victim, t + "/info");
         }},
        {"files/ belongs to another user",
         [](const std::string& t, const std::string&) {
             chown((t + "/files").c_str(), 65534, 65534);
         },
         true},
        {"the trash itself is a link",
         [](const std::string& t, const std::string& victim) {
             fs::remove_all(t);
             fs::create_symlink(victim, t);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.rootOnly && geteuid() != 0) continue;
        const std::string disk = sandbox.path(std::string("disk-") + std::to_string(&c - cases));
        const std::string victim =
            sandbox.path(std::string("victim-") + std::to_string(&c - cases));
        writeMounts({{disk, "ext4 rw"}});
        const std::string trash = disk + "/.Trash-" + uid;
        fillTrash(trash);
        fillTrash(victim);
        writeFile(victim + "/report.odt", "precious");
        c.spoil(trash, victim);
        const auto victimBefore = test::snapshot(victim);
        LinuxShell shell(mountTable);
        shell.emptyRecycleBins(0);
        EXPECT_EQ(test::snapshot(victim), victimBefore);
        if (!fs::is_symlink(trash)) {
            EXPECT_FALSE(isEmptied(trash));
        }
    }
}

// The race a file manager must survive: while the trash is emptied, files/ is swapped again and
// again with a link to a folder outside it. Every deletion goes through handles opened below the
// trash, so nothing outside it is ever touched.
TEST_F(LinuxShellTest, SwappingFilesForALinkDuringEmptyingReachesNothingOutside) {
    const std::string disk = sandbox.path("disk");
    writeMounts({{disk, "ext4 rw"}});
    const std::string trash = disk + "/.Trash-" + uid;
    const std::string victim = sandbox.path("victim");
    for (int i = 0; i < 50; ++i) writeFile(victim + "/keep-" + std::to_string(i) + "/x.txt", "x");
    fillTrash(trash);
    fs::create_symlink(victim, trash + "/swap");
    const auto victimBefore = test::snapshot(victim);
    const int real = open((trash + "/files").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(real, 0);
    std::atomic<bool> stop = false;
    std::thread swapper([&] {
        while (!stop)
            renameat2(AT_FDCWD, (trash + "/files").c_str(), AT_FDCWD, (trash + "/swap").c_str(),
                      RENAME_EXCHANGE);
    });
    LinuxShell shell(mountTable);
    for (int round = 0; round < 200; ++round) {
        for (int i = 0; i < 5; ++i) {  // refilled through its own handle, wherever it now is
            const int item =
                openat(real, ("item-" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0600);
            if (item >= 0) close(item);
            mkdirat(real, ("folder-" + std::to_string(i)).c_str(), 0700);
        }
        shell.emptyRecycleBins(0);
    }
    stop = true;
    swapper.join();
    close(real);
    EXPECT_EQ(test::snapshot(victim), victimBefore);
}

// The attack on root's bins: another user makes .Trash-0 on a shared tmpfs mount top and swaps
// its files/ with a link to a victim folder, 200 times over, while root empties the bins. Run in
// a private mount namespace, so the tmpfs exists for this test alone.
TEST_F(LinuxShellTest, AnotherUsersTrashRaceAgainstRootLosesNothing) {
    if (geteuid() != 0) GTEST_SKIP() << "the attack is on root's bins";
    const std::string top = sandbox.path("shared top");
    const std::string victim = sandbox.path("victim");
    for (int i = 0; i < 50; ++i) writeFile(victim + "/keep-" + std::to_string(i), "x");
    fs::create_directories(top);
    chmod(sandbox.root().c_str(), 0711);  // the other user reaches the shared top
    writeMounts({{top, "ext4 rw"}});
    const auto victimBefore = test::snapshot(victim);
    const pid_t child = fork();
    if (child == 0) {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", top.c_str(), "tmpfs", 0, "mode=1777") != 0)
            _exit(77);
        const pid_t attacker = fork();
        if (attacker == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
            const std::string trash = top + "/.Trash-0";
            mkdir(trash.c_str(), 0777);
            mkdir((trash + "/files").c_str(), 0777);
            mkdir((trash + "/info").c_str(), 0777);
            for (int i = 0; i < 50; ++i) {
                const std::string name = "keep-" + std::to_string(i);
                close(open((trash + "/files/" + name).c_str(), O_CREAT | O_WRONLY, 0666));
                close(open((trash + "/info/" + name + ".trashinfo").c_str(), O_CREAT | O_WRONLY,
                           0666));
            }
            symlink(victim.c_str(), (trash + "/swap").c_str());
            for (;;)
                renameat2(AT_FDCWD, (trash + "/files").c_str(), AT_FDCWD, (trash + "/swap").c_str(),
                          RENAME_EXCHANGE);
        }
        // The attack is on: the other user's trash stands, with its link beside files/.
        struct stat made {};
        for (int wait = 0; wait < 200 && lstat((top + "/.Trash-0/swap").c_str(), &made) != 0;
             ++wait)
            usleep(10000);
        if (lstat((top + "/.Trash-0/swap").c_str(), &made) != 0) _exit(2);
        LinuxShell shell(mountTable);
        for (int round = 0; round < 200; ++round) shell.emptyRecycleBins(0);
        kill(attacker, SIGKILL);
        waitpid(attacker, nullptr, 0);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no private mount namespace here";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(test::snapshot(victim), victimBefore);
}

TEST_F(LinuxShellTest, ItemThatCannotGoKeepsItsRecord) {
    const std::string trash = home + "/.local/share/Trash";
    writeFile(trash + "/files/busy.txt");
    writeFile(trash + "/info/busy.txt.trashinfo");
    writeFile(trash + "/files/gone.txt");
    writeFile(trash + "/info/gone.txt.trashinfo");
    std::ifstream held(trash + "/files/busy.txt");
    writeMounts({});
    LinuxShell(mountTable).emptyRecycleBins(0);
    EXPECT_EQ(listing(trash + "/files"), "busy.txt");
    EXPECT_EQ(listing(trash + "/info"), "busy.txt.trashinfo");
}

// A large trash's records go in batches beside the walk, on the other thread while it is free:
// each record of an item that went, and none of one that stayed, whichever thread removed it.
TEST_F(LinuxShellTest, RecordsOfALargeTrashGoWithTheirItemsOnEitherThread) {
    const std::string trash = home + "/.local/share/Trash";
    writeMounts({});
    for (const bool helperFree : {true, false}) {
        SCOPED_TRACE(helperFree ? "helper free" : "no helper");
        std::vector<std::unique_ptr<std::ifstream>> held;
        std::string stayed, recordsLeft;
        for (int i = 0; i < 3000; ++i) {
            const std::string name = "trashed-" + std::to_string(10000 + i);
            writeFile(trash + "/info/" + name + ".trashinfo");
            if (i % 100 == 0) {
                writeFile(trash + "/files/" + name + "/inner/busy");
                held.push_back(
                    std::make_unique<std::ifstream>(trash + "/files/" + name + "/inner/busy"));
            } else if (i % 10 == 0) {
                writeFile(trash + "/files/" + name + "/inner/x");
            } else {
                writeFile(trash + "/files/" + name);
                if (i % 250 == 1)
                    held.push_back(std::make_unique<std::ifstream>(trash + "/files/" + name));
            }
            if (i % 100 == 0 || i % 250 == 1) {
                stayed += (stayed.empty() ? "" : " ") + name;
                recordsLeft += (recordsLeft.empty() ? "" : " ") + name + ".trashinfo";
            }
        }
        LinuxShell(mountTable, [helperFree] { return helperFree; }).emptyRecycleBins(0);
        EXPECT_EQ(listing(trash + "/files"), stayed);
        EXPECT_EQ(listing(trash + "/info"), recordsLeft);
        held.clear();
        fs::remove_all(trash);
    }
}

// The age rule goes by each record's date of deletion (local time, as desktops write it): an item
// goes with its record and its line in the size cache only when it was trashed before the rule's
// start; without a readable date, or dated later than now, it stays. A measure with the same rule
// counts what then goes.
TEST_F(LinuxShellTest, BinsRuleKeepsWhatWasTrashedWithinItsDays) {
    const std::string trash = home + "/.local/share/Trash";
    const std::int64_t now = std::time(nullptr);
    const auto trashed = [&](const std::string& name, std::optional<std::int64_t> ago,
                             const char* record = nullptr) {
        writeFile(trash + "/files/" + name + "/inner.txt", "12345");
        std::string text = "[Trash Info]\nPath=/x/" + name + "\n";
        if (ago) {
            const std::time_t when = static_cast<std::time_t>(now - *ago);
            std::tm local{};
            localtime_r(&when, &local);
            char date[32];
            std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
            text += std::string("DeletionDate=") + date + "\n";
        }
        writeFile(trash + "/info/" + name + ".trashinfo", record != nullptr ? record : text);
    };
    constexpr std::int64_t day = 86400, hour = 3600;
    trashed("today", 0);
    trashed("yesterday", day);
    trashed("six days", 6 * day);
    trashed("almost a week", 7 * day - hour);
    trashed("just over a week", 7 * day + hour);
    trashed("eight days", 8 * day);
    trashed("long ago", 400 * day);
    trashed("undated", std::nullopt);
    trashed("damaged", std::nullopt, "[Trash Info]\nDeletionDate=včera\n");
    trashed("future", -30 * day);
    writeFile(trash + "/files/no record");
    writeFile(trash + "/directorysizes", "4096 1700000000 eight%20days\n4096 1700000000 today\n");
    writeMounts({});
    LinuxShell shell(mountTable);
    shell.keepDeletedSince(now - 7 * day);
    shell.setAction(Action::Measure);
    const Tally measured = shell.emptyRecycleBins(0);
    shell.setAction(Action::Delete);
    const Tally tally = shell.emptyRecycleBins(0);
    const std::string kept =
        "almost a week damaged future no record six days today undated yesterday";
    EXPECT_EQ(listing(trash + "/files"), kept);
    EXPECT_EQ(listing(trash + "/info"),
              "almost a week.trashinfo damaged.trashinfo future.trashinfo six days.trashinfo "
              "today.trashinfo undated.trashinfo yesterday.trashinfo");
    EXPECT_EQ(contentOf(trash + "/directorysizes"), "4096 1700000000 today\n");
    EXPECT_EQ(tally.young, 8u);
    EXPECT_EQ(tally.removed, 3u * 2u);  // each folder with its file
    EXPECT_EQ(measured, tally);
    // Ten years keep everything; no rule keeps nothing.
    shell.keepDeletedSince(now - 3650 * day);
    EXPECT_EQ(shell.emptyRecycleBins(0).removed, 0u);
    EXPECT_EQ(listing(trash + "/files"), kept);
    shell.keepDeletedSince(std::nullopt);
    shell.emptyRecycleBins(0);
    EXPECT_TRUE(isEmptied(trash));
}

// The list's entries count as what the step removes, in a measure as in the run, and so do the
// documents' links.
TEST_F(LinuxShellTest, RecentDocumentsBecomeAnEmptyList) {
    const std::string data = home + "/.local/share";
    writeFile(data + "/recently-used.xbel",
              "<?xml version=\"1.0\"?><xbel version=\"1.0\"><bookmark "
              "href=\"file:///tajne.txt\"/>\n<bookmark\n href=\"file:///dopis.odt\">"
              "<info/></bookmark>" +
                  std::string(20'000, ' ') + "</xbel>");
    chmod((data + "/recently-used.xbel").c_str(), 0644);
    writeFile(data + "/RecentDocuments/tajne.txt.desktop");
    LinuxShell shell(mountTable);
    shell.setAction(Action::Measure);
    const Tally measured = shell.clearRecentDocuments();
    EXPECT_EQ(measured.removed, 3u) << "two entries and a link";
    EXPECT_GT(measured.bytes, 16'000u);
    EXPECT_NE(contentOf(data + "/recently-used.xbel").find("tajne"), std::string::npos);
    shell.setAction(Action::Delete);
    EXPECT_EQ(shell.clearRecentDocuments(), measured);
    const std::string list = contentOf(data + "/recently-used.xbel");
    EXPECT_EQ(list.find("tajne"), std::string::npos);
    EXPECT_NE(list.find("<xbel version=\"1.0\""), std::string::npos);
    EXPECT_NE(list.find("</xbel>"), std::string::npos);
    struct stat data_ {};
    ASSERT_EQ(stat((data + "/recently-used.xbel").c_str(), &data_), 0);
    EXPECT_EQ(data_.st_mode & 0777, 0600u);
    EXPECT_EQ(listing(data + "/RecentDocuments"), "");
    EXPECT_EQ(listing(data), "RecentDocuments recently-used.xbel");
    EXPECT_EQ(shell.clearRecentDocuments(), Tally{}) << "an empty list has nothing to remove";
}

// A killed write's leftover beside the list goes at the next write; one being written now by
// another program (GLib writes it the same way) is left to it.
TEST_F(LinuxShellTest, RecentListLeftoversGoOnceOld) {
    const std::string data = home + "/.local/share";
    writeFile(data + "/recently-used.xbel", "<xbel><bookmark href=\"file:///a\"/></xbel>");
    writeFile(data + "/recently-used.xbel.Old123", "killed");
    writeFile(data + "/recently-used.xbel.New456", "being written");
    const timeval old[2] = {{std::time(nullptr) - 120, 0}, {std::time(nullptr) - 120, 0}};
    ASSERT_EQ(utimes((data + "/recently-used.xbel.Old123").c_str(), old), 0);
    LinuxShell shell(mountTable);
    EXPECT_EQ(shell.clearRecentDocuments().removed, 1u);
    EXPECT_EQ(listing(data), "recently-used.xbel recently-used.xbel.New456");
}

TEST_F(LinuxShellTest, FoldersComeFromTheEnvironment) {
    LinuxShell shell(mountTable);
    EXPECT_EQ(shell.specialFolderPath(0, SpecialFolder::InternetCache), home + "/.cache");
    EXPECT_EQ(shell.specialFolderPath(0, SpecialFolder::Startup), home + "/.config/autostart");
    setenv("XDG_CACHE_HOME", "relative/cache", 1);  // ignored, as the rules say
    EXPECT_EQ(shell.specialFolderPath(0, SpecialFolder::InternetCache), home + "/.cache");
}

}  // namespace
}  // namespace smetko
