#include "ui/frmUNaS.h"

#include <array>

#include "settings/encodings.h"
#include "settings/schema.h"
#include "settings/write_group.h"
#include "ui/HTMLHelp.h"
#include "ui/frmNastaveni.h"

namespace smetko {
namespace {

ui::Declaration button(const char* name, int left, std::string text, std::string toolTip = {},
                       bool bold = false) {
    return {.name = name,
            .place = {left, 3930, 975, 375},
            .text = std::move(text),
            .toolTip = std::move(toolTip),
            .bold = bold};
}

}  // namespace

frmUNaS::frmUNaS(ui::Application& app)
    : Window(app, FormId::frmUNaS, "Nastavení čištění", 4095, 4410),
      Frame1(*this, {.name = "Frame1", .place = {0, 0, 4095, 3135}, .text = "Nastavení"}),
      Label1(
          *this,
          {.name = "Label1", .parent = &Frame1, .place = {120, 285, 735, 255}, .text = "Jméno:"}),
      txtJmeno(*this, {.name = "txtJmeno",
                       .parent = &Frame1,
                       .place = {840, 240, 3135, 285},
                       .toolTip = "Jméno tohoto čištění (max. 15 znaků)",
                       .accessibleName = "Jméno",
                       .maxLength = schema::kProfileNameMaxLength}),
      ch1(*this, ui::setupCheckBox(Frame1, "ch1", 600, "Vymazat obsah složky Temp")),
      ch2(*this, ui::setupCheckBox(Frame1, "ch2", 960, app.services().wording.recentDocumentsBox)),
      ch3(*this, ui::setupCheckBox(Frame1, "ch3", 1320, app.services().wording.internetCacheBox)),
      ch4(*this, ui::setupCheckBox(Frame1, "ch4", 1680, "Vysypat koše na discích")),
      folder(*this, Frame1, 2040),
      ch6(*this, ui::setupCheckBox(Frame1, "ch6", 2760, "Po skončení zavřít")),
      Frame2(*this, {.name = "Frame2", .place = {0, 3180, 4095, 615}, .text = "Stav"}),
      z1(*this, {.name = "z1",
                 .parent = &Frame2,
                 .place = {480, 270, 1455, 255},
                 .text = "Zapnuto",
                 .group = 1}),
      z0(*this, {.name = "z0",
                 .parent = &Frame2,
                 .place = {2160, 270, 1455, 255},
                 .text = "Vypnuto",
                 .group = 1}),
      cmdStorno(*this, button("cmdStorno", 480, "Zpět", "Zpět na nastavení programu beze změn")),
      cmdSave(*this, button("cmdSave", 1560, "Uložit", "Uložit toto čištění", true)),
      cmdHelp(*this, button("cmdHelp", 2640, "Nápověda")) {
    for (ui::CheckBox* box : {&ch1, &ch2, &ch3, &ch4}) box->setValue(ui::CheckState::Ticked);
    setDialogButtons(&cmdSave, &cmdStorno);
    cmdStorno.onClick = [this] { leadTo(FormId::frmNastaveni); };
    cmdSave.onClick = [this] { cmdSave_Click(); };
    cmdHelp.onClick = [this] { HTMLHelp::ShowHelp(*this); };
}

void frmUNaS::Form_Load() {
    using namespace schema;
    if (const auto* settings = dynamic_cast<frmNastaveni*>(app().find(FormId::frmNastaveni)))
        section_ = settings->lblStr.text();
    SettingsStore& store = app().services().store;
    const auto read = [&](std::string_view key) { return store.readSetting(section_, key); };
    // A longer stored name is shown cut to the limit, so that what is saved is what is shown.
    txtJmeno.setText(ui::cutToCharacters(read(key::Jmeno), kProfileNameMaxLength));
    folder.txtDir.setText(read(key::UserF));
    const std::array boxes{&ch1, &ch2, &ch3, &ch4, &folder.ch5, &ch6};
    const std::array keys{key::Temp, key::Dok, key::Int, key::Kos, key::Dir, key::Exit};
    for (std::size_t i = 0; i < boxes.size(); ++i)
        boxes[i]->setValue(encoding::readCheckState(read(keys[i])));
    // A profile never saved is offered switched on.
    const std::string on = read(key::Zap);
    (on.empty() || encoding::readFlag(on) ? z1 : z0).setValue(true);
    setCaption(caption() + (section_ == section::User1 ? " (1)" : " (2)"));
}

void frmUNaS::cmdSave_Click() {
    if (!folder.confirmFolder(ui::FolderUse::Stored)) return;
    using encoding::writeCheckState;
    const std::array values{writeCheckState(ch1.value()),   writeCheckState(ch2.value()),
                            writeCheckState(ch3.value()),   writeCheckState(ch4.value()),
                            writeCheckState(ch6.value()),   folder.dirValue(),
                            folder.userFolderValue(),       txtJmeno.text(),
                            encoding::writeFlag(z1.value())};
    if (!writeGroup(app().services().store, section_, schema::kProfileSaveKeys, values)) {
        message(
            "Čištění se nepodařilo uložit. Zkontrolujte, zda lze zapisovat do nastavení, "
            "a zkuste to znovu.",
            ui::MessageIcon::Warning);
        return;
    }
    leadTo(FormId::frmNastaveni);
}

}  // namespace smetko
