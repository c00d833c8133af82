/*
 * Checks the Linux logon entry by a round trip: a test sets the program folder, saves through the
 * fixture, then reads the desktop file back and decodes it. Decoding has two layers in a fixed
 * order, first the string escapes of the file, then the quoting of the Exec value, so the result
 * can be compared with the plain program path. The outside tool desktop-file-validate judges the
 * same file independently. The last tests put a file or a link where the folder or the entry
 * belongs, and check both the outcome reported and that what stood there is unharmed.
 */
#include "platform/linux/autostart_linux.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "build_settings.h"
#include "platform/linux/shell_linux.h"
#include "startup/startup_shortcut.h"
#include "support/sandbox.h"
#include "support/scripted_process.h"

namespace smetko {
namespace {

using startup::ShortcutOutcome;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A file that cannot be opened gives an empty text, so absence has to be checked separately.
std::string contentOf(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The value of a key in the file, unescaped as a string value of a desktop entry.
std::string valueOf(const std::string& entry, const std::string& key) {
    std::istringstream lines(entry);
    for (std::string line; std::getline(lines, line);) {
        // The "=" belongs to the match, so "Name" does not take a line such as "Name[cs]=". The
        // first match in the file wins, whatever its group.
        if (!line.starts_with(key + "=")) continue;
        std::string value;
        for (std::size_t i = key.size() + 1; i < line.size(); ++i) {
            // A backslash that ends the line has nothing to escape and stays as it is.
            if (line[i] != '\\' || i + 1 == line.size()) {
                value += line[i];
                continue;
            }
            const char next = line[++i];
            // Any other escaped character stands for itself. Four backslashes in the file thus
            // come out as two, which execArguments turns into one inside quotes.
            value += next == 's'   ? ' '
                     : next == 'n' ? '\n'
                     : next == 't' ? '\t'
                     : next == 'r' ? '\r'
                                   : next;
        }
        return value;
    }
    // The marker tells a missing key from one with an empty value.
    return "<no " + key + ">";
}

// An Exec value split into arguments as a launcher does: blanks separate, double quotes group,
// a backslash in quotes takes the next character as it is, "%%" is a "%".
std::vector<std::string> execArguments(const std::string& exec) {
    std::vector<std::string> arguments;
    std::string current;
    // "any" records that an argument has begun, even an empty one: a pair of quotes with nothing
    // between gives an empty argument, while a run of blanks gives none.
    bool inQuotes = false, any = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        // Taking the next character here keeps an escaped quote from ending the group. Outside
        // quotes a backslash is an ordinary character.
        if (inQuotes && c == '\\' && i + 1 < exec.size()) {
            current += exec[++i];
        } else if (c == '"') {
            inQuotes = !inQuotes;
            any = true;
        } else if (c == ' ' && !inQuotes) {
            if (any) arguments.push_back(current);
            current.clear();
            any = false;
        } else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
            // Holds inside quotes too: "100%%" becomes "100%". A single "%" falls to the last
            // branch and stays.
            current += exec[++i];
            any = true;
        } else {
            current += c;
            any = true;
        }
    }
    if (any) arguments.push_back(current);
    return arguments;
}

// Appends the tool's output and errors to the report and returns the wait status, 0 only for a
// clean exit. The path goes between single quotes in a shell command, so it must not contain one.
int validate(const std::string& path, std::string& report) {
    const std::string command = "desktop-file-validate '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) report += buffer;
    return pclose(pipe);
}

// Gives 0 when the file cannot be examined.
ino_t inodeOf(const std::string& path) {
    struct stat data {};
    return stat(path.c_str(), &data) == 0 ? data.st_ino : 0;
}

class LinuxAutostartTest : public ::testing::Test {
  protected:
    // The path is asked for anew at each call, and checked to lie in the sandbox before anything
    // is written or removed.
    ShortcutOutcome save(bool enabled, bool profile1, bool profile2) {
        const auto entry = startup::getStartupShortcutPath(shell, 0, autostart);
        if (entry) sandbox.requireInside(*entry);
        return startup::updateStartupShortcut(autostart, enabled, profile1, profile2,
                                              startup::getProgramExePath(process, autostart),
                                              entry);
    }

