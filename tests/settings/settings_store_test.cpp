/*
 * Checks the platform's settings store through its interface: what absent entries read as, which
 * texts survive a round trip, and that section and key together name a value. Each test works in a
 * sandbox of its own, so it starts from an empty store.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "settings/schema.h"
#include "support/sandbox.h"

namespace smetko {
namespace {

class SettingsStoreTest : public ::testing::Test {
  protected:
    // Declared before the store, so that it is in place when the store is opened and outlives it.
    test::Sandbox sandbox;
    std::unique_ptr<SettingsStore> store = platform::openSettingsStore();
};

TEST_F(SettingsStoreTest, AbsentSectionsAndKeysReadEmpty) {
    EXPECT_EQ(store->readSetting("Prog", "Naposledy"), "");
    ASSERT_TRUE(store->writeSetting("Prog", "Start", "1"));
    // The section now exists but the key does not, which is a different case from the missing
    // section two lines up.
    EXPECT_EQ(store->readSetting("Prog", "Naposledy"), "");
    EXPECT_EQ(store->readSetting("User1", "Start"), "");
}

TEST_F(SettingsStoreTest, RoundTripsTextsAcrossStoreObjects) {
    const char* const values[] = {"1",
                                  "True",
                                  "13.12.2026",
                                  "Úklid ěščřžýáíé ŮĚŠČŘŽ",
                                  "C:\\Data\\Dočasné\\",
                                  "/home/ona/Stažené/",
                                  "a=b;c#d [x]",
                                  "  mezery  ",
                                  ""};
    // All values go to the same key, so each write must also replace the one before it; the final
    // empty text has to overwrite the spaces and letters of "  mezery  ".
    for (const char* value : values) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(store->writeSetting("User1", "Jmeno", value));
        // A second store object sees what the first wrote: nothing is cached.
        EXPECT_EQ(platform::openSettingsStore()->readSetting("User1", "Jmeno"), value);
    }
}

TEST_F(SettingsStoreTest, KeysAndSectionsWithTheSameNameStaySeparate) {
    // Section and key share the name "Temp" here. The later rewrites, "0" and then "1", must
    // change this entry alone and leave "Dok" and User1's "Temp" as they were.
    ASSERT_TRUE(store->writeSetting("Temp", "Temp", "1"));
    ASSERT_TRUE(store->writeSetting("User1", "Temp", "0"));
    ASSERT_TRUE(store->writeSetting("Temp", "Dok", "0"));
    ASSERT_TRUE(store->writeSetting("Temp", "Temp", "0"));
    ASSERT_TRUE(store->writeSetting("Temp", "Temp", "1"));
    EXPECT_EQ(store->readSetting("Temp", "Temp"), "1");
    EXPECT_EQ(store->readSetting("User1", "Temp"), "0");
    EXPECT_EQ(store->readSetting("Temp", "Dok"), "0");
}

}  // namespace
}  // namespace smetko
