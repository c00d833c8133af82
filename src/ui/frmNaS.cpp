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

frmNaS::frmNaS(ui::Application& app)
    : Window(app, FormId::frmNaS, "Nastavení čištění", 4095, 2940, quickRunStyle()),
      cmdZpet(*this, {.name = "cmdZpet",
                      .place = {480, 2520, 975, 375},
                      .text = "Zpět",
                      .toolTip = "Zpět na hlavní okno s výběrem čištění"}),
      Frame1(*this, {.name = "Frame1", .place = {0, 0, 4095, 2415}, .text = "Nastavení"}),
      ch1(*this, ui::setupCheckBox(Frame1, "ch1", 240, "Vymazat obsah složky Temp")),
      ch2(*this, ui::setupCheckBox(Frame1, "ch2", 600, app.services().wording.recentDocumentsBox)),
      ch3(*this, ui::setupCheckBox(Frame1, "ch3", 960, app.services().wording.internetCacheBox)),
      ch4(*this, ui::setupCheckBox(Frame1, "ch4", 1320, "Vysypat koše na discích")),
      folder(*this, Frame1, 1680),
      cmdStart(*this, {.name = "cmdStart",
                       .place = {1560, 2520, 975, 375},
                       .text = "Start",
                       .toolTip = "Spustit čištění s nastavenými možnostmi",
                       .bold = true}),
      cmdHelp(*this, {.name = "cmdHelp", .place = {2640, 2520, 975, 375}, .text = "Nápověda"}) {
    focusOnOpen = &cmdZpet;
    setDialogButtons(&cmdStart, &cmdZpet);
    for (ui::CheckBox* box : {&ch1, &ch2, &ch3, &ch4}) box->setValue(ui::CheckState::Ticked);
    cmdZpet.onClick = [this] { leadTo(FormId::frmMain); };
    cmdStart.onClick = [this] { cmdStart_Click(); };
    cmdHelp.onClick = [this] { HTMLHelp::ShowHelp(*this); };
}

void frmNaS::cmdStart_Click() {
    if (!folder.confirmFolder(ui::FolderUse::RunNow)) return;
    using encoding::writeCheckState;
    const std::array values{writeCheckState(ch1.value()),
                            writeCheckState(ch2.value()),
                            writeCheckState(ch3.value()),
                            writeCheckState(ch4.value()),
                            folder.dirValue(),
                            folder.userFolderValue(),
                            encoding::writeFlag(false)};
    // "Exit" off: a quick run never ends the program, whatever the last profile run left there.
    // A run from a half-written working section would clean what an earlier run set up.
    if (!writeGroup(app().services().store, schema::section::Temp, schema::kQuickRunKeys, values)) {
        message("Nastavení se nepodařilo uložit, čištění nebylo spuštěno.",
                ui::MessageIcon::Warning);
        return;
    }
    leadTo(FormId::frmGo);
}

}  // namespace smetko
