#include "platform/linux/shell_linux.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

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
    shell.emptyRecycleBins(0);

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

TEST_F(LinuxShellTest, RecentDocumentsBecomeAnEmptyList) {
    const std::string data = home + "/.local/share";
    writeFile(data + "/recently-used.xbel",
              "<?xml version=\"1.0\"?><xbel version=\"1.0\"><bookmark "
              "href=\"file:///tajne.txt\"/></xbel>");
    chmod((data + "/recently-used.xbel").c_str(), 0644);
    writeFile(data + "/RecentDocuments/tajne.txt.desktop");
    LinuxShell shell(mountTable);
    shell.clearRecentDocuments();
    const std::string list = contentOf(data + "/recently-used.xbel");
    EXPECT_EQ(list.find("tajne"), std::string::npos);
    EXPECT_NE(list.find("<xbel version=\"1.0\""), std::string::npos);
    EXPECT_NE(list.find("</xbel>"), std::string::npos);
    struct stat data_ {};
    ASSERT_EQ(stat((data + "/recently-used.xbel").c_str(), &data_), 0);
    EXPECT_EQ(data_.st_mode & 0777, 0600u);
    EXPECT_EQ(listing(data + "/RecentDocuments"), "");
    EXPECT_EQ(listing(data), "RecentDocuments recently-used.xbel");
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
