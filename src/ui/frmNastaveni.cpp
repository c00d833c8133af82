/*
 * Edits when a profile runs at logon and sums up both profiles side by side. Form_Load() fills the
 * controls from the settings store, then lays the administrator's entry and mandated values over
 * them. Changes to the start options raise unsaved_, and each way out of the window passes through
 * mayLeave(), which may call save(). A save writes the store first and touches the Startup entry
 * only after that succeeded. The value labels and rowCaptions_ are matched by position, so their
 * orders must stay the same.
 */
#include "ui/frmNastaveni.h"

#include <array>
#include <string>
#include <tuple>

#include "cleaning/run_report.h"
#include "settings/encodings.h"
#include "settings/schema.h"
#include "settings/write_group.h"
#include "startup/startup_shortcut.h"
#include "ui/HTMLHelp.h"
#include "ui/held_settings.h"

namespace smetko {
namespace {

constexpr ui::Color kRed{192, 0, 0};
constexpr ui::Color kGreen{0, 128, 0};

// The summary frames: seven rows, each a caption at the left and its value against the right
// edge. Only the state row has a long value ("ZAPNUTO") and its caption is short; the other
// values are "ANO" or "NE", so their captions take the width.
constexpr int kFrameWidth = 2925;
constexpr int kFirstRowTop = 240;
constexpr int kRowHeight = 240;
constexpr int kCaptionLeft = 90;
constexpr int kValueRight = kFrameWidth - 90;
constexpr int kStateValueLeft = 1440;
constexpr int kValueLeft = 2430;

// Row 0 starts at 240 and row 6 at 1680. Row 7 is one past the last value row, and profileButton()
// uses it to place its button below them.
int rowTop(int row) {
    return kFirstRowTop + row * kRowHeight;
}

// The rows whose value may name an age rule ("ANO, ponechá 30 dní") have short captions, and so
// the longest values.
constexpr int kTempRow = 1;
constexpr int kBinsRow = 4;
constexpr int kRuleValueLeft = 1125;

// Sets both where a value starts and where its caption must end. With the right edge at 2835, the
// state row gets 1395 for its value, the two rule rows 1710 and the remaining rows 405.
int valueLeft(int row) {
    if (row == kTempRow || row == kBinsRow) return kRuleValueLeft;
    return row == 0 ? kStateValueLeft : kValueLeft;
}

// The frame's address is kept in the declaration, so the frame must be a living member, not a
// temporary. The width is worked out from the row, so a value moved to another row changes its
// size as well.
ui::Declaration value(ui::Frame& frame, const char* name, int row, std::string toolTip) {
    return {.name = name,
            .parent = &frame,
            .place = {valueLeft(row), rowTop(row), kValueRight - valueLeft(row), 225},
            .toolTip = std::move(toolTip),
            .color = kGreen,
            .transparent = true,
            .rightAligned = true};
}

// The two buttons read alike; their keys and names tell them apart.
ui::Declaration profileButton(ui::Frame& frame, const char* name, const char* text) {
    // Centred: (2925 - 975) / 2 leaves 975 on each side. The top is 1920 + 60 = 1980 and the
    // bottom 2310, which just fits the frame's height of 2340; an eighth row would need a taller
    // frame.
    return {.name = name,
            .parent = &frame,
            .place = {(kFrameWidth - 975) / 2, rowTop(7) + 60, 975, 330},
            .text = text,
            .toolTip = "Nastavit toto čištění"};
}

}  // namespace

// Members are built in the header's order, so a frame has to be declared before the controls that
// name it as parent. The group numbers keep the two option pairs apart: o1 and o2 choose the
// profile, op1 and op2 how often it runs. o1 and o2 get no text here because their captions depend
// on the stored profile names.
frmNastaveni::frmNastaveni(ui::Application& app)
    : Window(app, FormId::frmNastaveni, "Smetko - Nastavení programu", 5895, 4560),
      Frame3(*this, {.name = "Frame3", .place = {0, 0, 5895, 1335}, .text = "Spuštění"}),
      chStart(*this, {.name = "chStart",
                      .parent = &Frame3,
                      .place = {120, 240, 5655, 255},
                      .text = app.services().wording.startAtLogonBox}),
      o1(*this, {.name = "o1", .parent = &Frame3, .place = {360, 600, 2055, 255}, .group = 1}),
      o2(*this, {.name = "o2", .parent = &Frame3, .place = {360, 900, 2055, 255}, .group = 1}),
      cmdSSave(*this, {.name = "cmdSSave",
                       .parent = &Frame3,
                       .place = {2520, 660, 855, 375},
                       .text = "&Uložit",
                       .toolTip = "Uložit nastavení spouštění"}),
      Frame5(*this, {.name = "Frame5", .parent = &Frame3, .place = {3480, 480, 2295, 735}}),
      op1(*this, {.name = "op1",
                  .parent = &Frame5,
                  .place = {120, 150, 2055, 255},
                  .text = "Při &každém startu",
                  .group = 2}),
      op2(*this, {.name = "op2",
                  .parent = &Frame5,
                  .place = {120, 420, 2055, 255},
                  .text = "&Jedenkrát za den",
                  .group = 2}),
      Label1(*this, {.name = "Label1",
                     .place = {2040, 1395, 1815, 255},
                     .text = "Vlastní čištění",
                     .color = kRed,
                     .centred = true}),
      Line1(*this, {.name = "Line1", .place = {120, 1515, 1860, 0}, .color = kRed}),
      Line2(*this, {.name = "Line2", .place = {3915, 1515, 1860, 0}, .color = kRed}),
      Frame1(*this, {.name = "Frame1", .place = {0, 1680, kFrameWidth, 2340}}),
      stav1(*this, value(Frame1, "stav1", 0, "Stav tohoto čištění (Zapnuto/Vypnuto)")),
      temp1(*this, value(Frame1, "temp1", kTempRow, "Vymazání obsahu složky Temp")),
      start1(*this, value(Frame1, "start1", 2, app.services().wording.recentDocumentsTip)),
      int1(*this, value(Frame1, "int1", 3, app.services().wording.internetCacheTip)),
      kos1(*this, value(Frame1, "kos1", kBinsRow, "Vysypání košů")),
      dir1(*this, value(Frame1, "dir1", 5, "")),
      exit1(*this, value(Frame1, "exit1", 6, "")),
      cmdC1(*this, profileButton(Frame1, "cmdC1", "&Nastavit")),
      Frame2(*this, {.name = "Frame2", .place = {5895 - kFrameWidth, 1680, kFrameWidth, 2340}}),
      stav2(*this, value(Frame2, "stav2", 0, "Stav tohoto čištění (Zapnuto/Vypnuto)")),
      temp2(*this, value(Frame2, "temp2", kTempRow, "Vymazání obsahu složky Temp")),
      start2(*this, value(Frame2, "start2", 2, app.services().wording.recentDocumentsTip)),
      int2(*this, value(Frame2, "int2", 3, app.services().wording.internetCacheTip)),
      kos2(*this, value(Frame2, "kos2", kBinsRow, "Vysypání košů")),
      dir2(*this, value(Frame2, "dir2", 5, "")),
      exit2(*this, value(Frame2, "exit2", 6, "")),
      cmdC2(*this, profileButton(Frame2, "cmdC2", "Nas&tavit")),
      cmdOk(*this, {.name = "cmdOk", .place = {1920, 4125, 975, 375}, .text = "&OK"}),
      cmdHelp(*this, {.name = "cmdHelp", .place = {3000, 4125, 975, 375}, .text = "Ná&pověda"}),
      lblStr(*this, {.name = "lblStr", .place = {0, 4200, 975, 255}, .visible = false}) {
    const ui::Wording& wording = app.services().wording;
    const std::array<std::string, 7> captions{
        "Stav:",         "Temp:",           wording.recentDocumentsRow, wording.internetCacheRow,
        "Vysypat koše:", "Vybraná složka:", "Po skončení zavřít:"};
    // Label1 is already taken by the heading, so the captions run from Label2 to Label8 in Frame1
    // and from Label9 to Label15 in Frame2.
    int number = 2;
    for (ui::Frame* frame : {&Frame1, &Frame2}) {
        for (int row = 0; row < 7; ++row) {
            // Captions are added frame by frame and row by row, the order nameValues() relies on.
            // Each one ends 15 short of its value: the "Temp:" caption is 1125 - 90 - 15 = 1020
            // wide.
            rowCaptions_.push_back(std::make_unique<ui::Label>(
                *this, ui::Declaration{.name = "Label" + std::to_string(number++),
                                       .parent = frame,
                                       .place = {kCaptionLeft, rowTop(row),
                                                 valueLeft(row) - kCaptionLeft - 15, 225},
                                       .text = captions[row],
                                       .transparent = true}));
        }
    }
    // Design captions, always replaced at load.
    for (ui::Label* label : {&stav1, &stav2}) label->setText("ZAPNUTO");
    for (ui::Label* label : {&temp1, &start1, &int1, &kos1, &dir1, &exit1, &temp2, &start2, &int2,
                             &kos2, &dir2, &exit2})
        label->setText("ANO");
    // These are the choices loadPair() leaves standing when the store has nothing for a pair. They
    // are set before the handlers below are attached, so they do not count as a change by the
    // user.
    o1.setValue(true);
    op1.setValue(true);
    for (ui::Control* control :
         std::initializer_list<ui::Control*>{&o1, &o2, &op1, &op2, &cmdSSave})
        control->setEnabled(false);

    chStart.onChange = [this] { chStart_Click(); };
    for (ui::OptionButton* option : {&o1, &o2, &op1, &op2}) {
        // A click makes saving possible, while a change of value is what marks the window unsaved.
        // Clicking the option that is already chosen therefore need not lead to a question on
        // leaving.
        option->onClick = [this] { cmdSSave.setEnabled(true); };
        option->onChange = [this] { unsaved_ = true; };
    }
    cmdSSave.onClick = [this] { cmdSSave_Click(); };
    cmdC1.onClick = [this] { cmdC_Click(schema::section::User1); };
    cmdC2.onClick = [this] { cmdC_Click(schema::section::User2); };
    cmdOk.onClick = [this] {
        if (mayLeave()) leadTo(FormId::frmMain);
    };
    cmdHelp.onClick = [this] { HTMLHelp::ShowHelp(*this); };
    // "OK" takes both dialog roles, so either one goes through mayLeave() like a press of the
    // button. It does not save without asking.
    setDialogButtons(&cmdOk, &cmdOk);
    remembersFocus = true;
}

// The order matters: the plain values come first, then the age rules that replace some of them,
// then the accessible names built from the finished texts, and the administrator's settings last.
// Filling the controls can set off the change handlers, which is why the save button and unsaved_
// are reset at the very end.
void frmNastaveni::Form_Load() {
    using namespace schema;
    SettingsStore& store = app().services().store;
    const auto read = [&](std::string_view section, std::string_view key) {
        return store.readSetting(section, key);
    };
    const bool start = encoding::readFlag(read(section::Prog, key::Start));
    for (ui::OptionButton* option : {&o1, &o2, &op1, &op2}) option->setEnabled(start);
    chStart.setValue(start ? ui::CheckState::Ticked : ui::CheckState::Cleared);
    // A pair of options nothing was stored for yet keeps the design's choice (profile 1, at every
    // start), so that a first save makes an entry that runs a profile.
    const auto loadPair = [&](ui::OptionButton& first, std::string_view firstKey,
                              ui::OptionButton& second, std::string_view secondKey) {
        const std::string firstText = read(section::Prog, firstKey);
        const std::string secondText = read(section::Prog, secondKey);
        // Only when both texts are empty is the pair left alone. As soon as one is stored, both
        // options follow the store, so the design's choice cannot mix with a saved one.
        if (firstText.empty() && secondText.empty()) return;
        first.setValue(encoding::readTruth(firstText));
        second.setValue(encoding::readTruth(secondText));
    };
    loadPair(o1, key::StartU1, o2, key::StartU2);
    const std::string name1 = read(section::User1, key::Jmeno);
    const std::string name2 = read(section::User2, key::Jmeno);
    o1.setText(ui::profileCaption(name1, 1));
    o2.setText(ui::profileCaption(name2, 2));
    loadPair(op1, key::StartP1, op2, key::StartP2);
    // A profile with a name gets its number added, so "Doma" shows as "Doma (1)" and two profiles
    // of the same name can still be told apart. Without a name, profileCaption() supplies the
    // title.
    Frame1.setText(name1.empty() ? ui::profileCaption(name1, 1) : name1 + " (1)");
    Frame2.setText(name2.empty() ? ui::profileCaption(name2, 2) : name2 + " (2)");
    const auto flag = [&](std::string_view section, std::string_view key) {
        return encoding::readFlag(read(section, key));
    };
    stav1.setText(flag(section::User1, key::Zap) ? "ZAPNUTO" : "VYPNUTO");
    stav2.setText(flag(section::User2, key::Zap) ? "ZAPNUTO" : "VYPNUTO");
    const auto yesNo = [&](ui::Label& label, std::string_view section, std::string_view key) {
        label.setText(flag(section, key) ? "ANO" : "NE");
    };
    yesNo(temp1, section::User1, key::Temp);
    yesNo(temp2, section::User2, key::Temp);
    yesNo(start1, section::User1, key::Dok);
    yesNo(start2, section::User2, key::Dok);
    yesNo(int1, section::User1, key::Int);
    yesNo(int2, section::User2, key::Int);
    yesNo(kos1, section::User1, key::Kos);
    yesNo(kos2, section::User2, key::Kos);
    yesNo(dir1, section::User1, key::Dir);
    // The row has room only for "ANO" or "NE", so the stored UserF text goes into the tooltip,
    // whether the step is on or off.
    dir1.setToolTip(read(section::User1, key::UserF));
    yesNo(dir2, section::User2, key::Dir);
    dir2.setToolTip(read(section::User2, key::UserF));
    yesNo(exit1, section::User1, key::Exit);
    yesNo(exit2, section::User2, key::Exit);
    // A step's age rule, where it has one, beside its "ANO".
    const auto rule = [&](ui::Label& label, std::string_view section, std::string_view step,
                          std::string_view key, int most, bool inDays) {
        const int count = encoding::readWholeNumber(read(section, key), most);
        // A step that is off keeps its "NE", and a count of 0 means no rule, so the label stays as
        // yesNo() left it. With the step on and a count of 12 hours, the label becomes "ANO,
        // ponechá 12 h".
        if (!flag(section, step) || count == 0) return;
        const std::string kept =
            std::to_string(count) + " " + (inDays ? czechUnitAfter(count, TimeUnit::Days) : "h");
        label.setText("ANO, ponechá " + kept);
        label.setToolTip(inDays ? "Vysypání košů; položky smazané " +
                                      czechLast(count, TimeUnit::Days) + " zůstanou"
                                : "Vymazání obsahu složky Temp; položky změněné " +
                                      czechLast(count, TimeUnit::Hours) + " zůstanou");
    };
    for (const auto& [temp, kos, section] :
         {std::tuple{&temp1, &kos1, section::User1}, std::tuple{&temp2, &kos2, section::User2}}) {
        // rule() returns early without touching the tooltip, so the plain text is put back first.
        // Otherwise, on a repeated load, the tooltip of a rule that has since been removed would
        // remain.
        temp->setToolTip("Vymazání obsahu složky Temp");
        kos->setToolTip("Vysypání košů");
        rule(*temp, section, key::Temp, key::TempHod, kMostKeptHours, false);
        rule(*kos, section, key::Kos, key::KosDni, kMostKeptDays, true);
    }
    // A screen reader hears each value with its row, and each "Nastavit" with its profile.
    nameValues();
    // Read from the frame titles, so this has to come after they are set above.
    cmdC1.setAccessibleName("Nastavit – " + Frame1.text());
    cmdC2.setAccessibleName("Nastavit – " + Frame2.text());
    // A logon run the administrator made for every user shows as set: its profile, held.
    if (const auto entry = app().services().autostart.machineEntry()) {
        // Only the exact argument "/u2" selects profile 2; an entry with any other arguments is
        // shown as profile 1.
        const bool second = app().services().autostart.argumentsOf(*entry) == "/u2";
        chStart.setValue(ui::CheckState::Ticked);
        o1.setValue(!second);
        o2.setValue(second);
        // The person's own start flag may be off, which disabled all four options above. How often
        // the run cleans is still open to the person here, so this pair is enabled again, while
        // the check box and the profile are held.
        for (ui::OptionButton* option : {&op1, &op2}) option->setEnabled(true);
        for (ui::Control* held : std::initializer_list<ui::Control*>{&chStart, &o1, &o2})
            held->hold(ui::kSetByAdministrator);
    }
    // What an administrator set is shown as set, and a save leaves it as it is.
    ui::holdIfMandated(store, section::Prog, key::Start, {&chStart});
    // Each option is held by its own key, so an administrator can fix one of them and leave the
    // others free.
    ui::holdIfMandated(store, section::Prog, key::StartU1, {&o1});
    ui::holdIfMandated(store, section::Prog, key::StartU2, {&o2});
    ui::holdIfMandated(store, section::Prog, key::StartP1, {&op1});
    ui::holdIfMandated(store, section::Prog, key::StartP2, {&op2});
    cmdSSave.setEnabled(false);  // last: whatever the filling above set off
    unsaved_ = false;
}

void frmNastaveni::nameValues() {
    // The first seven belong to Frame1 and the other seven to Frame2, in the order the constructor
    // made the captions. Index 8, for example, is temp2 and its caption is Label10, the second row
    // of Frame2. A value added or moved here needs the same change in the captions, or it would be
    // read out under the wrong row.
    const std::array<ui::Label*, 14> values{&stav1, &temp1, &start1, &int1, &kos1, &dir1, &exit1,
                                            &stav2, &temp2, &start2, &int2, &kos2, &dir2, &exit2};
    for (std::size_t row = 0; row < values.size(); ++row)
        values[row]->setAccessibleName(rowCaptions_[row]->text() + " " + values[row]->text());
}

// Only the enabled state of the options follows the box. Their values are not touched, so clearing
// the box and ticking it again brings back the same choice.
void frmNastaveni::chStart_Click() {
    const bool ticked = chStart.value() == ui::CheckState::Ticked;
    for (ui::OptionButton* option : {&o1, &o2, &op1, &op2}) option->setEnabled(ticked);
    cmdSSave.setEnabled(true);
    unsaved_ = true;
}

void frmNastaveni::cmdSSave_Click() {
    save();
}

// The checks and the question come before the group is written, so a refusal there leaves the
// stored start options and the Startup entry as they were. True means the start options are in the
// store; it does not promise that the Startup entry could be changed too.
bool frmNastaveni::save() {
    ui::Services& services = app().services();
    // An entry that names no profile would open the whole program at every logon instead of
    // cleaning.
    if (chStart.value() == ui::CheckState::Ticked && !o1.value() && !o2.value()) {
        message(services.wording.chooseStartProfile, ui::MessageIcon::Warning);
        return false;
    }
    // False here means the user chose "Storno" or the profile could not be switched on; in the
    // second case the message has already been shown.
    if (!offerToSwitchOn()) return false;
    const std::string programPath =
        startup::getProgramExePath(services.process, services.autostart);
    const auto shortcutPath =
        startup::getStartupShortcutPath(services.shell, handle(), services.autostart);
    // Beside the administrator's entry for every user the person's own would run a second
    // clean-up at the same logon: it goes.
    const bool enabled =
        chStart.value() == ui::CheckState::Ticked && !services.autostart.machineEntry();
    // writeGroup() gets the values and kProgramSaveKeys as two separate lists, so their order must
    // agree: the start flag, then the profile pair, then the frequency pair.
    const std::array values{encoding::writeCheckState(chStart.value()),
                            encoding::writeTruth(o1.value()), encoding::writeTruth(o2.value()),
                            encoding::writeTruth(op1.value()), encoding::writeTruth(op2.value())};
    // The entry stays as it was, so the logon run keeps matching what the store still says.
    if (!writeGroup(services.store, schema::section::Prog, schema::kProgramSaveKeys, values)) {
        message("Nastavení programu se nepodařilo uložit, spouštění čištění zůstává beze změny.",
                ui::MessageIcon::Warning);
        return false;
    }
    // Cleared as soon as the store has the values. Trouble with the entry below is only reported,
    // and it does not make mayLeave() ask again about options that are already saved.
    unsaved_ = false;
    // The entry is made or removed according to enabled, not the check box alone: with an
    // administrator's entry present, enabled is false even though the box shows ticked.
    switch (startup::updateStartupShortcut(services.autostart, enabled, o1.value(), o2.value(),
                                           programPath, shortcutPath)) {
        case startup::ShortcutOutcome::Done:
            break;
        case startup::ShortcutOutcome::NotCreated:
            message(services.wording.entryNotCreated, ui::MessageIcon::Warning);
            break;
        case startup::ShortcutOutcome::NotRemoved:
            message(services.wording.entryNotRemoved, ui::MessageIcon::Warning);
            break;
    }
    return true;
}

// Returns true when the save may go on, which includes the cases with nothing to ask: no logon run
// wanted, or a profile already switched on.
bool frmNastaveni::offerToSwitchOn() {
    if (chStart.value() != ui::CheckState::Ticked) return true;
    using namespace schema;
    SettingsStore& store = app().services().store;
    // save() has already made sure that one of the two is chosen when the box is ticked, so o1 not
    // being set means profile 2.
    const bool first = o1.value();
    const std::string_view profile = first ? section::User1 : section::User2;
    if (encoding::readFlag(store.readSetting(profile, key::Zap))) return true;
    const std::string name =
        ui::profileCaption(store.readSetting(profile, key::Jmeno), first ? 1 : 2);
    switch (ask("Čištění „" + name + "“ je vypnuté. Chcete ho před uložením zapnout?")) {
        case ui::Answer::Yes:
            // This is written on its own, ahead of the start options. If it fails, the whole save
            // stops, so no logon run is stored for a profile the user believes was switched on.
            if (!store.writeSetting(profile, key::Zap, encoding::writeFlag(true))) {
                message("Čištění se nepodařilo zapnout, nastavení nebylo uloženo.",
                        ui::MessageIcon::Warning);
                return false;
            }
            (first ? stav1 : stav2).setText("ZAPNUTO");
            // The accessible names hold a copy of the value's text, so they must be rebuilt after
            // a label changes, or a screen reader would still say "VYPNUTO".
            nameValues();
            return true;
        case ui::Answer::No:
            return true;
        case ui::Answer::Cancel:
            break;
    }
    return false;
}

// True lets the caller leave. "Ne" leaves without writing anything, and "Storno" stays.
bool frmNastaveni::mayLeave() {
    if (!unsaved_) return true;
    switch (ask("Nastavení spouštění čištění bylo změněno. Chcete změny uložit?")) {
        case ui::Answer::Yes:
            // The result of save() decides: if it is refused, fails or is cancelled at the
            // question about a switched-off profile, the window stays open with the changes still
            // in it.
            return save();
        case ui::Answer::No:
            return true;
        case ui::Answer::Cancel:
            break;
    }
    return false;
}

// Replaces the plain closing of the window, so the close box asks the same question as "OK". When
// the user stays, close() is not called at all.
void frmNastaveni::closeBox() {
    if (mayLeave()) close();
}

// The argument is a settings section, User1 or User2. It is put into lblStr before the editor is
// opened, since that label carries the choice of profile over to it. Asking comes first, so a
// cancelled leave changes neither the label nor the window.
void frmNastaveni::cmdC_Click(std::string_view profile) {
    if (!mayLeave()) return;
    lblStr.setText(std::string(profile));
    leadTo(FormId::frmUNaS);
}

}  // namespace smetko
