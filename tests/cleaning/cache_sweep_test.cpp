#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cleaning/cleaning_steps.h"
#include "cleaning/known_caches.h"
#include "platform/platform.h"
#include "support/logging_file_system.h"
#include "support/sandbox.h"
#include "support/system.h"
#include "support/tree.h"

#ifndef _WIN32
#include "platform/linux/file_system_linux.h"
#endif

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

#ifndef _WIN32
// The cache's folders swept away on the other thread while the walk goes on, and its loose files
// all in one go, shared by both threads: each folder still counts in its own row, a row kept by
// choice is only measured, and what stays stays. The same run item by item, through a file
// system that has no walks of its own, a measure first each time, gives the same rows and leaves
// the same tree.
TEST_F(CacheSweepTest, FoldersSweptOnTheOtherThreadCountInTheirOwnRows) {
    struct Outcome {
        std::vector<CacheRow> measured, deleted;
        test::TreeSnapshot left;
    };
    const std::string outside = sandbox.path("outside");
    test::writeFile(outside + "/keep", "keep");
    const auto untouched = test::snapshot(outside);
    const auto run = [&](const std::string& name, bool itemByItem) {
        const std::string top = sandbox.path(name);
        for (int folder = 0; folder < 24; ++folder) {
            const std::string at = top + "/d" + std::to_string(100 + folder);
            for (int file = 0; file < 20; ++file)
                test::writeFile(at + "/f" + std::to_string(file), std::string(file * 300, 'x'));
            test::writeFile(at + "/sub/inner", std::string(folder * 1000, 'y'));
        }
        test::writeFile(top + "/d103/ro/kept");
        test::makeReadOnly(top + "/d103/ro");
        test::writeFile(top + "/d107/held", "busy");
        test::writeFile(top + "/pip/wheels/w", std::string(5000, 'w'));  // kept by its kind
        test::writeFile(top + "/thumbnails/large/t", std::string(3000, 't'));
        // Loose files, enough to be shared, with a read-only one, one in use and a link; and a
        // link where a known cache would lie, which is that cache's.
        for (int file = 0; file < 8600; ++file)
            test::writeFile(top + "/loose" + std::to_string(file), std::string(file % 50, 'z'));
        test::makeReadOnly(top + "/loose7");
        test::writeFile(top + "/loose-held", "busy");
        std::filesystem::create_symlink(outside, top + "/outside-link");
        std::filesystem::create_symlink(outside, top + "/fontconfig");
        std::ifstream held(top + "/d107/held");
        std::ifstream looseHeld(top + "/loose-held");
        shell.cachePath = top;
        sandbox.requireInside(top);
        CleaningSteps runSteps{*store, shell};
        auto real =
            std::make_unique<LinuxFileSystem>("/proc", [itemByItem] { return !itemByItem; });
        if (itemByItem) {
            runSteps.loadFields(std::make_unique<test::LoggingFileSystem>(std::move(real)));
        } else {
            runSteps.loadFields(std::move(real));
        }
        Outcome outcome;
        runSteps.setAction(Action::Measure);
        runSteps.delInternet();
        outcome.measured = resultOf(runSteps.report, Step::Internet).caches;
        runSteps.setAction(Action::Delete);
        runSteps.delInternet();
        outcome.deleted = resultOf(runSteps.report, Step::Internet).caches;
        outcome.left = test::snapshot(top);
        return outcome;
    };
    const Outcome alone = run("alone", true);
    const Outcome shared = run("shared", false);
    EXPECT_EQ(shared.deleted, alone.deleted);
    EXPECT_EQ(shared.measured, alone.measured);
    EXPECT_EQ(shared.deleted, shared.measured);
    EXPECT_EQ(shared.left, alone.left);
    EXPECT_EQ(test::snapshot(outside), untouched);
    ASSERT_EQ(shared.deleted.size(), 24u + 4u);  // the folders, fontconfig, pip, thumbnails, loose
    for (const CacheRow& row : shared.deleted) {
        SCOPED_TRACE(row.name);
        if (row.name == "pip") {
            EXPECT_FALSE(row.deleted);
            EXPECT_EQ(row.tally.removed, 3u);  // measured: its folder, wheels, w
        } else if (row.name == "fontconfig") {
            EXPECT_EQ(row.tally.removed, 1u);  // the link
        } else if (row.name == kLooseFilesName) {
            EXPECT_EQ(row.tally.removed, 8601u);  // all but the one in use, the link too
            EXPECT_EQ(row.tally.inUse, 1u);
        } else if (row.name == ":d103") {
            EXPECT_EQ(row.tally.removed, 23u);  // all but ro, which stays emptied, and itself
            EXPECT_EQ(row.tally.readOnly, 1u);
        } else if (row.name == ":d107") {
            EXPECT_EQ(row.tally.removed, 22u);  // all but held and itself
            EXPECT_EQ(row.tally.inUse, 1u);
        } else {
            EXPECT_EQ(row.tally.removed, row.name.starts_with(":d") ? 23u : 3u);
        }
    }
    const std::string ro = test::isReadOnly(sandbox.path("shared/d103/ro")) ? "d103 " : "";
    EXPECT_EQ(test::listing(sandbox.path("shared")), ro + "d107 loose-held pip");
    EXPECT_EQ(test::listing(sandbox.path("shared/d107")), "held");
}
#endif

}  // namespace
}  // namespace smetko
