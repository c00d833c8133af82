#include "cleaning/cleaning_steps.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>

#include "platform/platform.h"
#include "support/logging_file_system.h"
#include "support/sandbox.h"
#include "support/system.h"
#include "support/tree.h"

namespace smetko {
namespace {

using test::kSeparator;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class CleaningStepsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto logging = std::make_unique<test::LoggingFileSystem>(platform::createFileSystem());
        fileSystem = logging.get();
        steps.loadFields(std::move(logging));
        temp = steps.tempPath;
        sandbox.requireInside(temp);
        fillFolder(temp);
        fillFolder(chosen);
        fillFolder(cache);
        shell.cachePath = cache;
        steps.window = 42;
    }

    static void fillFolder(const std::string& folder) {
        test::writeFile(folder + kSeparator + "file.txt");
        test::writeFile(folder + kSeparator + "no-dot");
        test::writeFile(folder + kSeparator + "readonly.txt");
        test::makeReadOnly(folder + kSeparator + "readonly.txt");
        test::writeFile(folder + kSeparator + "sub" + kSeparator + "deeper" + kSeparator + "x.bin");
    }

    void setFlags(const char* value) {
        for (const char* key : {"Temp", "Dok", "Int", "Kos", "Dir"})
            store->writeSetting("Temp", key, value);
    }

    void runAll() {
        steps.delTemp();
        steps.delRecent();
        steps.delInternet();
        steps.delBins();
        steps.delUserDir();
    }

    test::Sandbox sandbox;
    std::unique_ptr<SettingsStore> store = platform::openSettingsStore();
    test::ShellLog shell;
    CleaningSteps steps{*store, shell};
    test::LoggingFileSystem* fileSystem = nullptr;
    std::string temp;
    std::string chosen = sandbox.path("chosen");
    std::string cache = sandbox.path("cache");
};

TEST_F(CleaningStepsTest, LoadTakesTheTemporaryFolderAndTheChosenFolder) {
    store->writeSetting("Temp", "UserF", chosen);
    steps.loadFields(platform::createFileSystem());
    EXPECT_EQ(steps.tempPath.back(), kSeparator);
    EXPECT_EQ(steps.userFolder, chosen);
}

TEST_F(CleaningStepsTest, EveryStepWaitsForItsFlag) {
    for (const char* off : {"0", "", "2", "ano"}) {
        SCOPED_TRACE(off);
        setFlags(off);
        store->writeSetting("Temp", "UserF", chosen);
        steps.userFolder = chosen;
        runAll();
        EXPECT_THAT(shell.calls, IsEmpty());
        EXPECT_THAT(fileSystem->log, IsEmpty());
        EXPECT_EQ(test::listing(chosen), "file.txt no-dot readonly.txt sub");
    }
}

TEST_F(CleaningStepsTest, AllStepsOnEmptyTheirFoldersAndCallTheShell) {
    setFlags("1");
    steps.userFolder = chosen;  // without the final separator
    runAll();
    EXPECT_EQ(test::listing(temp), "");
    EXPECT_EQ(test::listing(cache), "");
    EXPECT_EQ(test::listing(chosen), "");
    EXPECT_TRUE(test::exists(chosen));
    EXPECT_THAT(shell.calls,
                ElementsAre("clear recent", "cache path", "empty bins 42", "update bin icon"));
    // The two folder-emptying steps: folders first, then files, both with force.
    const std::string chosenFolder = chosen + kSeparator;
    EXPECT_EQ(fileSystem->log.front(), "DeleteFolder " + temp + "* force");
    EXPECT_EQ(fileSystem->log[1], "DeleteFile " + temp + "*.* force");
    EXPECT_THAT(std::vector<std::string>(fileSystem->log.end() - 2, fileSystem->log.end()),
                ElementsAre("DeleteFolder " + chosenFolder + "* force",
                            "DeleteFile " + chosenFolder + "*.* force"));
}

