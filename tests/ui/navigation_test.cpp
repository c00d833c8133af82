/*
 * Drives the program's windows on a headless toolkit and checks which one is open after a start, a
 * click or a close, together with the messages shown, the desktop calls noted and the settings
 * stored. A test first writes the settings it needs, then opens the main window, which takes its
 * captions and enabled buttons from them. Clicks and timer ticks go through deliver. Moving on
 * replaces the open window, so the tests look windows up again by id instead of keeping references
 * to closed ones. Tests that loop over cases build a separate program for each case.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cleaning/frmGo.h"
#include "startup/basMain.h"
#include "support/system.h"
#include "support/ui_fixture.h"
#include "ui/HTMLHelp.h"
#include "ui/frmMain.h"
#include "ui/frmSplash.h"

namespace smetko {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// googletest constructs this fixture anew for each TEST_F, so the sandbox, settings, message list
// and quit count of one test do not reach the next.
class NavigationTest : public ::testing::Test {
  protected:
    // only() gives null for two or more windows as well as for none, so nullopt alone does not
    // prove that the program ended. Tests of an ending therefore check the toolkit's quits too.
    std::optional<FormId> openForm() const {
        const ui::Window* window = program.only();
        return window ? std::optional<FormId>(window->id()) : std::nullopt;
    }

    // The reference holds only while this main window stays open. Settings the window is to load
    // must be stored before the call; form() throws if the window is not there afterwards.
    frmMain& openMain() {
        program.app.open(FormId::frmMain);
        return program.form<frmMain>(FormId::frmMain);
    }

    test::HeadlessProgram program;
};

TEST_F(NavigationTest, OrdinaryStartShowsTheSplashThenTheMainWindow) {
    program.process.arguments = "";
    basMain::Main(program.process, *program.store, program.app);
    // Main is called directly here, not through deliver, so the test settles the application
    // itself before asking what is open.
    program.app.settle();
    ASSERT_EQ(openForm(), FormId::frmSplash);
    auto& splash = program.form<frmSplash>(FormId::frmSplash);
    EXPECT_EQ(splash.Timer1.interval(), 1000);
    // The tick is fired by hand, so the test does not wait out the interval checked above.
    program.deliver([&] { splash.Timer1.tick(); });
    EXPECT_EQ(openForm(), FormId::frmMain);
    EXPECT_EQ(program.toolkit.quits, 0) << "the program must not end between the two windows";
}

TEST_F(NavigationTest, MainWindowButtonsLeadOnAndCloseTheWindow) {
    struct Case {
        const char* button;
        std::optional<FormId> next;  // nullopt: no window, the program ends
    };
    const Case cases[] = {
        {"cmdAbout", FormId::frmAbout}, {"cmdExit", std::nullopt},
        {"cmdHelp", FormId::frmMain},  // stays
        {"cmdNaS", FormId::frmNaS},     {"cmdSetup", FormId::frmNastaveni},
    };
    // Each button needs its own program: a click may close the window, and quits counts for one
    // toolkit. For example, cmdExit must leave no window and one quit, cmdAbout the about window
    // and none.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        test::HeadlessProgram fresh;
        fresh.app.open(FormId::frmMain);
        ui::Button* button = nullptr;
        // The cast to Button is unchecked, so a name in the table must belong to a button. A name
        // that matches nothing leaves the pointer null, and the assertion below then ends the
        // whole test, remaining cases included.
        for (ui::Control* control : fresh.only()->controls()) {
            if (control->name() == c.button) button = static_cast<ui::Button*>(control);
        }
        // Clicked after the search: a click that closes the window frees its controls.
        ASSERT_NE(button, nullptr);
        fresh.deliver([&] { button->click(); });
        const ui::Window* left = fresh.only();
        EXPECT_EQ(left ? std::optional<FormId>(left->id()) : std::nullopt, c.next);
        EXPECT_EQ(fresh.toolkit.quits, c.next ? 0 : 1);
    }
}

TEST_F(NavigationTest, HelpAndWebLinkLeaveTheWindowOpen) {
    frmMain& main = openMain();
    program.deliver([&] { main.cmdHelp.click(); });
    program.deliver([&] { main.img1.click(); });
    EXPECT_EQ(openForm(), FormId::frmMain);
    // This click replaces the main window with the about window, so `main` must not be used after
    // it.
    program.deliver([&] { main.cmdAbout.click(); });
    auto& about = program.form<frmAbout>(FormId::frmAbout);
    program.deliver([&] { about.Label3.click(); });
    program.deliver([&] { about.Image4.click(); });
    // The calls stand in click order across both windows: the help button, then img1, Label3 and
    // Image4. ElementsAre also fails on an extra call, so one click may not open a page twice.
    EXPECT_THAT(program.desktop.calls,
                ElementsAre("help /opt/smetko/help/index.html", "web " + webAddress(),
                            "web " + webAddress(), "web " + webAddress()));
    EXPECT_EQ(openForm(), FormId::frmAbout);
}

TEST_F(NavigationTest, WebPageThatDoesNotOpenGivesItsAddress) {
    frmMain& main = openMain();
    program.desktop.webFails = true;
    program.deliver([&] { main.img1.click(); });
    EXPECT_THAT(program.toolkit.messages,
                ElementsAre("Smetko (!): Webovou stránku se nepodařilo otevřít: v systému není "
                            "program, který by ji zobrazil. Její adresa je:\n" +
                            webAddress()));
    EXPECT_EQ(openForm(), FormId::frmMain);
}

TEST_F(NavigationTest, HelpThatDoesNotOpenGivesItsPathAndWhy) {
    // The expected messages show the path with the parent step resolved: /opt/smetko/bin/..
    // becomes /opt/smetko, and the help is then looked for in help/index.html below it.
    program.process.folder = "/opt/smetko/bin/..";  // as an installed program finds its help
    frmMain& main = openMain();
    program.desktop.helpFails = Desktop::HelpFailure::NoViewer;
    program.deliver([&] { main.cmdHelp.click(); });
    // The window stays open after the first failure, so the same button can be clicked again. Both
    // messages collect in the toolkit and are compared together, in order.
    program.desktop.helpFails = Desktop::HelpFailure::Missing;
    program.deliver([&] { main.cmdHelp.click(); });
    EXPECT_THAT(program.toolkit.messages,
                ElementsAre("Smetko (!): Nápovědu se nepodařilo otevřít: v systému není program, "
                            "který by ji zobrazil. Najdete ji v souboru:\n"
                            "/opt/smetko/help/index.html",
                            "Smetko (!): Nápovědu se nepodařilo otevřít: soubor nápovědy chybí.\n"
                            "Hledán byl soubor:\n/opt/smetko/help/index.html"));
    EXPECT_EQ(openForm(), FormId::frmMain);
}

TEST_F(NavigationTest, AboutOkBuildsANewMainWindowItsCloseBoxEndsTheProgram) {
    openMain();
    program.deliver([&] { program.form<frmMain>(FormId::frmMain).cmdAbout.click(); });
    auto& about = program.form<frmAbout>(FormId::frmAbout);
    EXPECT_EQ(about.initialFocus(), &about.cmdOK);
    // Stored while only the about window is open, so the new caption can come only from a main
    // window that loads its settings after OK.
    program.store->writeSetting("User1", "Jmeno", "Nový název");
    program.deliver([&] { about.cmdOK.click(); });
    EXPECT_EQ(program.form<frmMain>(FormId::frmMain).cmdUs1.text(), "Nový název");
    program.deliver([&] { program.form<frmMain>(FormId::frmMain).cmdAbout.click(); });
    // Unlike OK, the close box does not lead back to the main window: nothing stays open and the
    // toolkit is told to quit once.
    program.deliver([&] { program.form<frmAbout>(FormId::frmAbout).closeBox(); });
    EXPECT_EQ(openForm(), std::nullopt);
    EXPECT_EQ(program.toolkit.quits, 1);
}

TEST_F(NavigationTest, MainWindowLoadsProfilesAndTheLastDate) {
    // A null value means the key is not stored at all, while "" is stored as an empty text; both
    // must give the default caption or an empty date.
    struct Case {
        const char* jmeno1;
        const char* zap1;
        const char* jmeno2;
        const char* zap2;
        const char* naposledy;
        bool enabled1, enabled2;
        const char* panel;
        const char* caption1;  // shown: a profile without a name is "Čištění 1" / "Čištění 2"
        const char* caption2;
    };
    // In the last row "ano" does not switch profile 1 on, but " 1" does switch on profile 2, so a
    // leading space is tolerated. In the second row an empty name with "1" gives an enabled button
    // captioned "Čištění 1".
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, nullptr, false, false,
         "Poslední čištění: ", "Čištění 1", "Čištění 2"},
        {"", "1", "Týden", "0", "1.12.2026", true, false, "Poslední čištění: 1.12.2026",
         "Čištění 1", "Týden"},
        {"Ráno", "0", "Večer", "1", "", false, true, "Poslední čištění: ", "Ráno", "Večer"},
        {"A", "ano", "B", " 1", "x", false, true, "Poslední čištění: x", "A", "B"},
    };
    for (const Case& c : cases) {
        test::HeadlessProgram fresh;
        const auto put = [&](const char* section, const char* key, const char* value) {
            if (value) fresh.store->writeSetting(section, key, value);
        };
        put("User1", "Jmeno", c.jmeno1);
        put("User1", "Zap", c.zap1);
        put("User2", "Jmeno", c.jmeno2);
        put("User2", "Zap", c.zap2);
        put("Prog", "Naposledy", c.naposledy);
        fresh.app.open(FormId::frmMain);
        auto& main = fresh.form<frmMain>(FormId::frmMain);
        EXPECT_EQ(main.cmdUs1.text(), c.caption1);
        EXPECT_EQ(main.cmdUs2.text(), c.caption2);
        EXPECT_EQ(main.cmdUs1.enabled(), c.enabled1);
        EXPECT_EQ(main.cmdUs2.enabled(), c.enabled2);
        EXPECT_EQ(main.StatusBar1.panels()[0].text, c.panel);
        EXPECT_EQ(main.initialFocus(), &main.cmdNaS);
        // The setup writes straight to the store, past the recording one the windows use, so
        // anything listed here was written by the window itself.
        EXPECT_THAT(fresh.recording.writes, ::testing::IsEmpty()) << "a caption is never stored";
    }
    // With a record but no date stored, the record's date: never a separator after nothing.
    test::HeadlessProgram recorded;
    // Prog/Naposledy is left unset, so the panel must fall back on the record: "2026-12-28 07:30"
    // becomes "28. 12. 2026" without the time, and the record's exception adds "s výjimkami".
    recorded.runLog->append(lineOf({"2026-12-28 07:30", "Ráno", 2, 0, {"Koše: nevysypány."}}), "",
                            false);
    recorded.app.open(FormId::frmMain);
    EXPECT_EQ(recorded.form<frmMain>(FormId::frmMain).StatusBar1.panels()[0].text,
              "Poslední čištění: 28. 12. 2026 · s výjimkami");
}

// A settings file that cannot be read whole is set aside when the main window opens, and the
// window says where it went, once; what could be read stays.
TEST_F(NavigationTest, MainWindowTellsOfADamagedSettingsFileOnce) {
    if (test::kSeparator == '\\') GTEST_SKIP() << "the registry has no file to damage";
    // The damage is the "[Prog" header without its closing bracket. The User1 lines before it are
    // intact, which is why the name "Ráno" must still reach the button.
    test::writeFile(program.sandbox.path("home/.config/Smetko/Smetko.ini"),
                    "[User1]\nJmeno=Ráno\nZap=1\n[Prog\nNaposledy=1. 12. 2026\n");
    frmMain& main = openMain();
    // An assertion rather than an expectation, because the next check indexes the first message.
    ASSERT_EQ(program.toolkit.messages.size(), 1u);
    // Only the start of the new file name is compared; what follows ".poskozeny-" is left open.
    EXPECT_THAT(program.toolkit.messages[0],
                ::testing::HasSubstr(
                    "Soubor s nastavením byl poškozený, a tak byl odložen jako:\n" +
                    program.sandbox.path("home/.config/Smetko/Smetko.ini") + ".poskozeny-"));
    EXPECT_EQ(main.cmdUs1.text(), "Ráno");
    // Going to the about window and back builds a second main window, which must not repeat the
    // message.
    program.deliver([&] { main.cmdAbout.click(); });
    program.deliver([&] { program.form<frmAbout>(FormId::frmAbout).cmdOK.click(); });
    EXPECT_EQ(program.toolkit.messages.size(), 1u) << "told once";
}

// An age rule that does not read keeps all it can, and the main window says so once a run of
// the program; an empty one is no rule, as earlier versions left it.
TEST_F(NavigationTest, MainWindowTellsOnceOfAnAgeRuleThatDoesNotRead) {
    // Two rules side by side: the empty one of User1 must add no message, while "-1" of User2 must
    // add one, naming that profile by its stored name.
    program.store->writeSetting("User1", "TempHod", "");
    program.store->writeSetting("User2", "Jmeno", "Večerní");
    program.store->writeSetting("User2", "KosDni", "-1");
    frmMain& main = openMain();
    EXPECT_THAT(program.toolkit.messages,
                ElementsAre("Smetko (!): Pravidlo stáří čištění „Večerní“ nejde přečíst: dokud ho "
                            "neopravíte, čištění ponechá vše, co pravidlo ponechat může. Otevřete "
                            "čištění v Nastavení a uložte je znovu."));
    program.deliver([&] { main.leadTo(FormId::frmAbout); });
    program.deliver([&] { program.form<frmAbout>(FormId::frmAbout).cmdOK.click(); });
    EXPECT_EQ(program.toolkit.messages.size(), 1u) << "once";
}

TEST_F(NavigationTest, ProfileThatCannotBeCopiedStartsNoRun) {
    program.store->writeSetting("User1", "Zap", "1");
    frmMain& main = openMain();
    // Set once the main window is open, on the store the windows write through, so the failure
    // hits the copying of the profile.
    program.recording.failAfter = 2;
    program.deliver([&] { main.cmdUs1.click(); });
    EXPECT_EQ(openForm(), FormId::frmMain);
    EXPECT_THAT(program.toolkit.messages,
                ElementsAre("Smetko: Nastavení se nepodařilo uložit, čištění nebylo spuštěno."));
}

TEST_F(NavigationTest, ProfileButtonCopiesTheProfileThenRuns) {
    // Zap "1" enables cmdUs2; a profile without it has its button off.
    program.store->writeSetting("User2", "Zap", "1");
    program.store->writeSetting("User2", "Exit", "1");
    program.store->writeSetting("User2", "Temp", "0");
    frmMain& main = openMain();
    program.deliver([&] { main.cmdUs2.click(); });
    EXPECT_EQ(openForm(), FormId::frmGo);
    // Timer2 of the run window is not ticked, so the run window is still open here. Both copied
    // values are non-empty because a key that was not copied would read as "".
    EXPECT_EQ(program.store->readSetting("Temp", "Exit"), "1");
    EXPECT_EQ(program.store->readSetting("Temp", "Temp"), "0");
}

}  // namespace
}  // namespace smetko
