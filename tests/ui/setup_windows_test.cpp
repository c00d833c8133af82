#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include "support/system.h"
#include "support/ui_fixture.h"
#include "ui/frmMain.h"
#include "ui/frmMezipamet.h"
#include "ui/frmNaS.h"
#include "ui/frmNastaveni.h"
#include "ui/frmUNaS.h"

namespace smetko {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ui::CheckState;
constexpr CheckState kTicked = CheckState::Ticked;
constexpr CheckState kCleared = CheckState::Cleared;

class SetupWindowsTest : public ::testing::Test {
  protected:
    std::optional<FormId> openForm() const {
        const ui::Window* window = program.only();
        return window ? std::optional<FormId>(window->id()) : std::nullopt;
    }
    frmNaS& openQuickRun() {
        program.app.open(FormId::frmNaS);
        return program.form<frmNaS>(FormId::frmNaS);
    }
    frmNastaveni& openSettings() {
        program.app.open(FormId::frmNastaveni);
        return program.form<frmNastaveni>(FormId::frmNastaveni);
    }
    // The editor as the settings window opens it.
    frmUNaS& openEditor(std::string_view profile) {
        frmNastaveni& settings = openSettings();
        ui::Button& button = profile == "User1" ? settings.cmdC1 : settings.cmdC2;
        program.deliver([&] { button.click(); });
        return program.form<frmUNaS>(FormId::frmUNaS);
    }
    void closeAll() {
        std::vector<ui::Window*> open;
        for (const auto& window : program.app.openWindows()) open.push_back(window.get());
        program.deliver([&] {
            for (ui::Window* window : open) program.app.close(*window);
        });
    }
    void put(const char* section, const char* key, const std::string& value) {
        program.store->writeSetting(section, key, value);
    }
    std::string folder(const char* name) {
        const std::string path = program.sandbox.path(name);
        std::filesystem::create_directories(path);
        return path;
    }
    // The Startup folder the shell reports, inside the sandbox.
    std::string startupFolder() {
        program.shell.startupPath = folder("Startup");
        return *program.shell.startupPath;
    }
    std::string entryPath() {
        return *program.shell.startupPath + test::kSeparator + program.autostart->entryFileName();
    }
    // What a size label shows once its step is measured (what the measure posted is run here).
    std::string measured(const ui::Label& size) {
        for (int wait = 0; wait < 2000 && size.text() == "…"; ++wait) {
            program.toolkit.runPosted();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return size.text();
    }

    test::HeadlessProgram program;
};

// --- The folder choice, on both windows that carry it ---------------------------------------

TEST_F(SetupWindowsTest, EnableRuleFollowsEveryChangeOfTheBoxAndKeepsTheText) {
    frmNaS& quick = openQuickRun();
    ui::FolderChoice& choice = quick.folder;
    EXPECT_FALSE(choice.txtDir.enabled());
    EXPECT_FALSE(choice.cmdDir.enabled());
    program.deliver([&] { choice.ch5.click(); });
    EXPECT_TRUE(choice.txtDir.enabled());
    EXPECT_TRUE(choice.cmdDir.enabled());
    program.deliver([&] { choice.txtDir.type("/data/x"); });
    program.deliver([&] { choice.ch5.setValue(kCleared); });  // set by the program
    EXPECT_FALSE(choice.txtDir.enabled());
    EXPECT_FALSE(choice.cmdDir.enabled());
    EXPECT_EQ(choice.txtDir.text(), "/data/x");
}

// A cancelled dialog changes nothing: the earlier choice stays, and so does the tick.
TEST_F(SetupWindowsTest, BrowseStepPutsTheChosenFolderOrKeepsTheEarlierOne) {
    const std::string ordinary = folder("Stažené");
    const std::string earlier = ordinary + test::kSeparator;
    struct Case {
        const char* what;
        std::optional<std::string> shellGives;
        std::string text;
        CheckState box;
    };
    const Case cases[] = {
        {"ordinary folder", ordinary, earlier, kTicked},
        {"drive root", test::rootFolder(), test::rootFolder(), kTicked},
        {"cancelled", std::string(), earlier, kTicked},
        {"virtual item, no path", std::nullopt, earlier, kTicked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frmNaS& quick = openQuickRun();
        ui::FolderChoice& choice = quick.folder;
        program.deliver([&] { choice.ch5.click(); });
        program.shell.chosenFolder = ordinary;  // an earlier choice
        program.deliver([&] { choice.cmdDir.click(); });
        program.shell.chosenFolder = c.shellGives;
        program.deliver([&] { choice.cmdDir.click(); });
        EXPECT_EQ(choice.txtDir.text(), c.text);
        EXPECT_EQ(choice.ch5.value(), c.box);
        EXPECT_EQ(choice.txtDir.enabled(), c.box == kTicked);
        EXPECT_EQ(choice.cmdDir.enabled(), c.box == kTicked);
        program.deliver([&] { quick.cmdZpet.click(); });
    }
    EXPECT_EQ(program.shell.calls.back(), "browse Vyberte složku a stiskněte OK");
}

// The Dir rule, through "Start" of the quick-run window and "Uložit" of the editor.
TEST_F(SetupWindowsTest, DirRuleGivesDirAndUserFolder) {
    const std::string typed = folder("Typed");  // no final separator: kept as typed
    struct Case {
        bool ticked;
        std::string text;
        const char* dir;
    };
    const Case cases[] = {
        {true, "", "0"},
        {false, typed, "0"},
        {true, typed, "1"},
        {false, "", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + (c.ticked ? " ticked" : " clear"));
        frmNaS& quick = openQuickRun();
        if (c.ticked) program.deliver([&] { quick.folder.ch5.click(); });
        quick.folder.txtDir.setText(c.text);
        program.deliver([&] { quick.cmdStart.click(); });
        EXPECT_EQ(program.store->readSetting("Temp", "Dir"), c.dir);
        EXPECT_EQ(program.store->readSetting("Temp", "UserF"), c.text);

        frmUNaS& editor = openEditor("User1");
        editor.folder.ch5.setValue(c.ticked ? kTicked : kCleared);
        editor.folder.txtDir.setText(c.text);
        program.deliver([&] { editor.cmdSave.click(); });
        EXPECT_EQ(program.store->readSetting("User1", "Dir"), c.dir);
        EXPECT_EQ(program.store->readSetting("User1", "UserF"), c.text);
        closeAll();
        EXPECT_THAT(program.toolkit.messages, IsEmpty());
    }
}

// A typed folder the selected-folder step would refuse is named, with the reason, before
// anything is written; the window stays open. A profile may keep a folder that is missing now
// (a stick not plugged in): the editor warns and saves; a quick run, which runs at once, refuses.
TEST_F(SetupWindowsTest, TypedFolderTheStepWouldRefuseIsToldAndNothingIsWritten) {
    const std::string file = program.sandbox.path("soubor.txt");
    std::ofstream(file) << "x";
    struct Case {
        std::string text;
        const char* reason;
        bool editorSaves = false;
    };
    const Case cases[] = {
        {"Stažené", "není celá cesta ke složce"},
        {"   ", "není celá cesta ke složce"},
        {program.sandbox.path("chybí"), "neexistuje", true},
        {file, "není složka"},
        {test::rootFolder(), "kořenová složka disku"},
        {test::homeFolder(), "domovská složka nebo ji obsahuje"},
        {test::systemFolder(), "složka operačního systému nebo programů"},
        // Read as the system reads "..": the folder of all users' homes, holding this one.
        {test::homeFolder() + test::kSeparator + "..", "domovská složka nebo ji obsahuje"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        program.toolkit.messages.clear();
        program.recording.writes.clear();
        frmNaS& quick = openQuickRun();
        program.deliver([&] { quick.folder.ch5.click(); });
        program.deliver([&] { quick.folder.txtDir.type(c.text); });
        program.deliver([&] { quick.cmdStart.click(); });
        frmUNaS& editor = openEditor("User2");
        editor.folder.ch5.setValue(kTicked);
        program.deliver([&] { editor.folder.txtDir.type(c.text); });
        program.deliver([&] { editor.cmdSave.click(); });
        ASSERT_EQ(program.toolkit.messages.size(), 2u);
        for (const std::string& message : program.toolkit.messages) {
            EXPECT_THAT(message, HasSubstr(c.reason));
        }
        EXPECT_THAT(program.toolkit.messages[0],
                    HasSubstr("Smetko (!): Vybranou složku nelze vyčistit: "));
        EXPECT_NE(program.find<frmNaS>(FormId::frmNaS), nullptr);
        if (c.editorSaves) {
            EXPECT_THAT(program.toolkit.messages[1],
                        HasSubstr("teď neexistuje. Čištění se uloží a složka se vyčistí"));
            EXPECT_EQ(program.find<frmUNaS>(FormId::frmUNaS), nullptr);
            EXPECT_THAT(program.recording.writes, ::testing::Contains("User2/UserF=" + c.text));
        } else {
            EXPECT_THAT(program.toolkit.messages[1],
                        HasSubstr("Smetko (!): Vybranou složku nelze vyčistit: "));
            EXPECT_NE(program.find<frmUNaS>(FormId::frmUNaS), nullptr);
            EXPECT_THAT(program.recording.writes, IsEmpty());
        }
        closeAll();
    }
}

// --- Quick-run window ------------------------------------------------------------------------

TEST_F(SetupWindowsTest, QuickRunOpensAsDesignedEveryTime) {
    for (int opening = 0; opening < 2; ++opening) {
        frmNaS& quick = openQuickRun();
        EXPECT_EQ(quick.caption(), "Nastavení čištění");
        for (ui::CheckBox* box : {&quick.ch1, &quick.ch2, &quick.ch3, &quick.ch4})
            EXPECT_EQ(box->value(), kTicked);
        EXPECT_EQ(quick.folder.ch5.value(), kCleared);
        EXPECT_EQ(quick.folder.txtDir.text(), "");
        EXPECT_FALSE(quick.folder.txtDir.enabled());
        EXPECT_EQ(quick.initialFocus(), &quick.cmdZpet);
        EXPECT_TRUE(quick.cmdStart.declared().bold);
        std::vector<std::string> order;
        for (ui::Control* control : quick.tabOrder()) order.push_back(control->name());
        EXPECT_THAT(order, ElementsAre("cmdZpet", "ch1", "ch2", "ch3", "cmdObsah", "ch4", "ch5",
                                       "txtDir", "cmdDir", "cmdStart", "cmdHelp"));
        // Changed, then left with "Zpět": nothing is written.
        program.deliver([&] { quick.ch1.click(); });
        program.deliver([&] { quick.folder.ch5.click(); });
        program.deliver([&] { quick.cmdZpet.click(); });
        EXPECT_EQ(openForm(), FormId::frmMain);
        program.deliver([&] { program.form<frmMain>(FormId::frmMain).cmdNaS.click(); });
        program.deliver([&] { program.form<frmNaS>(FormId::frmNaS).closeBox(); });
    }
    EXPECT_THAT(program.recording.writes, IsEmpty());
    EXPECT_EQ(program.toolkit.quits, 1) << "the close box of the only window ends the program";
}

// The quick run writes "Exit" off and no age rule: it never inherits "Po skončení zavřít" or an age
// rule from the last profile run from the main window, so the main window comes back after it.
TEST_F(SetupWindowsTest, StartWritesItsKeysInOrderExitOffNoAgeRuleThenRuns) {
    put("Temp", "Exit", "1");  // left by a profile run from the main window
    frmNaS& quick = openQuickRun();
    for (ui::CheckBox* box : {&quick.ch1, &quick.ch2, &quick.ch3, &quick.ch4})
        program.deliver([&] { box->click(); });
    program.deliver([&] { quick.cmdHelp.click(); });
    EXPECT_EQ(openForm(), FormId::frmNaS);
    program.deliver([&] { quick.cmdStart.click(); });
    EXPECT_THAT(program.recording.writes,
                ElementsAre("Temp/Temp=0", "Temp/Dok=0", "Temp/Int=0", "Temp/Kos=0", "Temp/Dir=0",
                            "Temp/UserF=", "Temp/Exit=0", "Temp/KosDni=0", "Temp/TempHod=0",
                            "Temp/IntPonechat=", "Temp/IntMazat="));
    EXPECT_EQ(openForm(), FormId::frmGo);
    EXPECT_THAT(program.desktop.calls, ElementsAre("help /opt/smetko/help/index.html"));
}

TEST_F(SetupWindowsTest, QuickRunThatCannotWriteStartsNoRun) {
    frmNaS& quick = openQuickRun();
    program.recording.failAfter = 3;
    program.deliver([&] { quick.cmdStart.click(); });
    EXPECT_EQ(openForm(), FormId::frmNaS);
    EXPECT_THAT(program.toolkit.messages,
                ElementsAre("Smetko (!): Nastavení se nepodařilo uložit, čištění nebylo "
                            "spuštěno."));
}

// --- Profile editor ---------------------------------------------------------------------------

TEST_F(SetupWindowsTest, EditorLoadsTheProfileNamedByTheSettingsWindowAndSavesItBack) {
    const std::string kept = folder("Kept") + test::kSeparator;
    struct Case {
        const char* profile;
        const char* suffix;
        std::map<std::string, std::string> stored;
        std::vector<CheckState> boxes;  // ch1..ch6
        bool on;
        std::vector<std::string> saved;  // in the order of the save
    };
    const Case cases[] = {
        // Never saved: boxes cleared, offered switched on.
        {"User2",
         " (2)",
         {},
         {kCleared, kCleared, kCleared, kCleared, kCleared, kCleared},
         true,
         {"Temp=0", "Dok=0", "Int=0", "Kos=0", "Exit=0", "Dir=0", "UserF=", "Jmeno=", "Zap=1",
          "KosDni=0", "TempHod=0", "IntPonechat=", "IntMazat="}},
        {"User1",
         " (1)",
         {{"Jmeno", "Týdenní úklid"},
          {"Zap", "1"},
          {"Temp", "0"},
          {"Dok", "1"},
          {"Int", "1"},
          {"Kos", "0"},
          {"Dir", "1"},
          {"UserF", kept},
          {"Exit", "1"},
          {"KosDni", "30"},
          {"TempHod", "024"},
          {"IntPonechat", "chrome//:zed/chrome"},
          {"IntMazat", "pip/huggingface"}},
         {kCleared, kTicked, kTicked, kCleared, kTicked, kTicked},
         true,
         {"Temp=0", "Dok=1", "Int=1", "Kos=0", "Exit=1", "Dir=1", "UserF=" + kept,
          "Jmeno=Týdenní úklid", "Zap=1", "KosDni=30", "TempHod=24", "IntPonechat=chrome/:zed",
          "IntMazat=pip/huggingface"}},
        // "Vypnuto"; "Dir" 1 with no folder is saved as 0; an age rule that is no number, or one
        // past its range, reads as the most it may be.
        {"User2",
         " (2)",
         {{"Dir", "1"}, {"Zap", "0"}, {"Temp", "1"}, {"KosDni", "týden"}, {"TempHod", "99999"}},
         {kTicked, kCleared, kCleared, kCleared, kTicked, kCleared},
         false,
         {"Temp=1", "Dok=0", "Int=0", "Kos=0", "Exit=0", "Dir=0", "UserF=", "Jmeno=", "Zap=0",
          "KosDni=3650", "TempHod=8760", "IntPonechat=", "IntMazat="}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        for (const auto& [key, value] : c.stored) put(c.profile, key.c_str(), value);
        frmUNaS& editor = openEditor(c.profile);
        EXPECT_EQ(editor.section(), c.profile);
        EXPECT_EQ(editor.caption(), std::string("Nastavení čištění") + c.suffix);
        const std::array boxes{&editor.ch1, &editor.ch2,        &editor.ch3,
                               &editor.ch4, &editor.folder.ch5, &editor.ch6};
        for (std::size_t i = 0; i < boxes.size(); ++i) EXPECT_EQ(boxes[i]->value(), c.boxes[i]);
        EXPECT_EQ(editor.folder.txtDir.enabled(), c.boxes[4] == kTicked);
        // An age rule can be set only while its step is ticked.
        EXPECT_EQ(editor.txtTempHod.enabled(), c.boxes[0] == kTicked);
        EXPECT_EQ(editor.txtKosDni.enabled(), c.boxes[3] == kTicked);
        EXPECT_EQ(editor.z1.value(), c.on);
        EXPECT_EQ(editor.z0.value(), !c.on);
        program.recording.writes.clear();
        program.deliver([&] { editor.cmdSave.click(); });
        std::vector<std::string> expected;
        for (const std::string& write : c.saved) expected.push_back(c.profile + ("/" + write));
        EXPECT_EQ(program.recording.writes, expected);
        ASSERT_EQ(openForm(), FormId::frmNastaveni);
        program.deliver([&] { program.form<frmNastaveni>(FormId::frmNastaveni).closeBox(); });
    }
}

// Beside each step the editor shows what it would free with the age rules it shows: a changed
// rule measures its step again once the number rests.
TEST_F(SetupWindowsTest, EditorMeasuresWithTheAgeRulesItShows) {
    const std::string temp =
        *platform::createFileSystem()->GetSpecialFolder(FileSystem::TemporaryFolder);
    program.sandbox.requireInside(temp);
    test::writeFile(temp + "/new.bin", std::string(50'000, 'n'));
    frmUNaS& editor = openEditor("User1");
    ui::Label& size = editor.sizes.lblVel1;
    const std::string withoutRule = measured(size);
    const std::string nothing = czechSize(0, program.services.wording.sizeUnitBase);
    EXPECT_NE(withoutRule, nothing);
    // All in the temporary folder changed just now: two hours keep it all.
    program.deliver([&] { editor.txtTempHod.setValue(2); });
    EXPECT_EQ(size.text(), "…");
    EXPECT_TRUE(editor.sizes.tmrVek.running());
    program.deliver([&] { editor.sizes.tmrVek.tick(); });
    EXPECT_EQ(measured(size), nothing);
    program.deliver([&] { editor.txtTempHod.setValue(0); });
    program.deliver([&] { editor.sizes.tmrVek.tick(); });
    EXPECT_EQ(measured(size), withoutRule);
    closeAll();
}

// What a step would free is measured again when the step is ticked, and every step when the
// window comes back to the front (not after a box of its own): what fills a folder meanwhile is
// counted.
TEST_F(SetupWindowsTest, SizesAreMeasuredAgainWhenAStepIsTickedAndWhenTheWindowIsBack) {
    const std::string temp =
        *platform::createFileSystem()->GetSpecialFolder(FileSystem::TemporaryFolder);
    program.sandbox.requireInside(temp);
    test::writeFile(temp + "/a.bin", std::string(50'000, 'a'));
    frmNaS& quickRun = openQuickRun();
    ui::Label& size = quickRun.sizes.lblVel1;
    const std::string first = measured(size);
    test::writeFile(temp + "/b.bin", std::string(400'000, 'b'));
    program.deliver([&] { quickRun.ch1.click(); });
    EXPECT_EQ(size.text(), first) << "a step cleared is not measured";
    program.deliver([&] { quickRun.ch1.click(); });
    EXPECT_EQ(size.text(), "…");
    const std::string ticked = measured(size);
    EXPECT_NE(ticked, first);
    test::writeFile(temp + "/c.bin", std::string(4'000'000, 'c'));
    program.deliver([&] {
        quickRun.modal([&] {
            quickRun.activationChanged(false);
            quickRun.activationChanged(true);
        });
    });
    EXPECT_EQ(size.text(), ticked) << "a box of the window's own is no leaving";
    program.deliver([&] { quickRun.activationChanged(false); });
    program.deliver([&] { quickRun.activationChanged(true); });
    EXPECT_EQ(quickRun.sizes.lblVel4.text(), "…") << "every step again";
    EXPECT_NE(measured(size), ticked);
    closeAll();
}

// The list of the Internet step's caches, over the quick-run window: each cache with its kind
// and size and its box as its kind has it; "Zpět" changes nothing, "OK" gives the window the
// choices, which it measures the step by and writes for the run.
TEST_F(SetupWindowsTest, CachesListShowsTheStepsCachesAndItsChoicesGoWithTheRun) {
    const auto caches = platform::createShell()->specialFolderPath(0, SpecialFolder::UserCaches);
    ASSERT_TRUE(caches);
#ifdef _WIN32
    test::requireInsideTestCommand(*caches);
    const std::pair<std::string, std::string> dear{"pip", "pip\\Cache\\http\\blob"};
    const std::pair<std::string, std::string> cheap{"directx", "D3DSCache\\0a\\shader.bin"};
#else
    program.sandbox.requireInside(*caches);
    const std::pair<std::string, std::string> dear{"pip", "pip/http/blob"};
    const std::pair<std::string, std::string> cheap{"thumbnails", "thumbnails/normal/t.png"};
#endif
    const char separator = caches->find('\\') != std::string::npos ? '\\' : '/';
    test::writeFile(*caches + separator + dear.second, std::string(30'000, 'd'));
    test::writeFile(*caches + separator + cheap.second, std::string(20'000, 'c'));
    frmNaS& quick = openQuickRun();
    measured(quick.sizes.lblVel3);
    const auto openList = [&]() -> frmMezipamet& {
        program.deliver([&] { quick.sizes.cmdObsah.click(); });
        return program.form<frmMezipamet>(FormId::frmMezipamet);
    };
    const auto rowOf = [](const frmMezipamet& list, const std::string& name) {
        for (std::size_t i = 0; i < list.shown().size(); ++i) {
            if (list.shown()[i].name == name) return i;
        }
        return list.shown().size();
    };
    for (const bool confirmed : {false, true}) {
        SCOPED_TRACE(confirmed ? "OK" : "Zpět");
        frmMezipamet& list = openList();
        EXPECT_EQ(list.owner(), &quick);
        EXPECT_FALSE(static_cast<ui::HeadlessHost*>(quick.host())->enabled);
        const std::size_t dearRow = rowOf(list, dear.first), cheapRow = rowOf(list, cheap.first);
        ASSERT_LT(dearRow, list.shown().size());
        ASSERT_LT(cheapRow, list.shown().size());
        const auto& rows = list.lstMezipamet.rows();
        EXPECT_FALSE(rows[dearRow].checked);
        EXPECT_TRUE(rows[cheapRow].checked);
        EXPECT_EQ(rows[dearRow].cells[1], "drahá k obnovení");
        EXPECT_NE(rows[dearRow].cells[2], "0 B");
        program.deliver([&] { list.lstMezipamet.setChecked(dearRow, true); });
        program.deliver([&] { list.lstMezipamet.setChecked(cheapRow, false); });
        program.deliver([&] { (confirmed ? list.cmdOK : list.cmdZpet).click(); });
        EXPECT_EQ(program.app.find(FormId::frmMezipamet), nullptr);
        EXPECT_TRUE(static_cast<ui::HeadlessHost*>(quick.host())->enabled);
        EXPECT_EQ(quick.sizes.caches.keepText(), confirmed ? cheap.first : "");
        EXPECT_EQ(quick.sizes.caches.removeText(), confirmed ? dear.first : "");
    }
    measured(quick.sizes.lblVel3);
    program.recording.writes.clear();
    program.deliver([&] { quick.cmdStart.click(); });
    const std::vector<std::string> written{"Temp/IntPonechat=" + cheap.first, "Temp/IntMazat=pip"};
    EXPECT_THAT(program.recording.writes, testing::IsSupersetOf(written));
    closeAll();
    for (const std::string& top : {dear.second, cheap.second}) {
        std::error_code ignored;
        std::filesystem::remove_all(
            test::nativePath(*caches + separator + top.substr(0, top.find(separator))), ignored);
    }
}

// The program may end with the list still open over its window (the desktop's session ends):
// the list goes first, as it still reaches the window it was opened over (the sanitizers' run
// sees any other order).
TEST_F(SetupWindowsTest, AListStillOpenWhenTheProgramEndsGoesFirst) {
    frmNaS& quick = openQuickRun();
    program.deliver([&] { quick.sizes.cmdObsah.click(); });
    ASSERT_NE(program.find<frmMezipamet>(FormId::frmMezipamet), nullptr);
    EXPECT_EQ(program.app.openWindows().size(), 2u);
}

// The words around an age rule's number agree with it, as loaded and as changed.
TEST_F(SetupWindowsTest, EditorAgeWordsAgreeWithTheirNumbers) {
    put("User1", "TempHod", "1");
    put("User1", "KosDni", "3");
    frmUNaS& editor = openEditor("User1");
    const auto words = [&] {
        return editor.Label2.text() + " [" + std::to_string(editor.txtTempHod.value()) + "] " +
               editor.Label3.text() + " / " + editor.Label4.text() + " [" +
               std::to_string(editor.txtKosDni.value()) + "] " + editor.Label5.text();
    };
    EXPECT_EQ(words(),
              "Ponechat položky změněné za poslední [1] hodinu / Ponechat položky smazané za "
              "poslední [3] dny");
    program.deliver([&] { editor.txtTempHod.setValue(24); });
    program.deliver([&] { editor.txtKosDni.setValue(1); });
    EXPECT_EQ(words(),
              "Ponechat položky změněné za posledních [24] hodin / Ponechat položky smazané za "
              "poslední [1] den");
    program.deliver([&] { editor.txtKosDni.setValue(0); });
    EXPECT_EQ(editor.Label4.text() + " " + editor.Label5.text(),
              "Ponechat položky smazané za posledních dní");
    closeAll();
}

TEST_F(SetupWindowsTest, EditorNameIsLimitedToFifteenCharacters) {
    put("User1", "Jmeno", "Úklid před odjezdem na hory");
    frmUNaS& editor = openEditor("User1");
    EXPECT_EQ(editor.txtJmeno.text(), "Úklid před odje");  // a longer stored name is cut
    program.deliver([&] { editor.txtJmeno.type("Týdenní úklid"); });
    EXPECT_EQ(editor.txtJmeno.text(), "Týdenní úklid");
    program.deliver([&] { editor.txtJmeno.type("Čtvrteční úklid ráno"); });
    EXPECT_EQ(editor.txtJmeno.text(), "Čtvrteční úklid");
}

TEST_F(SetupWindowsTest, EditorBackWritesNothingAndAFailedSaveKeepsWhatWasTyped) {
    frmUNaS& editor = openEditor("User2");
    program.deliver([&] { editor.txtJmeno.type("Večer"); });
    program.deliver([&] { editor.ch1.click(); });
    program.recording.failAfter = 4;
    program.deliver([&] { editor.cmdSave.click(); });
    EXPECT_EQ(openForm(), FormId::frmUNaS);
    EXPECT_EQ(editor.txtJmeno.text(), "Večer");
    EXPECT_EQ(editor.ch1.value(), kTicked);  // a profile never saved loads cleared
    ASSERT_EQ(program.toolkit.messages.size(), 1u);
    EXPECT_THAT(program.toolkit.messages[0],
                HasSubstr("Smetko (!): Čištění se nepodařilo uložit."));
    program.recording.failAfter = -1;
    program.recording.writes.clear();
    program.deliver([&] { editor.cmdStorno.click(); });
    EXPECT_THAT(program.recording.writes, IsEmpty());
    EXPECT_EQ(openForm(), FormId::frmNastaveni);
}

// --- Program settings window -----------------------------------------------------------------

TEST_F(SetupWindowsTest, SettingsWindowLoadsStartOptionsAndBothSummaries) {
    struct Case {
        const char *start, *u1, *u2, *p1, *p2;
        bool ticked, o1, o2, op1, op2;
    };
    const Case cases[] = {
        {"1", "True", "False", "False", "True", true, true, false, false, true},
        {"0", "False", "True", "True", "False", false, false, true, true, false},
        // Nothing stored yet: the design's choice, so that a first save runs a profile.
        {nullptr, nullptr, nullptr, nullptr, nullptr, false, true, false, true, false},
        {"1", "True", "True", "True", "True", true, false, true, false, true},
        {"1", "False", "False", "ano", "False", true, false, false, false, false},
    };
    for (const Case& c : cases) {
        test::HeadlessProgram fresh;
        const auto set = [&](const char* key, const char* value) {
            if (value) fresh.store->writeSetting("Prog", key, value);
        };
        set("Start", c.start);
        set("StartU1", c.u1);
        set("StartU2", c.u2);
        set("StartP1", c.p1);
        set("StartP2", c.p2);
        fresh.store->writeSetting("User1", "Jmeno", "Ráno");
        fresh.store->writeSetting("User1", "Zap", "1");
        fresh.store->writeSetting("User1", "Dir", "0");
        fresh.store->writeSetting("User1", "UserF", "/data/stažené/");
        fresh.store->writeSetting("User2", "Temp", "1");
        fresh.store->writeSetting("User2", "Exit", "1");
        // Age rules show beside a ticked step only.
        fresh.store->writeSetting("User1", "TempHod", "24");
        fresh.store->writeSetting("User2", "TempHod", "6");
        fresh.store->writeSetting("User2", "Kos", "1");
        fresh.store->writeSetting("User2", "KosDni", "3");
        fresh.app.open(FormId::frmNastaveni);
        auto& settings = fresh.form<frmNastaveni>(FormId::frmNastaveni);
        EXPECT_EQ(settings.chStart.value() == kTicked, c.ticked);
        for (ui::OptionButton* option : {&settings.o1, &settings.o2, &settings.op1, &settings.op2})
            EXPECT_EQ(option->enabled(), c.ticked);
        EXPECT_EQ(settings.o1.value(), c.o1);
        EXPECT_EQ(settings.o2.value(), c.o2);
        EXPECT_EQ(settings.op1.value(), c.op1);
        EXPECT_EQ(settings.op2.value(), c.op2);
        EXPECT_FALSE(settings.cmdSSave.enabled());
        EXPECT_EQ(settings.o1.text(), "Ráno");
        EXPECT_EQ(settings.o2.text(), "Čištění 2");  // shown for a profile without a name
        EXPECT_EQ(settings.Frame1.text(), "Ráno (1)");
        EXPECT_EQ(settings.Frame2.text(), "Čištění 2");
        EXPECT_FALSE(settings.unsaved());
        std::vector<std::string> values;
        for (ui::Label* label :
             {&settings.stav1, &settings.temp1, &settings.kos1, &settings.dir1, &settings.exit1,
              &settings.stav2, &settings.temp2, &settings.kos2, &settings.dir2, &settings.exit2})
            values.push_back(label->text());
        EXPECT_THAT(values, ElementsAre("ZAPNUTO", "NE", "NE", "NE", "NE", "VYPNUTO",
                                        "ANO, ponechá 6 h", "ANO, ponechá 3 dny", "NE", "ANO"));
        EXPECT_EQ(settings.kos2.toolTip(),
                  "Vysypání košů; položky smazané za poslední 3 dny zůstanou");
        EXPECT_EQ(settings.dir1.toolTip(), "/data/stažené/");
        EXPECT_EQ(settings.dir2.toolTip(), "");
        EXPECT_FALSE(settings.lblStr.visible());
    }
}

TEST_F(SetupWindowsTest, EveryStartOptionEnablesSave) {
    put("User1", "Zap", "1");  // profiles that are on: the logon run asks nothing of them
    put("User2", "Zap", "1");
    put("Prog", "Start", "1");
    put("Prog", "StartU1", "True");
    put("Prog", "StartP1", "True");
    frmNastaveni& settings = openSettings();
    program.deliver([&] { settings.op2.click(); });
    EXPECT_TRUE(settings.cmdSSave.enabled()) << "a change of frequency alone can be saved";
    program.deliver([&] { settings.o2.click(); });
    startupFolder();
    program.deliver([&] { settings.cmdSSave.click(); });
    EXPECT_THAT(program.recording.writes,
                ElementsAre("Prog/Start=1", "Prog/StartU1=False", "Prog/StartU2=True",
                            "Prog/StartP1=False", "Prog/StartP2=True"));
    EXPECT_TRUE(std::filesystem::exists(entryPath()));
    EXPECT_TRUE(settings.cmdSSave.enabled());
    EXPECT_FALSE(settings.unsaved());
    EXPECT_EQ(openForm(), FormId::frmNastaveni);

    // Cleared: "Start" 0, the truth values still from the disabled buttons, the entry removed.
    program.recording.writes.clear();
    program.deliver([&] { settings.chStart.click(); });
    EXPECT_FALSE(settings.o2.enabled());
    program.deliver([&] { settings.cmdSSave.click(); });
    EXPECT_THAT(program.recording.writes,
                ElementsAre("Prog/Start=0", "Prog/StartU1=False", "Prog/StartU2=True",
                            "Prog/StartP1=False", "Prog/StartP2=True"));
    EXPECT_FALSE(std::filesystem::exists(entryPath()));
    // Cleared again with no entry there: no change, no message.
    program.deliver([&] { settings.cmdSSave.click(); });
    EXPECT_THAT(program.toolkit.messages, IsEmpty());
}

// A first save on fresh settings makes an entry that runs profile 1 at every logon; a save that
// would still make an entry without a profile is refused, and nothing is written.
TEST_F(SetupWindowsTest, LogonEntryAlwaysNamesAProfile) {
    startupFolder();
    put("User1", "Zap", "1");
    frmNastaveni& settings = openSettings();
    program.deliver([&] { settings.chStart.click(); });
    program.deliver([&] { settings.cmdSSave.click(); });
    EXPECT_THAT(program.recording.writes,
                ElementsAre("Prog/Start=1", "Prog/StartU1=True", "Prog/StartU2=False",
                            "Prog/StartP1=True", "Prog/StartP2=False"));
    EXPECT_TRUE(std::filesystem::exists(entryPath()));

    put("Prog", "StartU1", "False");  // as an earlier version could leave it
    closeAll();
    frmNastaveni& again = openSettings();
    program.recording.writes.clear();
    program.deliver([&] { again.cmdSSave_Click(); });
    EXPECT_THAT(program.recording.writes, IsEmpty());
    EXPECT_THAT(program.toolkit.messages,
                ElementsAre("Smetko (!): " + program.services.wording.chooseStartProfile));
}

// "OK", "Nastavit" and the close box never drop changed start options silently: "Ano" saves
// them and goes on, "Ne" goes on without them, "Storno" stays.
// Saving a logon run of a profile that is switched off asks first: "Storno" stays and saves
// nothing, "Ne" saves as asked, "Ano" switches the profile on and saves.
TEST_F(SetupWindowsTest, LogonRunOfASwitchedOffProfileAsksToSwitchItOn) {
    startupFolder();
    put("User2", "Jmeno", "Večerní");
    put("User2", "Zap", "0");
    frmNastaveni& settings = openSettings();
    program.deliver([&] { settings.chStart.click(); });
    program.deliver([&] { settings.o2.click(); });
    const std::string question =
        "Smetko (?): Čištění „Večerní“ je vypnuté. Chcete ho před uložením zapnout?";
    program.toolkit.answers = {ui::Answer::Cancel, ui::Answer::No, ui::Answer::Yes};
    program.deliver([&] { settings.cmdSSave.click(); });
    EXPECT_THAT(program.recording.writes, IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(entryPath()));
    program.deliver([&] { settings.cmdSSave.click(); });
    EXPECT_EQ(program.store->readSetting("Prog", "StartU2"), "True");
    EXPECT_EQ(program.store->readSetting("User2", "Zap"), "0");
    EXPECT_TRUE(std::filesystem::exists(entryPath()));
    program.deliver([&] { settings.cmdSSave.click(); });
    EXPECT_EQ(program.store->readSetting("User2", "Zap"), "1");
    EXPECT_EQ(settings.stav2.text(), "ZAPNUTO");
    EXPECT_THAT(program.toolkit.messages, ElementsAre(question, question, question));
    program.deliver([&] { settings.cmdSSave.click(); });
    EXPECT_EQ(program.toolkit.messages.size(), 3u) << "a profile that is on is not asked about";
}

TEST_F(SetupWindowsTest, LeavingWithUnsavedStartOptionsAsks) {
    put("User1", "Zap", "1");  // profiles that are on: the logon run asks nothing of them
    put("User2", "Zap", "1");
    startupFolder();
    struct Case {
        const char* what;
        ui::Answer answer;
        std::optional<FormId> openAfter;
        bool saved;
    };
    const Case cases[] = {
        {"Ano", ui::Answer::Yes, FormId::frmMain, true},
        {"Ne", ui::Answer::No, FormId::frmMain, false},
        {"Storno", ui::Answer::Cancel, FormId::frmNastaveni, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        closeAll();
        put("Prog", "Start", "0");
        program.recording.writes.clear();
        program.toolkit.messages.clear();
        frmNastaveni& settings = openSettings();
        program.deliver([&] { settings.cmdOk.click(); });  // nothing changed: no question
        ASSERT_EQ(openForm(), FormId::frmMain);
        closeAll();
        frmNastaveni& changed = openSettings();
        program.deliver([&] { changed.chStart.click(); });
        program.toolkit.answers = {c.answer};
        program.deliver([&] { changed.cmdOk.click(); });
        EXPECT_EQ(openForm(), c.openAfter);
        EXPECT_THAT(program.toolkit.messages,
                    ElementsAre("Smetko (?): Nastavení spouštění čištění bylo změněno. Chcete "
                                "změny uložit?"));
        EXPECT_EQ(program.store->readSetting("Prog", "Start"), c.saved ? "1" : "0");
    }
    // The same question before "Nastavit" and the close box.
    frmNastaveni& settings = program.form<frmNastaveni>(FormId::frmNastaveni);
    program.toolkit.answers = {ui::Answer::Cancel, ui::Answer::No};
    program.deliver([&] { settings.cmdC2.click(); });
    EXPECT_EQ(openForm(), FormId::frmNastaveni);
    program.deliver([&] { settings.closeBox(); });
    EXPECT_EQ(openForm(), std::nullopt);
    EXPECT_EQ(program.toolkit.messages.size(), 3u);
}

TEST_F(SetupWindowsTest, SettingsSaveTellsEachFailure) {
    put("User1", "Zap", "1");  // profiles that are on: the logon run asks nothing of them
    put("User2", "Zap", "1");
    const auto save = [&](bool tick, const std::function<void()>& prepare) {
        test::HeadlessProgram& p = program;
        p.toolkit.messages.clear();
        p.recording.failAfter = -1;
        p.app.open(FormId::frmNastaveni);
        auto& settings = p.form<frmNastaveni>(FormId::frmNastaveni);
        settings.chStart.setValue(tick ? kTicked : kCleared);
        prepare();
        p.deliver([&] { settings.cmdSSave_Click(); });
        const std::vector<std::string> told = p.toolkit.messages;
        p.toolkit.answers = {ui::Answer::No};  // leaving unsaved options behind
        p.deliver([&] { settings.closeBox(); });
        return told;
    };
    const ui::Wording& wording = program.services.wording;
    // The store cannot be written: the entry is left as it was.
    EXPECT_THAT(save(true,
                     [&] {
                         startupFolder();
                         program.recording.failAfter = 2;
                     }),
                ElementsAre(HasSubstr("Nastavení programu se nepodařilo uložit")));
    EXPECT_FALSE(std::filesystem::exists(entryPath()));
    // No Startup folder from the shell: nothing created anywhere.
    EXPECT_THAT(save(true, [&] { program.shell.startupPath.reset(); }),
                ElementsAre("Smetko (!): " + wording.entryNotCreated));
    // A file where the Startup folder should be: the entry cannot be written.
    const std::string notAFolder = program.sandbox.path("Startup-file");
    std::ofstream(notAFolder) << "x";
    EXPECT_THAT(save(true, [&] { program.shell.startupPath = notAFolder; }),
                ElementsAre("Smetko (!): " + wording.entryNotCreated));
    EXPECT_TRUE(std::filesystem::is_regular_file(notAFolder));
    // Something that cannot be removed stands where the entry is.
    EXPECT_THAT(save(false,
                     [&] {
                         startupFolder();
                         std::filesystem::create_directories(entryPath() + test::kSeparator + "x");
                     }),
                ElementsAre("Smetko (!): " + wording.entryNotRemoved));
}

// main → Nastavení → Nastavit → Uložit → Nastavení → OK → main, each window built afresh.
TEST_F(SetupWindowsTest, WalkThroughTheSettingsAndBack) {
    program.app.open(FormId::frmMain);
    program.deliver([&] { program.form<frmMain>(FormId::frmMain).cmdSetup.click(); });
    ASSERT_EQ(openForm(), FormId::frmNastaveni);
    program.deliver([&] { program.form<frmNastaveni>(FormId::frmNastaveni).cmdC2.click(); });
    ASSERT_EQ(openForm(), FormId::frmUNaS);
    auto& editor = program.form<frmUNaS>(FormId::frmUNaS);
    program.deliver([&] { editor.txtJmeno.type("Večerní"); });
    program.deliver([&] { editor.z1.click(); });
    program.deliver([&] { editor.cmdSave.click(); });
    ASSERT_EQ(openForm(), FormId::frmNastaveni);
    auto& settings = program.form<frmNastaveni>(FormId::frmNastaveni);
    EXPECT_EQ(settings.Frame2.text(), "Večerní (2)");
    EXPECT_EQ(settings.stav2.text(), "ZAPNUTO");
    program.deliver([&] { settings.cmdOk.click(); });
    ASSERT_EQ(openForm(), FormId::frmMain);
    auto& main = program.form<frmMain>(FormId::frmMain);
    EXPECT_EQ(main.cmdUs2.text(), "Večerní");
    EXPECT_TRUE(main.cmdUs2.enabled());
    EXPECT_EQ(program.toolkit.quits, 0);
}

}  // namespace
}  // namespace smetko
