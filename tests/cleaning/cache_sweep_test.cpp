#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "cleaning/cleaning_steps.h"
#include "platform/platform.h"
#include "support/logging_file_system.h"
#include "support/sandbox.h"
#include "support/system.h"
#include "support/tree.h"

namespace smetko {
namespace {

using test::kSeparator;
using ::testing::ElementsAre;

class CacheSweepTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto logging = std::make_unique<test::LoggingFileSystem>(platform::createFileSystem());
        fileSystem = logging.get();
        steps.loadFields(std::move(logging));
        shell.cachePath = cache;
        sandbox.requireInside(cache);
        store->writeSetting("Temp", "Int", "1");
    }

    std::string at(std::string relative) const {
        for (char& c : relative) {
            if (c == '/') c = kSeparator;
        }
        return cache + kSeparator + relative;
    }

    test::Sandbox sandbox;
    std::unique_ptr<SettingsStore> store = platform::openSettingsStore();
    test::ShellLog shell;
    CleaningSteps steps{*store, shell};
    test::LoggingFileSystem* fileSystem = nullptr;
    std::string cache = sandbox.path("C");
};

TEST_F(CacheSweepTest, DeletesDepthFirstSubfoldersBeforeFilesAndKeepsTheCacheFolder) {
    test::writeFile(at("A/B/f"));
    test::writeFile(at("A/g"));
    test::writeFile(at("h"));
    steps.delInternet();
    EXPECT_THAT(
        fileSystem->log,
        ElementsAre("DeleteFile " + at("A/B/f") + " force", "DeleteFolder " + at("A/B") + " -",
                    "DeleteFile " + at("A/g") + " force", "DeleteFolder " + at("A") + " -",
                    "DeleteFile " + at("h") + " force"));
    EXPECT_TRUE(test::exists(cache));
    EXPECT_EQ(test::listing(cache), "");
    EXPECT_EQ(resultOf(steps.report, Step::Internet).tally.removed, 5u);
}

TEST_F(CacheSweepTest, ReadOnlyFilesGoReadOnlyFoldersStayEmptied) {
    test::writeFile(at("ro/inner/file"));
    test::writeFile(at("ro/file"));
    test::writeFile(at("rofile"));
    test::makeReadOnly(at("rofile"));
    test::makeReadOnly(at("ro/file"));
    test::makeReadOnly(at("ro"));
    if (!test::isReadOnly(at("ro")))
        GTEST_SKIP() << "this file system keeps no read-only mark on folders";
    test::writeFile(at("after/x"));
    steps.delInternet();
    EXPECT_EQ(test::listing(cache), "ro");
    EXPECT_EQ(test::listing(at("ro")), "");
    // The folder the sweep keeps stays by the rules: counted once, and no failure.
    const StepResult& result = resultOf(steps.report, Step::Internet);
    EXPECT_EQ(result.tally.readOnly, 1u);
    EXPECT_EQ(result.tally.removed, 6u);  // ro's file and inner folder, rofile, after
    EXPECT_FALSE(result.troubled());
}

TEST_F(CacheSweepTest, FileInUseKeepsItselfAndItsFoldersOnly) {
    test::writeFile(at("a/b/held"));
    test::writeFile(at("a/b/other"));
    test::writeFile(at("a/sibling/x"));
    test::writeFile(at("z"));
    {
        std::ifstream held(std::filesystem::path(std::u8string(
                               reinterpret_cast<const char8_t*>(at("a/b/held").c_str()))),
                           std::ios::binary);
        ASSERT_TRUE(held.is_open());
        steps.delInternet();
    }
    EXPECT_EQ(test::listing(cache), "a");
    EXPECT_EQ(test::listing(at("a")), "b");
    EXPECT_EQ(test::listing(at("a/b")), "held");
    // The held file counts once, though the sweep tried it again with each folder above it;
    // the folders that stay for its sake do not count.
    const Tally& tally = resultOf(steps.report, Step::Internet).tally;
    EXPECT_EQ(tally, (Tally{.removed = 4, .bytes = tally.bytes, .inUse = 1}));
}

TEST_F(CacheSweepTest, EmptyCacheFolderSweepsNothing) {
    test::makeFolder(cache);
    steps.delInternet();
    EXPECT_TRUE(fileSystem->log.empty());
    EXPECT_TRUE(test::exists(cache));
}

}  // namespace
}  // namespace smetko
