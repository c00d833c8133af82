/*
 * Checks which settings applyProfile copies from a profile's section into the working section
 * "Temp", in which order, and when it gives up. The fixture seeds the real store directly, so the
 * RecordingStore wrapped around it lists only the writes made by applyProfile. Tests compare that
 * list as "section/key=value" texts and then read the real store, which pins both the sequence and
 * the end state.
 */
#include "settings/apply_profile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "support/recording_store.h"
#include "support/sandbox.h"

namespace smetko {
namespace {

using ::testing::ElementsAre;

class ApplyProfileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The pairs stand in another order than the writes expected below ("Temp" first here,
        // "Dir" first there), so a copy that merely followed the stored order would fail. "Jmeno"
        // and "Zap" are seeded because no form may copy them.
        const std::pair<const char*, const char*> profile[] = {
            {"Temp", "1"},      {"Dok", "0"},         {"Int", "1"},
            {"Kos", "0"},       {"Dir", "1"},         {"UserF", "/data/Staré/"},
            {"Exit", "1"},      {"Jmeno", "Týdenní"}, {"Zap", "1"},
            {"KosDni", "30"},   {"TempHod", "24"},    {"IntPonechat", "chrome/:zed"},
            {"IntMazat", "pip"}};
        for (const auto& [key, value] : profile) real->writeSetting("User2", key, value);
        // Differs from the profile's own Exit of "1", so the end value tells whether the key was
        // copied.
        real->writeSetting("Temp", "Exit", "old exit");
        real->writeSetting("Temp", "Jmeno", "untouched");
    }

    // Members are built in this order and destroyed in reverse: the sandbox must stand before the
    // store is opened, and the recorder needs the opened store.
    test::Sandbox sandbox;
    std::unique_ptr<SettingsStore> real = platform::openSettingsStore();
    test::RecordingStore store{*real};
};

// The Part's six keys, then the age rules, then the caches chosen.
TEST_F(ApplyProfileTest, StartupFormCopiesItsKeysInOrderAndLeavesExit) {
    EXPECT_TRUE(applyProfile(store, "User2", ProfileForm::Startup));
    EXPECT_THAT(store.writes,
                ElementsAre("Temp/Dir=1", "Temp/Dok=0", "Temp/Int=1", "Temp/Kos=0", "Temp/Temp=1",
                            "Temp/UserF=/data/Staré/", "Temp/KosDni=30", "Temp/TempHod=24",
                            "Temp/IntPonechat=chrome/:zed", "Temp/IntMazat=pip"));
    EXPECT_EQ(real->readSetting("Temp", "Exit"), "old exit");
    EXPECT_EQ(real->readSetting("Temp", "Jmeno"), "untouched");
    // The profile holds "1" and the working section was never given the key, so an empty text
    // proves it was not copied.
    EXPECT_EQ(real->readSetting("Temp", "Zap"), "");
}

TEST_F(ApplyProfileTest, MainWindowFormAlsoCopiesExit) {
    EXPECT_TRUE(applyProfile(store, "User2", ProfileForm::MainWindow));
    EXPECT_THAT(store.writes, ElementsAre("Temp/Dir=1", "Temp/Dok=0", "Temp/Int=1", "Temp/Kos=0",
                                          "Temp/Temp=1", "Temp/UserF=/data/Staré/", "Temp/Exit=1",
                                          "Temp/KosDni=30", "Temp/TempHod=24",
                                          "Temp/IntPonechat=chrome/:zed", "Temp/IntMazat=pip"));
    EXPECT_EQ(real->readSetting("Temp", "Exit"), "1");
    EXPECT_EQ(real->readSetting("Temp", "Zap"), "");
}

// A profile never saved, or saved by an earlier version without the age rules or the caches
// chosen: empty texts, so that a run never keeps a rule or a choice of a profile copied before.
TEST_F(ApplyProfileTest, NeverSavedProfileWritesEmptyTexts) {
    // Leftovers of a profile copied before: both must end up overwritten with empty texts, not
    // skipped because User1 lacks them.
    real->writeSetting("Temp", "Temp", "1");
    real->writeSetting("Temp", "KosDni", "30");
    EXPECT_TRUE(applyProfile(store, "User1", ProfileForm::MainWindow));
    EXPECT_THAT(store.writes, ElementsAre("Temp/Dir=", "Temp/Dok=", "Temp/Int=", "Temp/Kos=",
                                          "Temp/Temp=", "Temp/UserF=", "Temp/Exit=", "Temp/KosDni=",
                                          "Temp/TempHod=", "Temp/IntPonechat=", "Temp/IntMazat="));
    EXPECT_EQ(real->readSetting("Temp", "Temp"), "");
    EXPECT_EQ(real->readSetting("Temp", "KosDni"), "");
}

TEST_F(ApplyProfileTest, StopsAndReportsAtTheFirstFailedWrite) {
    // Two writes succeed and the third, "Temp/Int", fails: it is not in the list, and neither is a
    // later key or a write that would undo the first two.
    store.failAfter = 2;
    EXPECT_FALSE(applyProfile(store, "User2", ProfileForm::Startup));
    EXPECT_THAT(store.writes, ElementsAre("Temp/Dir=1", "Temp/Dok=0"));
}

}  // namespace
}  // namespace smetko
