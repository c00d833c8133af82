#include <gtest/gtest.h>

#include "platform/platform.h"
#include "support/run_program.h"
#include "support/sandbox.h"

namespace smetko {
namespace {

// The real program, started while this test holds the instance lock, must end touching nothing.
TEST(SingleInstance, RealSecondProgramEndsWhileTheFirstRuns) {
    test::Sandbox sandbox;
    auto store = platform::openSettingsStore();
    ASSERT_TRUE(store->writeSetting("User1", "UserF", "profilová složka"));
    {
        auto first = platform::processServices(0, nullptr);
        ASSERT_FALSE(first->earlierInstanceRunning());
        EXPECT_EQ(test::runProgram("/u1"), 0);
        EXPECT_EQ(store->readSetting("Temp", "UserF"), "");
    }
    // Released with the first instance: now the program starts and copies profile 1.
    EXPECT_EQ(test::runProgram("/u1"), 0);
    EXPECT_EQ(store->readSetting("Temp", "UserF"), "profilová složka");
}

}  // namespace
}  // namespace smetko