TEST_F(CleaningStepsTest, ChosenFolderIsEmptiedOnlyWhenItIsSafelyNamed) {
    store->writeSetting("Temp", "Dir", "1");
    test::makeFolder(sandbox.path("work"));
    const std::pair<std::string, FolderRefusal> refused[] = {
        {"", FolderRefusal::Empty},
        {std::string("relative") + kSeparator + "chosen", FolderRefusal::Relative},
        {sandbox.path("missing"), FolderRefusal::Missing},
        {sandbox.path("chosen/file.txt"), FolderRefusal::NotAFolder},
        {test::rootFolder(), FolderRefusal::Root},
        {test::homeFolder(), FolderRefusal::Home},
        {test::homeFolder() + kSeparator, FolderRefusal::Home},
        {test::systemFolder(), FolderRefusal::Protected},
#ifndef _WIN32
        // The system would read it only up to the NUL, and so reach another folder.
        {sandbox.path("work") + std::string(1, '\0') + "/../..", FolderRefusal::Missing},
#endif
    };
    const auto before = test::snapshot(sandbox.root());
    for (const auto& [text, refusal] : refused) {
        SCOPED_TRACE("\"" + text + "\"");
        steps.userFolder = text;
        steps.delUserDir();
        EXPECT_THAT(fileSystem->log, IsEmpty());
        const StepResult& result = resultOf(steps.report, Step::UserDir);
        EXPECT_EQ(result.obstacle, Obstacle::FolderRefused);
        EXPECT_EQ(result.refusal, refusal);
    }
    EXPECT_EQ(test::snapshot(sandbox.root()), before);
}

TEST_F(CleaningStepsTest, MissingFoldersAndAbsentServicesLetTheRunGoOn) {
    setFlags("1");
    shell.cachePath = std::nullopt;  // the cache path could not be had
    steps.userFolder = sandbox.path("gone");
    runAll();
    EXPECT_EQ(test::listing(cache), "file.txt no-dot readonly.txt sub");
    const auto obstacleOf = [this](Step step) {
        const StepResult& result = resultOf(steps.report, step);
        return std::pair(result.obstacle, result.refusal);
    };
    EXPECT_EQ(obstacleOf(Step::Internet), std::pair(Obstacle::NoCacheFolder, FolderRefusal::None));
    EXPECT_EQ(obstacleOf(Step::UserDir),
              std::pair(Obstacle::FolderRefused, FolderRefusal::Missing));
    shell.cachePath = "";  // an empty path must not become the root of a drive
    steps.delInternet();
    EXPECT_EQ(obstacleOf(Step::Internet), std::pair(Obstacle::FolderRefused, FolderRefusal::Empty));
    shell.cachePath = sandbox.path("no-such-cache");
    steps.delInternet();
    EXPECT_EQ(obstacleOf(Step::Internet),
              std::pair(Obstacle::FolderRefused, FolderRefusal::Missing));
    // Without a file-system object only the shell steps act; the others say why not.
    steps.loadFields(nullptr);
    shell.calls.clear();
    runAll();
    EXPECT_THAT(shell.calls, ElementsAre("clear recent", "empty bins 42", "update bin icon"));
    EXPECT_EQ(steps.tempPath, "");
    for (const Step step : {Step::Temp, Step::Internet, Step::UserDir})
        EXPECT_EQ(obstacleOf(step).first, Obstacle::NoFileSystem);
}

