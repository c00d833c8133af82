#include <gtest/gtest.h>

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
         std::vector<std::pair<const char*, std::string>>{{"Temp", "0"},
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

}  // namespace
}  // namespace smetko
