/*
 * Drives basMain::Main with a scripted process, a recording store and a log of shown forms, and
 * checks what each argument text leads to: a profile's run, the splash, or nothing. A run shows as
 * the profile's values in the working section "Temp" plus the frmGoStart form; a refused one as no
 * form. The remaining tests cover the functions around Main that classify the argument text and
 * record why a run did not happen.
 */
#include "startup/basMain.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "cleaning/run_record.h"
#include "platform/platform.h"
#include "support/forms_log.h"
#include "support/recording_store.h"
#include "support/sandbox.h"
#include "support/scripted_process.h"

namespace smetko {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using test::kToday;
using ScriptedProcess = test::ScriptedProcess;

class MainTest : public ::testing::Test {
  protected:
    // "Zap" must hold some text for a profile to run at all: "0" still runs, while an empty one
    // makes Main answer NoProfile. The "Temp" values differ so that the working section tells
    // which profile was copied.
    void SetUp() override {
        real->writeSetting("User1", "Temp", "profile1");
        real->writeSetting("User1", "Zap", "0");
        real->writeSetting("User2", "Temp", "profile2");
        real->writeSetting("User2", "Zap", "1");
        real->writeSetting("Temp", "Temp", "before");
    }

    // Drops the Start value that Main returns; tests that need it call Main themselves.
    void run(std::string arguments) {
        process.arguments = std::move(arguments);
        basMain::Main(process, store, forms);
    }

