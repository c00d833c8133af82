#include <gtest/gtest.h>

#include "cleaning/run_report.h"
#include "platform/platform.h"
#include "support/run_program.h"
#include "support/sandbox.h"
#include "support/system.h"
#include "support/tree.h"

namespace smetko {
namespace {

// The built program, started as the Startup entry starts it, cleans what profile 1 says and
// ends by itself; a second start on the same day with "once a day" ends at once.
TEST(EndToEnd, StartupRunCleansAndEndsByItself) {
    test::Sandbox sandbox;
    auto store = platform::openSettingsStore();
    const std::string chosen = sandbox.path("vybraná složka");
    const std::string keep = sandbox.path("nechat");
    test::writeFile(chosen + test::kSeparator + "sub" + test::kSeparator + "a.txt");
    test::writeFile(chosen + test::kSeparator + "b.txt");
    test::writeFile(keep + test::kSeparator + "c.txt");
    sandbox.requireInside(chosen);
    for (const auto& [key, value] :
         std::vector<std::pair<const char*, std::string>>{{"Zap", "1"},
                                                          {"Temp", "0"},
                                                          {"Dok", "0"},
                                                          {"Int", "0"},
                                                          {"Kos", "0"},
                                                          {"Dir", "1"},
                                                          {"UserF", chosen}}) {
        store->writeSetting("User1", key, value);
    }
    store->writeSetting("Prog", "StartP1", "False");
    const std::string today = platform::processServices(0, nullptr)->todayDateText();

    EXPECT_EQ(test::runProgram("/u1"), 0);
    EXPECT_EQ(test::listing(chosen), "");
    EXPECT_EQ(test::listing(keep), "c.txt");
    EXPECT_EQ(store->readSetting("Prog", "Naposledy"), today);
    EXPECT_EQ(store->readSetting("Temp", "UserF"), chosen);

    // Once a day: the second start of the day ends at once and writes nothing.
    test::writeFile(chosen + test::kSeparator + "new.txt");
    store->writeSetting("Temp", "UserF", "untouched");
    EXPECT_EQ(test::runProgram("/U1"), 0);
    EXPECT_EQ(test::listing(chosen), "new.txt");
    EXPECT_EQ(store->readSetting("Temp", "UserF"), "untouched");
}

// What the command line does not know is told its usage, with exit code 2, no window and
// nothing done.
TEST(EndToEnd, CommandLineTellsWhatItCannotDo) {
    test::Sandbox sandbox;
    auto store = platform::openSettingsStore();
    store->writeSetting("User1", "Dir", "1");
    store->writeSetting("User1", "UserF", sandbox.path("nic"));
    const auto before = test::snapshot(sandbox.root());
    for (const char* arguments : {"--bogus", "--dry-run /u3", "/u1 --dry-run"}) {
        SCOPED_TRACE(arguments);
        int exitCode = 0;
        std::string errors;
        EXPECT_EQ(test::programOutput(arguments, exitCode, 60, &errors), "");
        EXPECT_EQ(exitCode, 2);
        EXPECT_TRUE(errors.starts_with("Použití: ")) << errors;
    }
    EXPECT_EQ(test::snapshot(sandbox.root()), before);
}

// The Windows program gets the dry run too: its text on the stream it was given.
TEST(EndToEnd, DryRunOfAProfileOnEitherSystem) {
    test::Sandbox sandbox;
    auto store = platform::openSettingsStore();
    const std::string chosen = sandbox.path("vybraná složka");
    test::writeFile(chosen + test::kSeparator + "a.txt", std::string(10'000, 'a'));
    store->writeSetting("User2", "Jmeno", "Večerní");
    store->writeSetting("User2", "Dir", "1");
    store->writeSetting("User2", "UserF", chosen);
    const auto before = test::snapshot(sandbox.root());
    int exitCode = 0;
    const std::string text =
        test::programOutput(test::kSeparator == '\\' ? "/dry-run /u2" : "--dry-run /u2", exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(text.starts_with("Náhled – Večerní (nic se nesmaže):")) << text;
    EXPECT_NE(text.find("Vybraná složka:                1 položka, "), std::string::npos) << text;
    EXPECT_EQ(test::snapshot(sandbox.root()), before);
}

#ifndef _WIN32
// A preview from the command line: a line per step and the total, with no window, nothing
// deleted and nothing written; the profile's own steps, folder and age rules. Then --help and
// --version.
TEST(EndToEnd, DryRunTellsWhatWouldGoAndTouchesNothing) {
    test::Sandbox sandbox;
    auto store = platform::openSettingsStore();
    const std::string chosen = sandbox.path("vybraná složka");
    test::writeFile(chosen + "/sub/a.txt", std::string(10'000, 'a'));
    test::writeFile(chosen + "/b.txt", std::string(3'000, 'b'));
    test::writeFile(sandbox.path("tmp/new.txt"), std::string(5'000, 't'));
    // The caches: what would go, and a dear one kept.
    const std::string caches =
        *platform::createShell()->specialFolderPath(0, SpecialFolder::UserCaches);
    sandbox.requireInside(caches);
    test::writeFile(caches + "/thumbnails/normal/t.png", std::string(8'000, 't'));
    test::writeFile(caches + "/pip/http/blob", std::string(2'100'000, 'p'));
    for (const auto& [key, value] :
         std::vector<std::pair<const char*, std::string>>{{"Jmeno", "Týdenní"},
                                                          {"Temp", "1"},
                                                          {"TempHod", "24"},
                                                          {"Dok", "0"},
                                                          {"Int", "0"},
                                                          {"Kos", "0"},
                                                          {"Dir", "1"},
                                                          {"UserF", chosen}}) {
        store->writeSetting("User1", key, value);
    }
    store->writeSetting("User2", "Dir", "1");  // with no folder
    const auto before = test::snapshot(sandbox.root());
    int exitCode = 0;
    const std::string profile = test::programOutput("--dry-run /u1", exitCode);
    EXPECT_EQ(exitCode, 0);
    const std::string freed = czechSize(test::spaceBelow(chosen).bytes, 1000);
    EXPECT_EQ(profile,
              "Náhled – Týdenní (nic se nesmaže):\n"
              "Dočasné soubory:               0 položek, 0\u00a0B\n"
              "Nedávné soubory:               vypnuto\n"
              "Mezipaměť programů:            vypnuto\n"
              "Koš:                           vypnuto\n"
              "Vybraná složka:                3 položky, " +
                  freed +
                  "\n"
                  "Celkem:                        3 položky, " +
                  freed + "\n");
    const std::string second = test::programOutput("--dry-run /U2", exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_NE(second.find("Vybraná složka:                nic, "), std::string::npos) << second;
    const std::string quick = test::programOutput("--dry-run", exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_NE(quick.find("Náhled – rychlé čištění"), std::string::npos) << quick;
    EXPECT_NE(quick.find("Vybraná složka:                vypnuto"), std::string::npos) << quick;
    // Each cache under its step, and what stays by choice at the end.
    const std::string pip = czechSize(test::spaceBelow(caches + "/pip").bytes, 1000);
    const auto row = [](const std::string& label, std::size_t characters) {
        return "\n  " + label + ":" + std::string(31 - 3 - characters, ' ');
    };
    EXPECT_NE(quick.find(row("náhledy obrázků", 15) + "3 položky, "), std::string::npos) << quick;
    EXPECT_NE(quick.find(row("pip", 3) + "ponecháno, " + pip + "\n"), std::string::npos) << quick;
    EXPECT_TRUE(quick.ends_with("Ponecháno podle nastavení: pip " + pip + ".\n")) << quick;
    EXPECT_EQ(test::snapshot(sandbox.root()), before);
    // What the command line is told, also with no display at all.
    EXPECT_NE(test::programOutput("--help", exitCode).find("--dry-run"), std::string::npos);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(test::programOutput("--version", exitCode), "Smetko 1.5\n");
    EXPECT_EQ(exitCode, 0);
}
#endif

}  // namespace
}  // namespace smetko