    // Declared first, so it is made before the other members and outlives them.
    test::Sandbox sandbox;
    LinuxShell shell{"/dev/null"};
    LinuxAutostart autostart;
    test::ScriptedProcess process;
};

// A fresh account has no autostart folder, nor perhaps its configuration folder.
TEST_F(LinuxAutostartTest, EntryIsMadeReplacedAndRemovedWhereTheDesktopLooksForIt) {
    const std::string config = sandbox.path("nové/.config");
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const std::string entry = config + "/autostart/Smetko.desktop";
    process.folder = "/opt/smetko";

    // The last two flags choose the argument: the second profile gives "/u2", the first "/u1",
    // neither gives none.
    EXPECT_EQ(save(true, false, true), ShortcutOutcome::Done);
    const std::string text = contentOf(entry);
    EXPECT_EQ(valueOf(text, "Type"), "Application");
    EXPECT_EQ(valueOf(text, "Name"), "Smetko");
    EXPECT_EQ(valueOf(text, "Comment"), "Vyčistí dočasná data po přihlášení");
    EXPECT_EQ(valueOf(text, "Icon"), kApplicationId) << "the icon the package installs";
    EXPECT_EQ(valueOf(text, "TryExec"), "/opt/smetko/smetko") << "skipped once it is gone";
    EXPECT_EQ(valueOf(text, "Exec"), "/opt/smetko/smetko /u2");
    std::string report;
    EXPECT_EQ(validate(entry, report), 0) << report;
    EXPECT_EQ(report, "");

    // A file rewritten in place keeps its inode number. A new one renamed over it must have
    // another, as both exist at once.
    const ino_t first = inodeOf(entry);
    EXPECT_EQ(save(true, true, false), ShortcutOutcome::Done);
    EXPECT_EQ(valueOf(contentOf(entry), "Exec"), "/opt/smetko/smetko /u1");
    EXPECT_NE(inodeOf(entry), first) << "replaced by a new file, not rewritten in place";
    EXPECT_EQ(save(true, false, false), ShortcutOutcome::Done);
    EXPECT_EQ(valueOf(contentOf(entry), "Exec"), "/opt/smetko/smetko");

    EXPECT_EQ(save(false, false, true), ShortcutOutcome::Done);
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_EQ(save(false, false, true), ShortcutOutcome::Done) << "nothing to remove is no failure";
    EXPECT_TRUE(std::filesystem::is_empty(config + "/autostart")) << "nothing left beside it";
}

TEST_F(LinuxAutostartTest, ExecGivesBackTheProgramPathWhateverItHolds) {
    const char* folders[] = {
        "/opt/smetko", "/",          "/home/ona/Můj program", "/data/a\"b",
        "/data/$HOME", "/data/100%", "/data/zpět\\lomítko",   "/data/'; rm -rf ~ #`x`",
    };
    for (const char* folder : folders) {
        SCOPED_TRACE(folder);
        process.folder = folder;
        // Every round writes the same entry, so a failed save must stop the test before the
        // previous round's text is read.
        ASSERT_EQ(save(true, true, false), ShortcutOutcome::Done);
        const std::string entry = sandbox.path("home/.config/autostart/Smetko.desktop");
        // The root folder already ends in a slash: "/" gives "/smetko", "/opt/smetko" gives
        // "/opt/smetko/smetko".
        const std::string program =
            std::string(folder) + (std::string(folder) == "/" ? "" : "/") + "smetko";
        EXPECT_THAT(execArguments(valueOf(contentOf(entry), "Exec")), ElementsAre(program, "/u1"));
        std::string report;
        EXPECT_EQ(validate(entry, report), 0) << report;
    }
}

TEST_F(LinuxAutostartTest, NoEntryWhereNoFolderCanBeMade) {
    // A plain file where the configuration folder should be stops even root, whom permission bits
    // would not.
    const std::string blocked = sandbox.path("soubor");
    std::ofstream(blocked) << "x";
    setenv("XDG_CONFIG_HOME", blocked.c_str(), 1);
    EXPECT_EQ(save(true, true, false), ShortcutOutcome::NotCreated);
    EXPECT_EQ(contentOf(blocked), "x");
}

// A link in place of the autostart folder or of the entry is never followed: creating the entry
// writes nothing where the link leads, and removing it leaves what is there.
TEST_F(LinuxAutostartTest, LinksInPlaceOfTheFolderOrTheEntryAreNotFollowed) {
    const std::string config = sandbox.path("home/.config");
    const std::string elsewhere = sandbox.path("elsewhere");
    std::filesystem::create_directories(elsewhere);
    // Bears the entry's own name, so a removal that went through the folder link would delete it.
    std::ofstream(elsewhere + "/Smetko.desktop") << "theirs";
    std::ofstream(elsewhere + "/victim.txt") << "keep";
    std::filesystem::create_directories(config);
    std::filesystem::create_symlink(elsewhere, config + "/autostart");
    EXPECT_EQ(save(true, true, false), ShortcutOutcome::NotCreated);
    // Unlike an entry that is simply absent, which counts as Done, a linked folder is reported as
    // a failure to remove.
    EXPECT_EQ(save(false, false, false), ShortcutOutcome::NotRemoved);
    EXPECT_EQ(contentOf(elsewhere + "/Smetko.desktop"), "theirs");
    EXPECT_EQ(contentOf(elsewhere + "/victim.txt"), "keep");
    // A link in place of the entry: replaced by the entry, its target untouched.
    std::filesystem::remove(config + "/autostart");
    // The removal above took only the link, so a real folder can now stand in its place.
    std::filesystem::create_directories(config + "/autostart");
    std::filesystem::create_symlink(elsewhere + "/victim.txt",
                                    config + "/autostart/Smetko.desktop");
    EXPECT_EQ(save(true, true, false), ShortcutOutcome::Done);
    EXPECT_FALSE(std::filesystem::is_symlink(config + "/autostart/Smetko.desktop"));
    EXPECT_EQ(contentOf(elsewhere + "/victim.txt"), "keep");
}

}  // namespace
}  // namespace smetko
