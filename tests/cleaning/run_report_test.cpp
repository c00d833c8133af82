/*
 * Checks the Czech text that closes a run, from single numbers and sizes up to the whole message
 * built from five step results. The small formatters are pinned first, since the message repeats
 * their grouping, rounding and plural forms. Later tests build step results by hand, so no
 * cleaning takes place, and compare the finished text in full together with its warning flag.
 * Expected texts hold "_" wherever a no-break space belongs, and pass through one helper before
 * they are compared.
 */
#include "cleaning/run_report.h"

#include <gtest/gtest.h>

namespace smetko {
namespace {

constexpr const char* kSp = "\u00a0";  // the no-break space between digits and units

// An expected text can't contain a real underscore, as each one is replaced.
std::string spaced(std::string text) {
    // The search resumes at the space just put in, which holds no "_", so the loop moves on and
    // ends. In "1_234_567" both marks are replaced.
    for (std::size_t at = 0; (at = text.find('_', at)) != std::string::npos;)
        text.replace(at, 1, kSp);
    return text;
}

TEST(RunReportTest, NumbersAndSizesInCzech) {
    EXPECT_EQ(czechNumber(0), "0");
    EXPECT_EQ(czechNumber(999), "999");
    EXPECT_EQ(czechNumber(1234), spaced("1_234"));
    EXPECT_EQ(czechNumber(1234567), spaced("1_234_567"));
    struct Case {
        std::uint64_t bytes;
        unsigned base;
        const char* text;  // "_" for the no-break space
    };
    // The base sets both the step between units and the digits: 1023 stays in bytes by 1024 and is
    // grouped like any number, while 1000 by 1000 is already 1,0 kB. Tenths are shown below 100 of
    // a unit: 99.96 MB would round to 100.0, so it loses them, and 999.6 MB would round to 1000,
    // so it moves up to 1,0 GB.
    const Case cases[] = {
        {0, 1000, "0_B"},
        {999, 1000, "999_B"},
        {1000, 1000, "1,0_kB"},
        {56'700'000, 1000, "56,7_MB"},
        {99'960'000, 1000, "100_MB"},   // rounds past the tenths
        {999'600'000, 1000, "1,0_GB"},  // and past the unit
        {234'400'000'000, 1000, "234_GB"},
        {1023, 1024, "1_023_B"},
        {1536, 1024, "1,5_kB"},
        {5ULL << 40, 1024, "5,0_TB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(czechSize(c.bytes, c.base), spaced(c.text));
    }
}

// A step that ran, even with an empty tally, differs from a default StepResult, which counts as
// switched off.
StepResult ran(Tally tally = {}) {
    return {.ran = true, .tally = tally};
}

// The results are placed by position, so their order decides under which step's name a trouble is
// told.
RunReport report(StepResult temp, StepResult recent, StepResult cache, StepResult bins,
                 StepResult chosen) {
    return {temp, recent, cache, bins, chosen};
}

// The closing message over the cases a run meets, on the Windows wording (sizes by 1024) and
// once on the Linux one.
TEST(RunReportTest, TimeBackAgreesWithItsCount) {
    // Czech has three forms here: one, two to four, and five or more. For one the number itself is
    // left out.
    const std::pair<int, const char*> days[] = {{1, "za poslední den"},
                                                {2, "za poslední 2 dny"},
                                                {4, "za poslední 4 dny"},
                                                {5, "za posledních 5 dní"},
                                                {30, "za posledních 30 dní"}};
    for (const auto& [count, text] : days) EXPECT_EQ(czechLast(count, TimeUnit::Days), text);
    EXPECT_EQ(czechLast(1, TimeUnit::Hours), "za poslední hodinu");
    EXPECT_EQ(czechLast(3, TimeUnit::Hours), "za poslední 3 hodiny");
    EXPECT_EQ(czechLast(24, TimeUnit::Hours), "za posledních 24 hodin");
}

TEST(RunReportTest, ClosingMessageSaysWhatEachStepDid) {
    const Tally fine{.removed = 1234, .bytes = 59'454'669};  // 56.7 MiB
    struct Case {
        const char* name;
        RunReport report;
        const char* text;
        bool warning;
    };
    // Removed items and bytes are summed over the steps: 1234 and 1 give 1 235. Items that stayed
    // by a rule are summed too and leave the warning off. Denied and failed items are told per
    // step and set it, as does a step that was stopped; the bins' 1 denied and 4 failed become one
    // line of 5 with both reasons.
    const Case cases[] = {
        {"all steps fine", report(ran(fine), ran(), ran({.removed = 1, .bytes = 0}), ran(), ran()),
         "Čištění bylo úspěšně dokončeno\n\nOdstraněno 1_235 položek, uvolněno 56,7_MB.", false},
        {"one item, a few items", report(ran({.removed = 1, .bytes = 10}), {}, {}, {}, {}),
         "Čištění bylo úspěšně dokončeno\n\nOdstraněna 1 položka, uvolněno 10_B.", false},
        {"stays by the rules are no failure",
         report(ran({.removed = 3, .bytes = 2048, .inUse = 12, .young = 5}), {},
                ran({.readOnly = 1, .kept = 3}), {}, {}),
         "Čištění bylo úspěšně dokončeno\n\nOdstraněny 3 položky, uvolněno 2,0_kB.\n"
         "12 položek zůstalo, protože se používají.\n"
         "1 položka zůstala, protože je jen pro čtení.\n"
         "3 položky zůstaly, protože je chrání systém.\n"
         "5 položek zůstalo, protože jsou příliš nové.",
         false},
        {"chosen folder refused",
         report(ran(fine), {}, {}, {},
                StepResult::stopped(Obstacle::FolderRefused, FolderRefusal::Home)),
         "Čištění bylo dokončeno s výjimkami\n\n"
         "Vybraná složka: nic nebylo odstraněno, jde o domovskou složku nebo složku, která ji "
         "obsahuje.\n\n"
         "Odstraněno 1_234 položek, uvolněno 56,7_MB.",
         true},
        {"no temporary folder, items denied and failed, cache missing",
         report(StepResult::stopped(Obstacle::NoTemporaryFolder), ran({.denied = 2}),
                StepResult::stopped(Obstacle::FolderRefused, FolderRefusal::Missing),
                ran({.removed = 4, .denied = 1, .failed = 4}), ran({.inUse = 2, .failed = 1})),
         "Čištění bylo dokončeno s výjimkami\n\n"
         "Dočasné soubory: nic nebylo odstraněno, systém neudává žádnou dočasnou složku.\n"
         "Dokumenty v nabídce Start: 2 položky se nepodařilo odstranit (chybí oprávnění).\n"
         "Dočasné soubory sítě Internet: nic nebylo odstraněno, složka neexistuje.\n"
         "Koše: 5 položek se nepodařilo odstranit (chybí oprávnění nebo chyba systému).\n"
         "Vybraná složka: 1 položku se nepodařilo odstranit (chyba systému).\n\n"
         "Odstraněny 4 položky, uvolněno 0_B.\n"
         "2 položky zůstaly, protože se používají.",
         true},
        {"everything off", RunReport{},
         "Čištění bylo úspěšně dokončeno\n\nŽádný krok čištění nebyl zapnutý.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ResultMessage message = resultMessage(c.report, ui::windowsWording());
        EXPECT_EQ(message.text, spaced(c.text));
        EXPECT_EQ(message.warning, c.warning);
    }
    // The caches that stayed: browsers that ran, in one line, and what was kept by choice with
    // its size (a kept cache that holds nothing is not named), after the other lines.
    StepResult caches = ran({.removed = 3, .bytes = 3000});
    // The totals come from the step's own tally, 3 items and 3000 bytes; pip's 2.1 GB is what it
    // still holds and must not be added to what was freed. The last row was deleted and had no
    // running browser, so neither line names it.
    caches.caches = {
        {.name = "chrome",
         .label = "Chrome",
         .kind = CacheKind::Web,
         .deleted = true,
         .running = true},
        {.name = "firefox",
         .label = "Firefox",
         .kind = CacheKind::Web,
         .deleted = true,
         .running = true},
        {.name = "pip",
         .label = "pip",
         .kind = CacheKind::Dear,
         .tally = {.removed = 40, .bytes = 2'100'000'000}},
        {.name = "uv", .label = "uv", .kind = CacheKind::Dear},
        {.name = ":x", .label = "x", .deleted = true, .tally = {.removed = 3, .bytes = 3000}}};
    EXPECT_EQ(resultMessage(report({}, {}, caches, {}, {}), ui::linuxWording()).text,
              spaced("Čištění bylo úspěšně dokončeno\n\n"
                     "Odstraněny 3 položky, uvolněno 3,0_kB.\n"
                     "Mezipaměť prohlížečů Chrome a Firefox zůstala, protože prohlížeče běží.\n"
                     "Ponecháno podle nastavení: pip 2,1_GB."));
    // With Chrome gone one browser is left, and both the noun and the verbs must turn singular.
    caches.caches.erase(caches.caches.begin());
    EXPECT_EQ(runningBrowsersLine(caches),
              "Mezipaměť prohlížeče Firefox zůstala, protože prohlížeč běží.");
    // The same 59,454,669 bytes that read 56,7 MB by 1024 read 59,5 MB here, where sizes go by
    // 1000.
    const RunReport onLinux =
        report({}, {}, StepResult::stopped(Obstacle::NoCacheFolder), ran(fine), {});
    EXPECT_EQ(resultMessage(onLinux, ui::linuxWording()).text,
              spaced("Čištění bylo dokončeno s výjimkami\n\n"
                     "Mezipaměť programů: nic nebylo odstraněno, systém tuto složku neudává.\n\n"
                     "Odstraněno 1_234 položek, uvolněno 59,5_MB."));
}

}  // namespace
}  // namespace smetko