// What the folder steps say they removed and freed is what the tree held, item for item; the
// shell steps pass on what the shell says.
TEST_F(CleaningStepsTest, ReportCountsAPlantedTreeOfKnownSize) {
    setFlags("1");
    steps.userFolder = chosen;
    test::writeFile(chosen + kSeparator + "big.bin", std::string(100'000, 'b'));
    test::writeFile(chosen + kSeparator + "sub" + kSeparator + "mid.bin", std::string(5'000, 'm'));
    const test::Space chosenSpace = test::spaceBelow(chosen);
    const test::Space tempSpace = test::spaceBelow(temp);
    ASSERT_EQ(chosenSpace.items, 8u);
    shell.binsTally = {.removed = 7, .bytes = 70};
    runAll();
    const auto tallyOf = [this](Step step) { return resultOf(steps.report, step).tally; };
    EXPECT_EQ(tallyOf(Step::UserDir), (Tally{.removed = 8, .bytes = chosenSpace.bytes}));
    EXPECT_EQ(tallyOf(Step::Temp), (Tally{.removed = tempSpace.items, .bytes = tempSpace.bytes}));
    EXPECT_EQ(tallyOf(Step::Bins), shell.binsTally);
    EXPECT_EQ(tallyOf(Step::Recent), Tally{});
    for (const StepResult& result : steps.report) {
        EXPECT_TRUE(result.ran);
        EXPECT_FALSE(result.troubled());
    }
}

// The temporary folder's age rule keeps what changed within its hours, however deep, and the
// folders holding it; a folder is young by its own times too, and stays, empty or emptied of
// what is old in it. The rest goes, and a measure with the same rule counts what deleting then
// removes. A change of status cannot be set back, so the clock runs a day ahead instead.
TEST_F(CleaningStepsTest, TemporaryItemsChangedWithinTheRuleStay) {
    store->writeSetting("Temp", "Temp", "1");
    store->writeSetting("Temp", "TempHod", "2");
    const std::int64_t now = std::time(nullptr);
    steps.clock = [now] { return now + 86400; };  // the rule keeps what changed after now + 22 h
    const auto at = [this](const char* relative) { return temp + relative; };
    test::writeFile(at("sub/deeper/young.txt"));
    test::writeFile(at("young.txt"));
    test::writeFile(at("old/a.txt"));
    test::writeFile(at("young-folder/old.txt"));
    test::makeFolder(at("young-empty"));
    for (const char* young : {"sub/deeper/young.txt", "young.txt", "young-folder", "young-empty"})
        test::setModified(at(young), now + 86400 - 3600);
    test::setModified(at("file.txt"), now + 86400 * 365);  // dated in the future
    steps.setAction(Action::Measure);
    steps.delTemp();
    const Tally measured = resultOf(steps.report, Step::Temp).tally;
    steps.setAction(Action::Delete);
    steps.delTemp();
    const Tally deleted = resultOf(steps.report, Step::Temp).tally;
    EXPECT_EQ(test::listing(temp), "file.txt sub young-empty young-folder young.txt");
    EXPECT_EQ(test::listing(at("sub")), "deeper");
    EXPECT_EQ(test::listing(at("sub/deeper")), "young.txt");
    EXPECT_EQ(test::listing(at("young-folder")), "");
    EXPECT_EQ(deleted.young, 5u) << "three files and two folders";
    EXPECT_EQ(deleted.removed, measured.removed);
    EXPECT_EQ(deleted.bytes, measured.bytes);
    EXPECT_EQ(measured.young, deleted.young);
    // Without hours nothing is young.
    store->writeSetting("Temp", "TempHod", "0");
    steps.delTemp();
    EXPECT_EQ(test::listing(temp), "");
}

// The bins' rule counts whole days back from the clock; none keeps nothing, and one beyond ten
// years, or one that is no number, is taken as ten years.
TEST_F(CleaningStepsTest, BinsRuleCountsDaysBackFromTheClock) {
    store->writeSetting("Temp", "Kos", "1");
    steps.clock = [] { return std::int64_t{1'000'000'000}; };
    const std::pair<const char*, std::optional<std::int64_t>> rules[] = {
        {"7", 1'000'000'000 - 7 * 86400},
        {"1", 1'000'000'000 - 86400},
        {"0", std::nullopt},
        {"", std::nullopt},
        {"týden", 1'000'000'000 - 3650LL * 86400},  // a rule that does not read keeps all it can
        {"-3", 1'000'000'000 - 3650LL * 86400},
        {"99999", 1'000'000'000 - 3650LL * 86400}};
    for (const auto& [stored, since] : rules) {
        SCOPED_TRACE(stored);
        store->writeSetting("Temp", "KosDni", stored);
        steps.delBins();
        EXPECT_EQ(shell.binsKeptSince, since);
    }
}

// Where the system keeps items by refusing access (Windows: a running program's file, another
// account's item), those in its own folders, the temporary folder and the cache, count as kept
// by the system; in the chosen folder the same refusal stays a warning.
TEST_F(CleaningStepsTest, ItemsTheSystemKeepsInItsFoldersAreNoFault) {
    setFlags("1");
    steps.userFolder = chosen;
    fileSystem->added = {.denied = 2};
    for (const bool systemKeeps : {true, false}) {
        SCOPED_TRACE(systemKeeps);
        fileSystem->deniedKept = systemKeeps;
        runAll();
        for (const Step step : {Step::Temp, Step::Internet}) {
            const Tally& tally = resultOf(steps.report, step).tally;
            EXPECT_EQ(tally.kept, systemKeeps ? 2u : 0u);
            EXPECT_EQ(tally.denied, systemKeeps ? 0u : 2u);
            EXPECT_EQ(resultOf(steps.report, step).troubled(), !systemKeeps);
        }
        EXPECT_EQ(resultOf(steps.report, Step::UserDir).tally.denied, 2u);
        EXPECT_TRUE(resultOf(steps.report, Step::UserDir).troubled());
    }
}

}  // namespace
}  // namespace smetko
