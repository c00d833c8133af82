/*
 * Runs the five steps from a timer tick and shows how far they are. Form_Load names the run,
 * prepares the steps and starts Timer2, whose first tick does the cleaning from start to end, then
 * stores the date and appends a record to the log. Both modes share that path and part only after
 * it, where a start-up run closes at once and an interactive one shows its result first. The
 * steps' report carries the outcome to both the record and the message.
 */
#include "cleaning/frmGo.h"

#include "cleaning/run_record.h"
#include "settings/encodings.h"
#include "settings/schema.h"

namespace smetko {
namespace {

constexpr ui::Color kGreen{0, 128, 0};

ui::WindowStyle runWindowStyle() {
    ui::WindowStyle style;
    style.controlBox = false;
    return style;
}

}  // namespace

frmGo::frmGo(ui::Application& app, Mode mode)
    : Window(app, mode == Mode::Interactive ? FormId::frmGo : FormId::frmGoStart,
             "Smetko - Probíhá čištění", 4095, mode == Mode::Interactive ? 885 : 900,
             runWindowStyle()),
      lblStav(*this, {.name = "lblStav",
                      .place = {480, 120, 3495, 255},
                      .text = "Probíhá čištění ...",
                      .bold = true,
                      .color = kGreen}),
      i1(*this, {.name = "i1", .place = {120, 120, 240, 240}, .picture = ui::Picture::BlinkIcon}),
      i2(*this, {.name = "i2", .place = {120, 120, 240, 240}, .picture = ui::Picture::ProgramIcon}),
      Bar1(*this, {.name = "Bar1",
                   .place = {120, 480, 3855, 375},
                   .minimum = mode == Mode::Interactive ? 0.0 : 1.0,
                   .maximum = 100}),
      Timer1(*this, {.name = "Timer1", .enabled = true, .interval = 500}),
      Timer2(*this, {.name = "Timer2", .enabled = false, .interval = 1000}),
      mode_(mode),
      steps_(app.services().store, app.services().shell) {
    Timer1.onTimer = [this] { Timer1_Timer(); };
    Timer2.onTimer = [this] { Timer2_Timer(); };
}

void frmGo::Form_Load() {
    runName_ = app().takeRunName();
    if (runName_.empty()) runName_ = kQuickRunName;
    // Without a file-system object or a temporary folder, the steps that need them do nothing
    // and the run still goes through to its end.
    steps_.loadFields(app().services().createFileSystem());
    Timer2.setRunning(true);
}

// i1 and i2 lie in the same place, so hiding i2 on every other tick makes the icon blink.
void frmGo::Timer1_Timer() {
    i2.setVisible(!i2.visible());
}

void frmGo::addToBar(double amount) {
    Bar1.setValue(Bar1.value() + amount);
    // The steps hold up the event loop, so without this the bar would not be redrawn between them.
    repaintNow();
}

void frmGo::Timer2_Timer() {
    // Stopped before the work, so that one window cleans once.
    Timer2.setRunning(false);
    steps_.window = handle();
    steps_.delTemp();
    addToBar(20);
    steps_.delRecent();
    addToBar(20);
    steps_.delInternet();
    addToBar(20);
    steps_.delBins();
    addToBar(20);
    steps_.delUserDir();
    // Set, not added: a start-up bar has a minimum of 1, and counting from there five times 20
    // would give 101, past the maximum.
    Bar1.setValue(100);
    lblStav.setText("Hotovo");
    repaintNow();

    ui::Services& services = app().services();
    services.store.writeSetting(schema::section::Prog, schema::key::Naposledy,
                                services.process.todayDateText());
    // The record of the run, also of a start-up run, which says nothing itself.
    const RunRecord record =
        recordOf(steps_.report, services.wording, services.process.nowText(), runName_);
    services.runLog.append(lineOf(record), logMessage(record, services.wording),
                           !record.troubles.empty());
    if (mode_ == Mode::Startup) {
        close();
        return;
    }
    if (host() != nullptr) host()->hide();
    const ResultMessage result = resultMessage(steps_.report, services.wording);
    app().toolkit().messageBox(
        this, result.text, "Smetko",
        result.warning ? ui::MessageIcon::Warning : ui::MessageIcon::Information);
    // Taken before close, like services above, so that what follows needs nothing from this
    // window.
    ui::Application& application = app();
    close();
    if (!encoding::readFlag(services.store.readSetting(schema::section::Temp, schema::key::Exit))) {
        application.open(FormId::frmMain);
    }
}

}  // namespace smetko