    // The order matters: the sandbox has to exist before the store is opened, and the recorder is
    // built on the opened store.
    test::Sandbox sandbox;
    std::unique_ptr<SettingsStore> real = platform::openSettingsStore();
    test::RecordingStore store{*real};
    ScriptedProcess process;
    test::FormsLog forms;
};

TEST_F(MainTest, ArgumentTextChoosesTheWindowAndProfile) {
    struct Case {
        const char* arguments;
        std::optional<const char*> profileCopied;  // working "Temp" after Main, when a run starts
    };
    // The whole text has to match, apart from the letter's case: a leading space or a second
    // switch makes it an ordinary start with the splash, not a run.
    const Case cases[] = {
        {.arguments = "/u1", .profileCopied = "profile1"},
        {.arguments = "/U1", .profileCopied = "profile1"},
        {.arguments = "/u2", .profileCopied = "profile2"},
        {.arguments = "/U2", .profileCopied = "profile2"},
        {.arguments = "/u3", .profileCopied = std::nullopt},
        {.arguments = "u1", .profileCopied = std::nullopt},
        {.arguments = "/u1 /u2", .profileCopied = std::nullopt},
        {.arguments = " /u1", .profileCopied = std::nullopt},
        {.arguments = "", .profileCopied = std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("arguments \"") + c.arguments + "\"");
        // Undoes the previous case's copy; otherwise "/U1" would find "profile1" left by "/u1" and
        // pass without copying anything.
        real->writeSetting("Temp", "Temp", "before");
        store.writes.clear();
        forms.shown.clear();
        run(c.arguments);
        if (c.profileCopied) {
            EXPECT_THAT(forms.shown, ElementsAre(FormId::frmGoStart));
            EXPECT_EQ(real->readSetting("Temp", "Temp"), *c.profileCopied);
            // One write fewer than the main window's form makes, since "Exit" is not copied at
            // startup.
            EXPECT_EQ(store.writes.size(), 10u);  // six keys, the age rules, the caches chosen
        } else {
            EXPECT_THAT(forms.shown, ElementsAre(FormId::frmSplash));
            EXPECT_THAT(store.writes, IsEmpty());
        }
    }
}

TEST_F(MainTest, OnceADayRuleComparesTheLastRunWithToday) {
    struct Case {
        const char* startP1;    // nullptr: absent
        const char* naposledy;  // nullptr: absent
        bool runs;
    };
    // The rule compares texts, not dates, so a last run stored in another form counts as another
    // day and the run goes ahead. StartP1 of "True" lifts the rule: even a last run of today does
    // not stop it.
    const Case cases[] = {
        {.startP1 = "False", .naposledy = kToday, .runs = false},
        {.startP1 = "False", .naposledy = "12. 12. 2026", .runs = true},
        {.startP1 = "False", .naposledy = nullptr, .runs = true},
        {.startP1 = "False", .naposledy = "", .runs = true},
        {.startP1 = "False", .naposledy = "13.12.2026", .runs = true},  // another date form
        {.startP1 = nullptr, .naposledy = kToday, .runs = false},       // absent reads as false
        {.startP1 = "true", .naposledy = kToday, .runs = false},        // only "True" is true
        {.startP1 = "True", .naposledy = kToday, .runs = true},
        {.startP1 = "True", .naposledy = nullptr, .runs = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "StartP1 " << (c.startP1 ? c.startP1 : "absent") << ", Naposledy "
                     << (c.naposledy ? c.naposledy : "absent"));
        // Has to be created before freshStore is opened, so that the store lands in this sandbox
        // and not in the fixture's.
        test::Sandbox fresh;  // absent keys need a store of their own
        auto freshStore = platform::openSettingsStore();
        freshStore->writeSetting("User2", "Temp", "profile2");
        freshStore->writeSetting("User2", "Zap", "0");  // saved, and off: it runs all the same
        if (c.startP1) freshStore->writeSetting("Prog", "StartP1", c.startP1);
        if (c.naposledy) freshStore->writeSetting("Prog", "Naposledy", c.naposledy);
        test::RecordingStore recording(*freshStore);
        test::FormsLog shown;
        process.arguments = "/u2";
        basMain::Main(process, recording, shown);
        if (c.runs) {
            EXPECT_THAT(shown.shown, ElementsAre(FormId::frmGoStart));
            EXPECT_EQ(freshStore->readSetting("Temp", "Temp"), "profile2");
        } else {
            // Not even the splash appears, and the working section is left alone: the rule is
            // applied before any copying.
            EXPECT_THAT(shown.shown, IsEmpty());
            EXPECT_THAT(recording.writes, IsEmpty());
        }
    }
}

TEST_F(MainTest, SwitchedOffProfileStillRunsAtStartup) {
    run("/u1");  // "Zap" of User1 is "0"
    EXPECT_THAT(forms.shown, ElementsAre(FormId::frmGoStart));
    EXPECT_EQ(real->readSetting("Temp", "Temp"), "profile1");
}

// A second start ends at once touching nothing; started by a person (no profile switch), it
// brings the first one's window to the front, while a second logon run just ends.
TEST_F(MainTest, SecondInstanceEndsAtOnceTouchingNothing) {
    // Set once for the whole loop, so every start below meets an earlier instance.
    process.earlier = true;
    // The second number is the running total of requests to come to the front, not a count per
    // start: the two profile switches leave it at 0, then "" makes it 1 and "x" makes it 2. The
    // expected result is derived from it too, so profile switches must stay first in the list.
    for (const auto& [arguments, front] : {std::pair{"/u1", 0}, {"/U2", 0}, {"", 1}, {"x", 2}}) {
        process.arguments = arguments;
        EXPECT_EQ(basMain::Main(process, store, forms),
                  front == 0 ? basMain::Start::RunRefused : basMain::Start::BroughtForward);
        EXPECT_THAT(forms.shown, IsEmpty());
        EXPECT_THAT(store.writes, IsEmpty());
        EXPECT_EQ(process.frontRequests, front) << arguments;
    }
}

// Options the program does not know, and dry runs asked for wrongly, are told the usage; every
// other text is a start as ever (the splash and main window without a profile switch).
TEST(MainInformation, UnknownOptionsAndMalformedDryRunsAreTold) {
    // A dry run takes its switch first and then at most one known profile. "/u3" alone is a plain
    // start, but after the dry-run switch it is an error, as is the profile placed before the
    // switch.
    for (const char* told : {"--bogus", "-x", "--dry-run /u3", "/u1 --dry-run", "/dry-run /u3",
                             "--dry-run /u1 /u2", "--help /u1", "/u1 /dry-run", "--DRY-RUN x"})
        EXPECT_TRUE(basMain::malformed(told)) << told;
    for (const char* start : {"", "/u1", "/U2", "/u3", "u1", "/u1 /u2", "x", "--dry-run",
                              "/dry-run /u2", "--dry-run /U1", "--help", "/?", "--version"})
        EXPECT_FALSE(basMain::malformed(start)) << start;
    // The switch is matched in any letter case, and the profile's switch comes back as the name of
    // its settings section.
    EXPECT_EQ(basMain::dryRunAsked("/Dry-Run /u2")->profile, "User2");
}

TEST(MainInformation, HelpAndVersionAreAskedForByTheirSwitches) {
    using basMain::Information;
    for (const char* usage : {"--help", "-h", "/?", "--HELP"})
        EXPECT_EQ(basMain::informationAsked(usage), Information::Usage) << usage;
    EXPECT_EQ(basMain::informationAsked("--version"), Information::Version);
    // Only the whole text counts: a leading space or a further argument means that no information
    // is asked for.
    for (const char* other : {"", "/u1", "--help /u1", "help", " --help"})
        EXPECT_EQ(basMain::informationAsked(other), std::nullopt) << other;
    EXPECT_EQ(basMain::versionLine(), "Smetko 1.5");
}

// A profile's run that cannot run leaves its reason in the record of runs, which the main
// window shows as a run's trouble; a start that is no such run records nothing.
TEST_F(MainTest, RunThatCannotRunLeavesItsReasonInTheRecord) {
    const auto runLog = platform::createRunLog(false);
    // Passes the given outcome straight to recordWhyNothingRan without starting Main, then returns
    // the newest record as "name: first trouble". When nothing new was recorded, it would return
    // the record before, so such cases have to count lines instead.
    const auto recorded = [&](basMain::Start start, const char* arguments) {
        process.arguments = arguments;
        basMain::recordWhyNothingRan(start, process, store, *runLog, platform::wording());
        const auto record = lastRecord(runLog->lines().value_or(std::vector<std::string>()));
        return record ? record->name + ": " + (record->troubles.empty() ? "" : record->troubles[0])
                      : std::string();
    };
    real->writeSetting("User2", "Jmeno", "Večerní");
    EXPECT_EQ(recorded(basMain::Start::RunRefused, "/u2"),
              "Večerní: Čištění se nespustilo, protože Smetko už běží.");
    // User1 has no "Jmeno", so the record falls back to a name made with the profile's number.
    EXPECT_EQ(recorded(basMain::Start::NotCopied, "/U1"),
              "Čištění 1: Čištění se nespustilo, protože nastavení nejde zapsat.");
    // An emptied "Zap" marks the profile as not saved, unlike "0", which is saved but switched off
    // and would still run.
    real->writeSetting("User2", "Zap", "");
    process.arguments = "/u2";
    EXPECT_EQ(basMain::Main(process, store, forms), basMain::Start::NoProfile);
    EXPECT_THAT(forms.shown, IsEmpty());
    EXPECT_EQ(recorded(basMain::Start::NoProfile, "/u2"),
              "Večerní: Čištění se nespustilo, protože není uložené.");
    // Taken after the three recorded refusals, so any further line would come from the two calls
    // below.
    const std::size_t lines = runLog->lines()->size();
    recorded(basMain::Start::AlreadyToday, "/u1");
    recorded(basMain::Start::WindowOpened, "/u1");
    EXPECT_EQ(runLog->lines()->size(), lines) << "no line for a start that is no such run";
}

TEST_F(MainTest, NoRunWhenTheWorkingSectionCannotBeWritten) {
    // Three writes succeed and the fourth fails, leaving the profile partly copied. Main must then
    // show no form at all, since a run would work from a mixture of old and new settings.
    store.failAfter = 3;
    run("/u2");
    EXPECT_THAT(forms.shown, IsEmpty());
}

}  // namespace
}  // namespace smetko
