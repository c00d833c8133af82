#include "ui/frmNaS.h"

#include <array>

#include "settings/encodings.h"
#include "settings/schema.h"
#include "settings/write_group.h"
#include "ui/HTMLHelp.h"

namespace smetko {
namespace {

ui::WindowStyle quickRunStyle() {
    ui::WindowStyle style;
    style.minimizeBox = true;
    return style;
}

}  // namespace

// Wider and taller than the first design: what each step would free stands at its right, and
// what the ticked steps would free together under them.
constexpr int kWidth = 5535;
constexpr int kButtonTop = 2880;

frmNaS::frmNaS(ui::Application& app)
    : Window(app, FormId::frmNaS, "Nastavení čištění", kWidth, 3300, quickRunStyle()),
      cmdZpet(*this, {.name = "cmdZpet",
                      .place = {1200, kButtonTop, 975, 375},
                      .text = "&Zpět",
                      .toolTip = "Zpět na hlavní okno s výběrem čištění"}),
      Frame1(*this, {.name = "Frame1", .place = {0, 0, kWidth, 2775}, .text = "Nastavení"}),
      ch1(*this, ui::setupCheckBox(Frame1, "ch1", 240, "Vymazat obsah složky &Temp")),
      ch2(*this, ui::setupCheckBox(Frame1, "ch2", 600, app.services().wording.recentDocumentsBox)),
      ch3(*this, ui::setupCheckBox(Frame1, "ch3", 960, app.services().wording.internetCacheBox)),
      ch4(*this, ui::setupCheckBox(Frame1, "ch4", 1320, "Vysypat &koše na discích")),
      folder(*this, Frame1, 1680),
      sizes(*this, Frame1, {&ch1, &ch2, &ch3, &ch4, &folder.ch5}, folder, 2400),
      cmdStart(*this, {.name = "cmdStart",
                       .place = {2280, kButtonTop, 975, 375},
                       .text = "&Start",
                       .toolTip = "Spustit čištění s nastavenými možnostmi",
                       .bold = true}),
      cmdHelp(*this,
              {.name = "cmdHelp", .place = {3360, kButtonTop, 975, 375}, .text = "Ná&pověda"}) {
    focusOnOpen = &cmdZpet;
    // Enter starts nothing from a box or a field: "Start" deletes, and goes only when pressed.
    setDialogButtons(nullptr, &cmdZpet);
    for (ui::CheckBox* box : {&ch1, &ch2, &ch3, &ch4}) box->setValue(ui::CheckState::Ticked);
    cmdZpet.onClick = [this] { leadTo(FormId::frmMain); };
    cmdStart.onClick = [this] { cmdStart_Click(); };
    cmdHelp.onClick = [this] { HTMLHelp::ShowHelp(*this); };
}

void frmNaS::Form_Load() {
    sizes.start();
}

void frmNaS::cmdStart_Click() {
    if (!folder.confirmFolder(ui::FolderUse::RunNow)) return;
    sizes.stop();  // the run has the disk to itself
    using encoding::writeCheckState;
    const std::array values{writeCheckState(ch1.value()),
                            writeCheckState(ch2.value()),
                            writeCheckState(ch3.value()),
                            writeCheckState(ch4.value()),
                            folder.dirValue(),
                            folder.userFolderValue(),
                            encoding::writeFlag(false),
                            encoding::writeWholeNumber(0),
                            encoding::writeWholeNumber(0),
                            sizes.caches.keepText(),
                            sizes.caches.removeText()};
    // "Exit" off: a quick run never ends the program, whatever the last profile run left there;
    // no age rule either: a quick run keeps nothing for its age.
    // A run from a half-written working section would clean what an earlier run set up.
    if (!writeGroup(app().services().store, schema::section::Temp, schema::kQuickRunKeys, values)) {
        message("Nastavení se nepodařilo uložit, čištění nebylo spuštěno.",
                ui::MessageIcon::Warning);
        return;
    }
    leadTo(FormId::frmGo);
}

}  // namespace smetko
