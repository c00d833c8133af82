/*
 * Drives the cleaning run window in a headless program and checks what a run shows, deletes,
 * records and leaves open. Each test first writes settings and plants files in a sandbox, then
 * opens the window, and only then delivers timer ticks by hand, so nothing depends on real time.
 * One tick of Timer2 carries out the whole run, while Timer1 only blinks a picture. A repaint hook
 * samples the bar during that tick, because the window is closed by the time the tick has been
 * delivered.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "cleaning/frmGo.h"
#include "cleaning/run_record.h"
#include "startup/basMain.h"
#include "support/system.h"
#include "support/tree.h"
#include "support/ui_fixture.h"
#include "ui/frmMain.h"

namespace smetko {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class RunWindowTest : public ::testing::Test {
  protected:
    // Opens the run window and runs it as its timers would, noting the bar at every repaint.
    frmGo& start(FormId id) {
        // No tick is delivered here, so a caller can still replace the repaint hook or a timer
        // handler before the run begins.
        program.app.open(id);
        frmGo& run = program.form<frmGo>(id);
        // The hook goes in after the window is open, so it notes only later repaints. It holds a
        // reference to the window and must not be called once that window is gone.
        static_cast<ui::HeadlessHost*>(run.host())->onRepaint = [this, &run] {
            bars.push_back(run.Bar1.value());
        };
        return run;
    }

    // Blinks once, then runs. Timer2 has to come last: its tick ends with the window closed, so
    // the caller must not use the reference afterwards.
    void runToTheEnd(frmGo& run) {
        program.deliver([&] { run.Timer1.tick(); });
        program.deliver([&] { run.Timer2.tick(); });
    }

    test::HeadlessProgram program;
    // Filled only by the hook that start() installs; a test that sets its own hook leaves it
    // empty.
    std::vector<double> bars;
};

TEST_F(RunWindowTest, BarValuesAndEndingsPerMode) {
    struct Case {
        FormId mode;
        const char* exit;  // nullptr: absent
        std::vector<double> bars;
        bool message;
        std::optional<FormId> after;
    };
    // Five steps add 20 each. A run from the main program starts at 0 and ends at 100; a startup
    // run starts at 1, giving 21, 41, 61, 81, and its last value is 100, not 101. "Exit" matters
    // only in the first mode, where an absent value acts like "0" and brings the main window back.
    // A startup run shows no message and quits whatever "Exit" says.
    const Case cases[] = {
        {FormId::frmGo, nullptr, {20, 40, 60, 80, 100}, true, FormId::frmMain},
        {FormId::frmGo, "0", {20, 40, 60, 80, 100}, true, FormId::frmMain},
        {FormId::frmGo, "1", {20, 40, 60, 80, 100}, true, std::nullopt},
        {FormId::frmGoStart, "0", {21, 41, 61, 81, 100}, false, std::nullopt},
        {FormId::frmGoStart, "1", {21, 41, 61, 81, 100}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.mode == FormId::frmGo ? "frmGo" : "frmGoStart")
                                        << " Exit " << (c.exit ? c.exit : "absent"));
        // Each case needs its own program, since stored settings, messages and the quit count
        // would otherwise carry over from the case before.
        test::HeadlessProgram fresh;
        if (c.exit) fresh.store->writeSetting("Temp", "Exit", c.exit);
        std::vector<double> seen;
        fresh.app.open(c.mode);
        frmGo& run = fresh.form<frmGo>(c.mode);
        static_cast<ui::HeadlessHost*>(run.host())->onRepaint = [&] {
            seen.push_back(run.Bar1.value());
        };
        bool hiddenDuringMessage = false;
        // Whether the window is hidden can be seen only while the message is up, so it is sampled
        // inside the box and checked afterwards. The flag starts false, so a message that never
        // came cannot pass for a hidden window.
        fresh.toolkit.onMessageBox = [&] {
            hiddenDuringMessage = !static_cast<ui::HeadlessHost*>(run.host())->shown;
        };
        EXPECT_EQ(run.Bar1.value(), c.mode == FormId::frmGo ? 0 : 1);
        EXPECT_TRUE(run.Timer2.running());
        fresh.deliver([&] { run.Timer2.tick(); });
        EXPECT_EQ(seen, c.bars);
        // The date of the last run is stored in both modes, even though no step was switched on.
        EXPECT_EQ(fresh.store->readSetting("Prog", "Naposledy"), test::kToday);
        EXPECT_EQ(fresh.toolkit.messages.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(fresh.toolkit.messages[0],
                      "Smetko: Čištění bylo úspěšně dokončeno\n\n"
                      "Žádný krok čištění nebyl zapnutý.");
            EXPECT_TRUE(hiddenDuringMessage);
        }
        const ui::Window* left = fresh.only();
        // No window left must go with exactly one quit, and the main window coming back with none.
        EXPECT_EQ(left ? std::optional<FormId>(left->id()) : std::nullopt, c.after);
        EXPECT_EQ(fresh.toolkit.quits, c.after ? 0 : 1);
    }
}

TEST_F(RunWindowTest, RunsOnceInTheFirstTickAndBlinksBefore) {
    frmGo& run = start(FormId::frmGoStart);
    EXPECT_EQ(run.lblStav.text(), "Probíhá čištění ...");
    EXPECT_TRUE(run.i2.visible());
    program.deliver([&] { run.Timer1.tick(); });
    EXPECT_FALSE(run.i2.visible());
    program.deliver([&] { run.Timer1.tick(); });
    EXPECT_TRUE(run.i2.visible());
    // The handler is wrapped because the label and the timer can be checked only between the end
    // of the run and the closing of the window. A stopped Timer2 is what keeps the run from
    // happening twice.
    run.Timer2.onTimer = [&run] {
        run.Timer2_Timer();
        EXPECT_EQ(run.lblStav.text(), "Hotovo");
        EXPECT_FALSE(run.Timer2.running());
    };
    program.deliver([&] { run.Timer2.tick(); });
    EXPECT_EQ(program.only(), nullptr);
}

// The five steps run in their order, each seen done before the bar moves on: the temporary
// folder, the recent list, the cache, the bins, the chosen folder.
TEST_F(RunWindowTest, StepsRunInTheirOrderOnePerBarStep) {
    const std::string cache = program.sandbox.path("home/.cache");
    const std::string chosen = program.sandbox.path("vybraná");
    // Each folder gets a file, so that an empty listing later proves its step has run, and is
    // checked to lie in the sandbox before anything can delete from it.
    for (const std::string& folder : {program.sandbox.path("tmp"), cache, chosen}) {
        test::writeFile(folder + "/item.txt");
        program.sandbox.requireInside(folder);
    }
    program.shell.cachePath = cache;
    for (const char* key : {"Temp", "Dok", "Int", "Kos", "Dir"})
        program.store->writeSetting("Temp", key, "1");
    program.store->writeSetting("Temp", "UserF", chosen);
    frmGo& run = start(FormId::frmGo);
    std::vector<std::string> seen;
    // Replaces the hook from start(). Each repaint gives a snapshot of everything done so far, not
    // just of the latest step.
    static_cast<ui::HeadlessHost*>(run.host())->onRepaint = [&] {
        // The cast to int makes the text "20" instead of "20.000000".
        std::string state = std::to_string(static_cast<int>(run.Bar1.value())) + ":";
        state += test::listing(program.sandbox.path("tmp")).empty() ? " temp" : "";
        // Shell calls are added before the cache is looked at, so at 80 the text reads "recent
        // bins cache" although the cache was emptied at 60, before the bins.
        for (const std::string& call : program.shell.calls) {
            if (call == "clear recent") state += " recent";
            if (call.starts_with("empty bins")) state += " bins";
        }
        state += test::listing(cache).empty() ? " cache" : "";
        state += test::listing(chosen).empty() ? " chosen" : "";
        // Repaints that show nothing new are dropped, so the list holds one entry per change.
        if (seen.empty() || seen.back() != state) seen.push_back(state);
    };
    runToTheEnd(run);
    EXPECT_THAT(seen,
                ElementsAre("20: temp", "40: temp recent", "60: temp recent cache",
                            "80: temp recent bins cache", "100: temp recent bins cache chosen"));
}

// Here the flags are stored as "0"; the per-mode test covers flags that were never stored.
TEST_F(RunWindowTest, AllFlagsOffStillEndsTheRun) {
    for (const char* key : {"Temp", "Dok", "Int", "Kos", "Dir"})
        program.store->writeSetting("Temp", key, "0");
    frmGo& run = start(FormId::frmGo);
    runToTheEnd(run);
    EXPECT_THAT(program.shell.calls, IsEmpty());
    EXPECT_EQ(bars.back(), 100);
    EXPECT_EQ(program.toolkit.messages.size(), 1u);
}

// The closing message over a real planted tree: what went, with its size, what stayed and why,
// and a step that could not run.
TEST_F(RunWindowTest, ClosingMessageTellsWhatTheRunDid) {
    const ui::Wording& wording = program.services.wording;
    // Uses the program's own unit base, so the expected sizes are worded as the window words them.
    const auto size = [&](std::uint64_t bytes) { return czechSize(bytes, wording.sizeUnitBase); };
    struct Case {
        const char* name;
        bool home;  // the home folder is chosen instead
        bool hold;  // one file held open
        // A function rather than a text, because the size is known only once the files are on
        // disk.
        std::function<std::string(const test::Space&)> message;
    };
    const Case cases[] = {
        {"all fine", false, false,
         [&](const test::Space& space) {
             // The five items are three files and the folders "keep" and "other"; the chosen
             // folder itself is not counted.
             return "Smetko: Čištění bylo úspěšně dokončeno\n\nOdstraněno 5 položek, uvolněno " +
                    size(space.bytes) + ".";
         }},
        {"an item in use stays", false, true,
         [&](const test::Space& space) {
             // Removed are big.bin, small.txt and the folder "other". Only held.bin is reported as
             // staying, not the folder "keep" around it.
             return "Smetko: Čištění bylo úspěšně dokončeno\n\nOdstraněny 3 položky, uvolněno " +
                    size(space.bytes) + ".\n1 položka zůstala, protože se používá.";
         }},
        {"the home folder refused", true, false,
         [&](const test::Space&) {
             return std::string("Smetko (!): Čištění bylo dokončeno s výjimkami\n\n") +
                    "Vybraná složka: nic nebylo odstraněno, jde o domovskou složku nebo složku, "
                    "která ji obsahuje.\n\nOdstraněno 0 položek, uvolněno 0\u00a0B.";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::HeadlessProgram fresh;
        const std::string chosen = fresh.sandbox.path("vybraná");
        const auto at = [&](const char* name) { return chosen + test::kSeparator + name; };
        test::writeFile(at("big.bin"), std::string(50'000, 'b'));
        test::writeFile(at("keep/held.bin"), std::string(7'000, 'h'));
        test::writeFile(at("other/small.txt"));
        fresh.sandbox.requireInside(chosen);
        // Measured before the run, as the files are gone after it. With a file held, only big.bin
        // and "other" count as freed.
        test::Space gone = test::spaceBelow(chosen);
        if (c.hold)
            gone.bytes = test::spaceOf(at("big.bin")).bytes + test::spaceOf(at("other")).bytes;
        fresh.store->writeSetting("Temp", "Dir", "1");
        fresh.store->writeSetting("Temp", "UserF", c.home ? test::homeFolder() : chosen);
        fresh.store->writeSetting("Temp", "Exit", "1");
        fresh.app.open(FormId::frmGo);
        frmGo& run = fresh.form<frmGo>(FormId::frmGo);
        {
            // The block keeps the file open for exactly the length of the run and closes it before
            // the sandbox is cleared away.
            std::ifstream holding;
            if (c.hold) holding.open(test::nativePath(at("keep/held.bin")), std::ios::binary);
            fresh.deliver([&] { run.Timer2.tick(); });
        }
        ASSERT_EQ(fresh.toolkit.messages.size(), 1u);
        EXPECT_EQ(fresh.toolkit.messages[0], c.message(gone));
    }
}

TEST_F(RunWindowTest, WithoutAFileSystemObjectTheRunStillEndsAndDeletesNothing) {
    for (const char* key : {"Temp", "Dok", "Int", "Kos", "Dir"})
        program.store->writeSetting("Temp", key, "1");
    test::writeFile(program.sandbox.path("tmp/stays"));
    // Must be set before the window opens: the empty temporary path is already checked right after
    // opening.
    program.services.createFileSystem = [] { return std::unique_ptr<FileSystem>(); };
    frmGo& run = start(FormId::frmGo);
    EXPECT_EQ(run.steps().tempPath, "");
    runToTheEnd(run);
    EXPECT_EQ(test::listing(program.sandbox.path("tmp")), "stays");
    // The recent list and the bins go through the shell, so they are still cleared; the steps that
    // need the file system delete nothing, yet the bar reaches 100.
    EXPECT_THAT(program.shell.calls,
                ElementsAre("clear recent", "empty bins 0", "update bin icon"));
    EXPECT_EQ(bars.back(), 100);
    EXPECT_EQ(program.toolkit.messages.size(), 1u);
}

TEST_F(RunWindowTest, StartupRunCleansWhatTheProfileSays) {
    const std::string chosen = program.sandbox.path("vybraná");
    test::writeFile(chosen + "/a/b.txt");
    test::writeFile(program.sandbox.path("tmp/temp-file"));
    program.sandbox.requireInside(chosen);
    for (const auto& [key, value] :
         std::vector<std::pair<const char*, std::string>>{{"Zap", "1"},
                                                          {"Temp", "1"},
                                                          {"Dok", "1"},
                                                          {"Int", "0"},
                                                          {"Kos", "1"},
                                                          {"Dir", "1"},
                                                          {"UserF", chosen}}) {
        // Written to the profile's section, not to "Temp", so the run can only get these values
        // through the "/U1" argument.
        program.store->writeSetting("User1", key, value);
    }
    program.process.arguments = "/U1";
    basMain::Main(program.process, *program.store, program.app);
    frmGo& run = program.form<frmGo>(FormId::frmGoStart);
    runToTheEnd(run);
    EXPECT_EQ(test::listing(chosen), "");
    EXPECT_EQ(test::listing(program.sandbox.path("tmp")), "");
    EXPECT_THAT(program.shell.calls,
                ElementsAre("clear recent", "empty bins 0", "update bin icon"));
    EXPECT_EQ(program.toolkit.quits, 1);
    // It said nothing; its record says what it did, and the next look at the main window too.
    const auto lines = *program.runLog->lines();
    ASSERT_EQ(lines.size(), 1u);
    const auto record = recordFrom(lines.back());
    ASSERT_TRUE(record);
    // The three items are temp-file, the folder "a" and b.txt in it. The byte count is taken from
    // the record itself, so this line compares the other fields.
    EXPECT_EQ(*record, (RunRecord{"2026-12-13 18:30", "Čištění 1", 3, record->bytes, {}}));
    program.app.open(FormId::frmMain);
    const ui::StatusPanel& panel = program.form<frmMain>(FormId::frmMain).StatusBar1.panels()[0];
    EXPECT_EQ(panel.text, std::string("Poslední čištění: ") + test::kToday + " · " +
                              czechSize(record->bytes, program.services.wording.sizeUnitBase));
    // The tooltip gives the record's "2026-12-13 18:30" in Czech form, with the profile and item
    // count that the panel text leaves out.
    EXPECT_EQ(panel.toolTip, "13. 12. 2026 18:30, Čištění 1: odstraněny 3 položky, uvolněno " +
                                 czechSize(record->bytes, program.services.wording.sizeUnitBase) +
                                 ".");
}

}  // namespace
}  // namespace smetko
