#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "startup/basMain.h"
#include "support/forms_log.h"
#include "support/system.h"
#include "support/policy_places.h"
#include "support/ui_fixture.h"
#include "ui/frmMain.h"
#include "ui/frmNastaveni.h"
#include "ui/frmUNaS.h"

namespace smetko {
namespace {

using test::PolicyPlace;

class PolicyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string missing = test::policyPlacesMissing(); !missing.empty())
            GTEST_SKIP() << missing;
        test::clearPolicies();
    }
    void TearDown() override { test::clearPolicies(); }
};

// What each layer of settings gives the bins' age rule of profile 1, set where an administrator
// sets it on this system: what the editor shows and whether it is held with its tip, what a save
// leaves in the person's own settings, and what a logon run of the profile copies.
TEST_F(PolicyTest, LayersAsTheEditorTheSaveAndTheLogonRunMeetThem) {
    struct Case {
        const char* name;
        std::optional<std::string> machine, user, person, recommended;
        int shown;
        bool held;
        bool number = false;  // the machine's value as a REG_DWORD (Windows)
    };
    const Case cases[] = {
        {"nothing set", {}, {}, {}, {}, 0, false},
        {"recommended only", {}, {}, {}, "7", 7, false},
        {"the person's before recommended", {}, {}, "3", "7", 3, false},
        {"mandatory of the machine", "30", {}, "3", {}, 30, true},
        {"mandatory of the user", {}, "14", "3", {}, 14, true},
        {"both: the machine's", "30", "14", {}, "7", 30, true},
        {"the machine's does not read: the user's", "týden", "14", "3", {}, 14, true},
        {"none reads: the person's", "týden", {}, "3", "-2", 3, false},
        {"a number as a number", "21", {}, "3", {}, 21, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if ((c.user && !test::systemHas(PolicyPlace::UserMandatory)) ||
            (c.number && !test::systemHas(PolicyPlace::UserMandatory)))
            continue;
        test::HeadlessProgram program;
        test::clearPolicies();
        program.store->writeSetting("User1", "Zap", "1");
        program.store->writeSetting("User1", "Kos", "1");
        if (c.person) program.store->writeSetting("User1", "KosDni", *c.person);
        if (c.machine)
            test::setPolicy(PolicyPlace::MachineMandatory, "User1", "KosDni", *c.machine, c.number);
        if (c.user) test::setPolicy(PolicyPlace::UserMandatory, "User1", "KosDni", *c.user);
        if (c.recommended)
            test::setPolicy(PolicyPlace::MachineRecommended, "User1", "KosDni", *c.recommended);
        program.reopenStore();

        program.openAsTheProgramDoes(FormId::frmUNaS);
        auto& editor = program.form<frmUNaS>(FormId::frmUNaS);
        EXPECT_EQ(editor.txtKosDni.value(), c.shown);
        EXPECT_EQ(editor.txtKosDni.enabled(), !c.held);
        EXPECT_EQ(editor.txtKosDni.toolTip() == "Nastaveno správcem", c.held);
        EXPECT_TRUE(editor.ch4.enabled()) << "a key no one set stays the person's";
        program.deliver([&] { editor.cmdSave.click(); });
        EXPECT_EQ(program.only()->id(), FormId::frmNastaveni);

        // /u1 copies what holds into the working section.
        program.process.arguments = "/u1";
        test::FormsLog forms;
        EXPECT_EQ(basMain::Main(program.process, *program.store, forms),
                  basMain::Start::WindowOpened);
        EXPECT_EQ(program.store->readSetting("Temp", "KosDni"), std::to_string(c.shown));

        // The person's own settings keep what the person had where an administrator decided.
        test::clearPolicies();
        program.reopenStore();
        EXPECT_EQ(program.store->readSetting("User1", "KosDni"),
                  c.held ? c.person.value_or("") : std::to_string(c.shown));
    }
}

// A logon run an administrator set is shown as set, and cannot be changed or switched off; what
// he left open stays the person's.
TEST_F(PolicyTest, SettingsWindowShowsTheAdministratorsLogonRunHeld) {
    test::HeadlessProgram program;
    test::setPolicy(PolicyPlace::MachineMandatory, "Prog", "Start", "1");
    test::setPolicy(PolicyPlace::MachineMandatory, "Prog", "StartU1", "False");
    test::setPolicy(PolicyPlace::MachineMandatory, "Prog", "StartU2", "True");
    test::setPolicy(PolicyPlace::MachineMandatory, "User2", "Zap", "1");
    program.reopenStore();
    program.app.open(FormId::frmNastaveni);
    auto& settings = program.form<frmNastaveni>(FormId::frmNastaveni);
    EXPECT_EQ(settings.chStart.value(), ui::CheckState::Ticked);
    EXPECT_TRUE(settings.o2.value());
    for (const ui::Control* held :
         {static_cast<ui::Control*>(&settings.chStart), static_cast<ui::Control*>(&settings.o1),
          static_cast<ui::Control*>(&settings.o2)}) {
        EXPECT_FALSE(held->enabled()) << held->name();
        EXPECT_EQ(held->toolTip(), "Nastaveno správcem") << held->name();
        EXPECT_EQ(held->accessibleDescription(), "Nastaveno správcem") << held->name();
    }
    EXPECT_TRUE(settings.op1.enabled());
    EXPECT_TRUE(settings.op2.enabled());
    EXPECT_TRUE(program.store->anyMandated());
    EXPECT_NE(basMain::usage(program.services.wording, *program.store)
                  .find("Některá nastavení určuje správce."),
              std::string::npos);
}

// The administrator's logon run for every user shows in the settings window as set, with its
// profile, held; the frequency stays the person's. Beside it the person's own entry would run a
// second clean-up: on Windows a save takes it away, on Linux it takes the other's place (and the
// window is the person's again).
TEST(MachineLogonEntry, ShowsHeldAndOneLogonRunsOneCleanUp) {
    test::HeadlessProgram program;
    const std::string machine = test::machineLogonEntry();
    struct Away {
        std::string path;
        Autostart& autostart;
        ~Away() { autostart.remove(path); }
    } away{machine, *program.autostart};
    const std::string programPath = program.sandbox.path("Smetko");
    ASSERT_TRUE(program.autostart->create(machine, programPath, "/u2"));
    program.shell.startupPath = program.sandbox.path("Startup");
    std::filesystem::create_directories(*program.shell.startupPath);
    const std::string own =
        *program.shell.startupPath + test::kSeparator + program.autostart->entryFileName();
    ASSERT_TRUE(program.autostart->create(own, programPath, "/u1"));
    program.store->writeSetting("User2", "Zap", "1");

    program.app.open(FormId::frmNastaveni);
    auto& settings = program.form<frmNastaveni>(FormId::frmNastaveni);
    EXPECT_EQ(settings.chStart.value(), ui::CheckState::Ticked);
    EXPECT_FALSE(settings.o1.value());
    EXPECT_TRUE(settings.o2.value());
    for (const ui::Control* held :
         std::initializer_list<const ui::Control*>{&settings.chStart, &settings.o1, &settings.o2}) {
        EXPECT_FALSE(held->enabled()) << held->name();
        EXPECT_EQ(held->toolTip(), "Nastaveno správcem") << held->name();
    }
    ASSERT_TRUE(settings.op2.enabled());
    program.deliver([&] { settings.op2.click(); });
    program.deliver([&] { settings.cmdSSave.click(); });
    EXPECT_FALSE(std::filesystem::exists(own)) << "one logon, one clean-up";
    EXPECT_TRUE(std::filesystem::exists(machine));
    EXPECT_EQ(program.store->readSetting("Prog", "StartP2"), "True");

#ifndef _WIN32
    // The person's own entry in the desktop's autostart folder takes the machine's place.
    const std::string desktops =
        std::string(std::getenv("XDG_CONFIG_HOME")) + "/autostart/Smetko.desktop";
    std::filesystem::create_directories(std::filesystem::path(desktops).parent_path());
    ASSERT_TRUE(program.autostart->create(desktops, programPath, "/u1"));
    EXPECT_FALSE(program.autostart->machineEntry());
#endif
}

}  // namespace
}  // namespace smetko
