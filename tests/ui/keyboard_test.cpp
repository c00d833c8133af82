#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "cleaning/frmGo.h"
#include "support/ui_fixture.h"
#include "ui/frmMain.h"
#include "ui/frmNaS.h"
#include "ui/frmNastaveni.h"
#include "ui/frmSplash.h"

namespace smetko {
namespace {

ui::HeadlessHost& hostOf(const ui::Window& window) {
    return *static_cast<ui::HeadlessHost*>(window.host());
}

// Alt and a letter reach one control only, in every window, whatever the profiles are called:
// every button, check box and option has a key, and no two share one.
TEST(Keyboard, EveryControlHasAnAccessKeyOfItsOwn) {
    const std::map<std::string, std::function<void(test::HeadlessProgram&)>> settings{
        {"nothing stored", [](test::HeadlessProgram&) {}},
        {"longest texts", [](test::HeadlessProgram& p) { p.storeLongestTexts("1. 12. 2026"); }},
        {"names of other controls",
         [](test::HeadlessProgram& p) {
             p.store->writeSetting("User1", "Jmeno", "Konec");
             p.store->writeSetting("User2", "Jmeno", "Nastavení");
         }},
    };
    for (const auto& [what, store] : settings) {
        for (const FormId form : test::kEveryForm) {
            SCOPED_TRACE(what + " in " + formName(form));
            test::HeadlessProgram program;
            store(program);
            program.openAsTheProgramDoes(form);
            std::map<char, std::string> keys;
            for (ui::Control* control : program.app.find(form)->controls()) {
                auto* text = dynamic_cast<ui::TextControl*>(control);
                if (text == nullptr || !text->takesAccessKey()) continue;
                const char key = text->accessKey();
                EXPECT_NE(key, 0) << control->name() << " has no key";
                if (key == 0) continue;
                const auto [other, fresh] = keys.emplace(key, control->name());
                EXPECT_TRUE(fresh)
                    << control->name() << " and " << other->second << " share " << key;
            }
        }
    }
}

// In the windows that start a run, Enter presses a button only when that button has the focus:
// from a check box or a field it starts nothing.
TEST(Keyboard, EnterStartsNoRunFromABoxOrAField) {
    test::HeadlessProgram program;
    program.app.open(FormId::frmMain);
    EXPECT_EQ(program.app.find(FormId::frmMain)->defaultButton(), nullptr);
    program.deliver([&] { program.app.find(FormId::frmMain)->leadTo(FormId::frmNaS); });
    auto& quickRun = program.form<frmNaS>(FormId::frmNaS);
    EXPECT_EQ(quickRun.defaultButton(), nullptr);
    program.deliver([&] { quickRun.pressDefault(); });
    EXPECT_EQ(program.only(), &quickRun);
    EXPECT_EQ(program.store->readSetting("Temp", "Temp"), "") << "nothing was written";
    program.deliver([&] { quickRun.pressCancel(); });
    EXPECT_NE(program.find<frmMain>(FormId::frmMain), nullptr) << "Escape is still Zpět";
}

// The main window comes back with the focus on the control that had it when the window led
// elsewhere: after another window, and after a run of a profile.
TEST(Keyboard, MainWindowGivesTheFocusBackToTheControlThatHadIt) {
    test::HeadlessProgram program;
    program.store->writeSetting("User2", "Zap", "1");
    program.app.open(FormId::frmMain);
    frmMain* main = program.find<frmMain>(FormId::frmMain);
    EXPECT_EQ(hostOf(*main).focused, &main->cmdNaS) << "the first time";
    hostOf(*main).focused = &main->cmdAbout;
    program.deliver([&] { main->cmdAbout.click(); });
    program.deliver([&] { program.form<frmAbout>(FormId::frmAbout).cmdOK.click(); });
    main = program.find<frmMain>(FormId::frmMain);
    EXPECT_EQ(hostOf(*main).focused, &main->cmdAbout);

    hostOf(*main).focused = &main->cmdUs2;
    program.deliver([&] { main->cmdUs2.click(); });
    auto& run = program.form<frmGo>(FormId::frmGo);
    program.deliver([&] { run.Timer2.tick(); });
    main = program.find<frmMain>(FormId::frmMain);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(hostOf(*main).focused, &main->cmdUs2);

    // A control that is off now leaves the window its first focus.
    program.store->writeSetting("User2", "Zap", "0");
    program.deliver([&] { main->leadTo(FormId::frmAbout); });
    program.deliver([&] { program.form<frmAbout>(FormId::frmAbout).cmdOK.click(); });
    main = program.find<frmMain>(FormId::frmMain);
    EXPECT_EQ(hostOf(*main).focused, &main->cmdNaS);
}

}  // namespace
}  // namespace smetko
