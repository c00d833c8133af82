#include "cleaning/run_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/platform.h"
#include "platform/run_log.h"
#include "support/sandbox.h"
#include "support/tree.h"
#ifdef _WIN32
#include "platform/win32/run_log_win32.h"
#include "platform/win32/utf.h"
#else
#include "platform/linux/run_log_linux.h"
#endif

namespace smetko {
namespace {

TEST(RunRecord, LineReadsBackAsTheRecordItWasWrittenFrom) {
    const RunRecord records[] = {
        {"2026-12-13 18:30", "Rychlé čištění", 0, 0, {}},
        {"2026-12-13 18:31",
         "Týdenní\túklid\n",
         3450,
         1'234'567'890'123,
         {"Složka Temp: 2 položky zůstaly.", "Koš:\tnevysypán"}},
    };
    for (const RunRecord& record : records) {
        const std::string line = lineOf(record);
        EXPECT_EQ(line.find('\n'), std::string::npos);
        const auto back = recordFrom(line);
        ASSERT_TRUE(back) << line;
        // Tabs and line ends inside a field become spaces; nothing else changes.
        RunRecord expected = record;
        for (std::string* text : {&expected.name, &expected.troubles.emplace_back()}) {
            for (char& c : *text)
                if (c == '\t' || c == '\n') c = ' ';
        }
        expected.troubles.pop_back();
        for (std::string& trouble : expected.troubles)
            for (char& c : trouble)
                if (c == '\t') c = ' ';
        EXPECT_EQ(*back, expected);
    }
    // Lines that are no record: cut short, numbers that are none, no date.
    for (const char* line :
         {"", "2026-12-13 18:30", "2026-12-13 18:30\tX\t3", "2026-12-13 18:30\tX\tx\t2",
          "2026-12-13 18:30\tX\t3\t-1", "2026-12-13 18:30\tX\t3\t12 kB", "\tX\t3\t4"}) {
        EXPECT_EQ(recordFrom(line), std::nullopt) << line;
    }
    EXPECT_EQ(lastRecord({"2026-01-01 10:00\tA\t1\t2", "2026-01-02 10:00\tB\t1\t2", "B\t1"})->name,
              "B");
    EXPECT_EQ(lastRecord({"nic"}), std::nullopt);
}

#ifdef _WIN32
std::string logPath() {
    return win32::utf8(Win32RunLog::defaultPath());
}
#else
std::string logPath() {
    return LinuxRunLog::defaultPath();
}
#endif

// The record keeps the last hundred runs; a file whose last line lost its end (not written by
// the program, which replaces it whole) reads up to that line.
TEST(RunLog, KeepsTheLastHundredRunsAndReadsAFileCutShort) {
    test::Sandbox sandbox;
    const std::string path = logPath();
    ASSERT_FALSE(path.empty());
    test::requireInsideTestCommand(path);
    const auto log = platform::createRunLog(false);
    for (int run = 1; run <= 105; ++run) {
        const RunRecord record{"2026-12-13 18:30", "Běh " + std::to_string(run), 1, 2, {}};
        ASSERT_TRUE(log->append(lineOf(record), "", false));
    }
    auto lines = *log->lines();
    ASSERT_EQ(lines.size(), RunLog::kRuns);
    EXPECT_EQ(recordFrom(lines.front())->name, "Běh 6");
    EXPECT_EQ(lastRecord(lines)->name, "Běh 105");
    {
        std::ofstream file(test::nativePath(path), std::ios::binary | std::ios::app);
        file << "2026-12-14 07:00\tBěh 106\t99\t12";  // the bytes cut short
    }
    lines = *log->lines();
    EXPECT_EQ(lines.size(), RunLog::kRuns);
    EXPECT_EQ(lastRecord(lines)->name, "Běh 105");
    // The next run writes the record whole again.
    ASSERT_TRUE(log->append(lineOf({"2026-12-14 08:00", "Běh 107", 1, 2, {}}), "", false));
    EXPECT_EQ(lastRecord(*log->lines())->name, "Běh 107");
    EXPECT_EQ(log->lines()->size(), RunLog::kRuns);
}

// A record that cannot be read is never begun anew: the run is not recorded, and what was
// there stays. Of one larger than a record ever is, the newest runs are read and kept.
TEST(RunLog, KeepsARecordItCannotReadAndReadsTheEndOfAHugeOne) {
    test::Sandbox sandbox;
    const std::string path = logPath();
    test::requireInsideTestCommand(path);
    const auto log = platform::createRunLog(false);
    test::makeFolder(path + "/nic");  // a folder where the record should be
    EXPECT_EQ(log->lines(), std::nullopt);
    EXPECT_FALSE(log->append(lineOf({"2026-12-14 08:00", "Běh", 1, 2, {}}), "", false));
    EXPECT_EQ(test::listing(path), "nic");
    std::filesystem::remove_all(test::nativePath(path));

    {
        std::ofstream file(test::nativePath(path), std::ios::binary);
        for (int run = 0; run < 30'000; ++run)
            file << lineOf({"2026-12-13 18:30", "Běh " + std::to_string(run), 1, 2, {}}) << "\n";
    }
    const auto lines = log->lines();
    ASSERT_TRUE(lines);
    EXPECT_GT(lines->size(), RunLog::kRuns);
    EXPECT_EQ(lastRecord(*lines)->name, "Běh 29999");
    EXPECT_TRUE(recordFrom(lines->front())) << "no line cut at the start";
    ASSERT_TRUE(log->append(lineOf({"2026-12-14 08:00", "Běh 30000", 1, 2, {}}), "", false));
    EXPECT_EQ(log->lines()->size(), RunLog::kRuns);
    EXPECT_EQ(recordFrom(log->lines()->front())->name, "Běh 29901");
}

// The tool tip and the closing message speak Czech: the date as the windows show it, the verb
// agreeing with its count.
// What stayed of the caches follows its run on lines of their own, begun by a tab: the newest
// run reads back with its notes, and a reader of earlier versions, which takes the newest line
// that reads as a run, passes over them.
TEST(RunRecord, NotesFollowTheirRunOnLinesEarlierVersionsPassOver) {
    test::Sandbox sandbox;
    const RunRecord older{
        "2026-12-13 18:00", "Týdenní", 1, 2, {}, {"Ponecháno podle nastavení: uv 1,0 GB."}};
    const RunRecord newest{"2026-12-14 20:00",
                           "Rychlé čištění",
                           12,
                           3456,
                           {},
                           {"Mezipaměť prohlížeče Chrome zůstala, protože prohlížeč běží.",
                            "Ponecháno podle nastavení: pip 2,1 GB."}};
    const auto log = platform::createRunLog(false);
    ASSERT_TRUE(log->append(lineOf(older), "", false));
    ASSERT_TRUE(log->append(lineOf(newest), "", false));
    const auto lines = log->lines();
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->size(), 5u);
    EXPECT_EQ(lastRecord(*lines), newest);
    std::optional<RunRecord> earlier;
    for (const std::string& line : *lines) {
        if (auto read = recordFrom(line)) earlier = read;
    }
    ASSERT_TRUE(earlier);
    EXPECT_EQ(earlier->name, "Rychlé čištění");
    EXPECT_TRUE(earlier->troubles.empty()) << "a note is no trouble, also to an earlier version";
    EXPECT_EQ(describe(newest, ui::linuxWording()),
              "14. 12. 2026 20:00, Rychlé čištění: odstraněno 12 položek, uvolněno 3,5\u00a0kB.\n"
              "Mezipaměť prohlížeče Chrome zůstala, protože prohlížeč běží.\n"
              "Ponecháno podle nastavení: pip 2,1 GB.");
    // Notes after a line that does not read belong to no run.
    const auto kept = lastRecord(
        {"2026-12-13 18:00\tTýdenní\t1\t2", "\tits note", "2026-12-14\tcut", "\tstray note"});
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->notes, std::vector<std::string>{"its note"});
}

TEST(RunRecord, TellsTheRunInCzech) {
    EXPECT_EQ(czechWhen("2026-12-28 07:30"), "28. 12. 2026 7:30");
    EXPECT_EQ(czechWhen("2026-12-28 17:05", false), "28. 12. 2026");
    EXPECT_EQ(czechWhen("včera"), "včera") << "not a time of the record: as it stands";
    const ui::Wording& wording = ui::linuxWording();
    const auto told = [&](std::uint64_t removed) {
        return describe({"2026-01-02 10:00", "Večerní", removed, 0, {}}, wording);
    };
    EXPECT_EQ(told(1), "2. 1. 2026 10:00, Večerní: odstraněna 1 položka, uvolněno 0\u00a0B.");
    EXPECT_EQ(told(3), "2. 1. 2026 10:00, Večerní: odstraněny 3 položky, uvolněno 0\u00a0B.");
    EXPECT_EQ(told(5), "2. 1. 2026 10:00, Večerní: odstraněno 5 položek, uvolněno 0\u00a0B.");
}

// The system log gets one line a run: a name's control characters are written out.
TEST(RunRecord, SystemLogLineHoldsNoControlCharacter) {
    const RunRecord record{"2026-12-13 18:30", "A\tB\nsmetko[1]: falešný\x1b", 1, 0, {}};
    EXPECT_EQ(logMessage(record, ui::linuxWording()),
              "A\\tB\\nsmetko[1]: falešný\\x1b: odstraněna 1 položka, uvolněno 0\u00a0B.");
}

#ifndef _WIN32
// A killed write's leftovers beside the record go at the next write; a link in the record's own
// place is not followed: the record there cannot be read, so it is kept, and nothing is written.
TEST(RunLog, LeftoversGoAndALinkInTheRecordsPlaceIsNotFollowed) {
    test::Sandbox sandbox;
    const std::string path = logPath();
    test::requireInsideTestCommand(path);
    LinuxRunLog log(path, nullptr);
    ASSERT_TRUE(log.append(lineOf({"2026-12-13 18:30", "Běh", 1, 2, {}}), "", false));
    test::writeFile(path + ".Ab3dE9", "a write killed half way");
    test::writeFile(path + ".keep", "not a leftover");
    ASSERT_TRUE(log.append(lineOf({"2026-12-13 18:31", "Běh 2", 1, 2, {}}), "", false));
    EXPECT_FALSE(test::exists(path + ".Ab3dE9"));
    EXPECT_TRUE(test::exists(path + ".keep"));
    const std::string elsewhere = sandbox.path("elsewhere.txt");
    test::writeFile(elsewhere, "another file");
    std::filesystem::remove(path);
    std::filesystem::create_symlink(elsewhere, path);
    EXPECT_EQ(log.lines(), std::nullopt);
    EXPECT_FALSE(log.append(lineOf({"2026-12-13 18:32", "Běh 3", 1, 2, {}}), "", false));
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    std::ifstream in(elsewhere);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "another file");
}

// Each run also goes to the system log, as a warning when a step could not do its work; also
// when the record itself cannot be written.
TEST(RunLog, EachRunAlsoGoesToTheSystemLog) {
    test::Sandbox sandbox;
    std::vector<std::pair<bool, std::string>> sent;
    const auto note = [&](bool warning, const std::string& message) {
        sent.emplace_back(warning, message);
    };
    test::writeFile(sandbox.path("state"), "a file where the folder would be");
    LinuxRunLog log(sandbox.path("state/smetko/runs.log"), note);
    EXPECT_FALSE(log.append("line", "Čištění 1: odstraněno 3 položky.", true));
    LinuxRunLog(LinuxRunLog::defaultPath(), note).append("line", "Rychlé čištění.", false);
    EXPECT_EQ(sent, (std::vector<std::pair<bool, std::string>>{
                        {true, "Čištění 1: odstraněno 3 položky."}, {false, "Rychlé čištění."}}));
}
#endif

}  // namespace
}  // namespace smetko
