#include <gtest/gtest.h>

#include "cleaning/run_record.h"
#include "platform/platform.h"
#include "support/run_program.h"
#include "support/sandbox.h"
#include "support/system.h"

namespace smetko {
namespace {

// The real program, started while this test holds the instance lock, must end touching nothing;
// its run refused, it ends with code 1 and (where it has a stream for it) says why.
TEST(SingleInstance, RealSecondProgramEndsWhileTheFirstRuns) {
    test::Sandbox sandbox;
    auto store = platform::openSettingsStore();
    ASSERT_TRUE(store->writeSetting("User1", "UserF", "profilová složka"));
    ASSERT_TRUE(store->writeSetting("User1", "Zap", "1"));
    {
        auto first = platform::processServices(0, nullptr);
        ASSERT_FALSE(first->earlierInstanceRunning());
        int exitCode = 0;
        std::string errors;
        test::programOutput("/u1", exitCode, 60, &errors);
        EXPECT_EQ(exitCode, 1);
        if (test::kSeparator == '/')
            EXPECT_EQ(errors, "Smetko už běží, a tak se čištění /u1 nespustilo.\n");
        EXPECT_EQ(store->readSetting("Temp", "UserF"), "");
        // Not silently: the record of runs, which the main window shows, says why.
        const auto record =
            lastRecord(platform::createRunLog(false)->lines().value_or(std::vector<std::string>()));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->troubles,
                  std::vector<std::string>{"Čištění se nespustilo, protože Smetko už běží."});
    }
    // Released with the first instance: now the program starts and copies profile 1.
    EXPECT_EQ(test::runProgram("/u1"), 0);
    EXPECT_EQ(store->readSetting("Temp", "UserF"), "profilová složka");
}

}  // namespace
}  // namespace smetko
