#include "ui/frmUNaS.h"

#include <array>

#include "cleaning/run_report.h"
#include "settings/encodings.h"
#include "settings/schema.h"
#include "settings/write_group.h"
#include "ui/HTMLHelp.h"
#include "ui/frmNastaveni.h"
#include "ui/held_settings.h"

namespace smetko {
namespace {

// Wider and taller than the first design: what each step would free stands at its right, the
// age rules under the steps they belong to, and what the ticked steps free together under all.
constexpr int kWidth = 5535;
constexpr int kButtonTop = 5010;

ui::Declaration button(const char* name, int left, std::string text, std::string toolTip = {},
                       bool bold = false) {
    return {.name = name,
            .place = {left, kButtonTop, 975, 375},
            .text = std::move(text),
            .toolTip = std::move(toolTip),
            .bold = bold};
}

// A row of an age rule, under its step: "Ponechat položky … za posledních [n] hodin".
ui::Declaration ageText(ui::Frame& frame, const char* name, int top, std::string text) {
    return {.name = name,
            .parent = &frame,
            .place = {480, top + 45, 2985, 225},
            .text = std::move(text)};
}
ui::Declaration ageNumber(ui::Frame& frame, const char* name, int top, int most,
                          std::string accessibleName) {
    return {.name = name,
            .parent = &frame,
            .place = {3480, top, 780, 285},
            .accessibleName = std::move(accessibleName),
            .minimum = 0,
            .maximum = static_cast<double>(most)};
}
ui::Declaration ageUnit(ui::Frame& frame, const char* name, int top, std::string text) {
    return {.name = name,
            .parent = &frame,
            .place = {4320, top + 45, 1095, 225},
            .text = std::move(text)};
}

}  // namespace

frmUNaS::frmUNaS(ui::Application& app)
    : Window(app, FormId::frmUNaS, "Nastavení čištění", kWidth, 5430),
      Frame1(*this, {.name = "Frame1", .place = {0, 0, kWidth, 4215}, .text = "Nastavení"}),
      Label1(
          *this,
          {.name = "Label1", .parent = &Frame1, .place = {120, 285, 735, 255}, .text = "Jméno:"}),
      txtJmeno(*this, {.name = "txtJmeno",
                       .parent = &Frame1,
                       .place = {840, 240, 3135, 285},
                       .toolTip = "Jméno tohoto čištění (max. 15 znaků)",
                       .accessibleName = "Jméno",
                       .maxLength = schema::kProfileNameMaxLength}),
      ch1(*this, ui::setupCheckBox(Frame1, "ch1", 600, "Vymazat obsah složky &Temp")),
      Label2(*this, ageText(Frame1, "Label2", 960, "Ponechat položky změněné za posledních")),
      txtTempHod(*this, ageNumber(Frame1, "txtTempHod", 960, schema::kMostKeptHours,
                                  "Ponechat ve složce Temp položky změněné za posledních hodin")),
      Label3(*this, ageUnit(Frame1, "Label3", 960, "hodin")),
      ch2(*this, ui::setupCheckBox(Frame1, "ch2", 1320, app.services().wording.recentDocumentsBox)),
      ch3(*this, ui::setupCheckBox(Frame1, "ch3", 1680, app.services().wording.internetCacheBox)),
      ch4(*this, ui::setupCheckBox(Frame1, "ch4", 2040, "Vysypat &koše na discích")),
      Label4(*this, ageText(Frame1, "Label4", 2400, "Ponechat položky smazané za posledních")),
      txtKosDni(*this, ageNumber(Frame1, "txtKosDni", 2400, schema::kMostKeptDays,
                                 "Ponechat v koši položky smazané za posledních dní")),
      Label5(*this, ageUnit(Frame1, "Label5", 2400, "dní")),
      folder(*this, Frame1, 2760),
      ch6(*this, ui::setupCheckBox(Frame1, "ch6", 3480, "Po &skončení zavřít")),
      sizes(*this, Frame1, {&ch1, &ch2, &ch3, &ch4, &folder.ch5}, folder, 3840),
      Frame2(*this, {.name = "Frame2", .place = {0, 4260, kWidth, 615}, .text = "Stav"}),
      z1(*this, {.name = "z1",
                 .parent = &Frame2,
                 .place = {1200, 270, 1455, 255},
                 .text = "Z&apnuto",
                 .group = 1}),
      z0(*this, {.name = "z0",
                 .parent = &Frame2,
                 .place = {2880, 270, 1455, 255},
                 .text = "V&ypnuto",
                 .group = 1}),
      cmdStorno(*this, button("cmdStorno", 1200, "&Zpět", "Zpět na nastavení programu beze změn")),
      cmdSave(*this, button("cmdSave", 2280, "&Uložit", "Uložit toto čištění", true)),
      cmdHelp(*this, button("cmdHelp", 3360, "Ná&pověda")) {
    for (ui::CheckBox* box : {&ch1, &ch2, &ch3, &ch4}) box->setValue(ui::CheckState::Ticked);
    // An age rule counts only while its step is ticked.
    const auto follow = [](ui::CheckBox& step, std::initializer_list<ui::Control*> rule) {
        step.onChange = [&step, rule = std::vector<ui::Control*>(rule), before = step.onChange] {
            if (before) before();
            for (ui::Control* control : rule)
                control->setEnabled(step.value() == ui::CheckState::Ticked);
        };
    };
    follow(ch1, {&Label2, &txtTempHod, &Label3});
    follow(ch4, {&Label4, &txtKosDni, &Label5});
    // The words around a number agree with it: "za poslední 1 den", "za posledních 5 dní".
    const auto agree = [](ui::NumberBox& box, ui::Label& before, std::string lead, ui::Label& after,
                          TimeUnit unit) {
        box.onChange = [&box, &before, &after, lead = std::move(lead), unit] {
            before.setText(lead + " " + czechLastBefore(box.value()));
            after.setText(czechUnitAfter(box.value(), unit));
        };
    };
    agree(txtTempHod, Label2, "Ponechat položky změněné", Label3, TimeUnit::Hours);
    agree(txtKosDni, Label4, "Ponechat položky smazané", Label5, TimeUnit::Days);
    sizes.followAgeRules(txtTempHod, txtKosDni);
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
    txtTempHod.setValue(encoding::readWholeNumber(read(key::TempHod), kMostKeptHours));
    txtKosDni.setValue(encoding::readWholeNumber(read(key::KosDni), kMostKeptDays));
    sizes.caches = CacheChoices::read(read(key::IntPonechat), read(key::IntMazat));
    // A profile never saved is offered switched on.
    const std::string on = read(key::Zap);
    (on.empty() || encoding::readFlag(on) ? z1 : z0).setValue(true);
    setCaption(caption() + (section_ == section::User1 ? " (1)" : " (2)"));
    // What an administrator set is shown as set, and a save leaves it as it is.
    const std::pair<std::string_view, std::vector<ui::Control*>> held[] = {
        {key::Jmeno, {&txtJmeno}},
        {key::Temp, {&ch1}},
        {key::TempHod, {&txtTempHod}},
        {key::Dok, {&ch2}},
        {key::Int, {&ch3}},
        {key::Kos, {&ch4}},
        {key::KosDni, {&txtKosDni}},
        {key::Dir, {&folder.ch5}},
        {key::UserF, {&folder.txtDir, &folder.cmdDir}},
        {key::Exit, {&ch6}},
        {key::Zap, {&z1, &z0}},
    };
    for (const auto& [key, controls] : held) ui::holdIfMandated(store, section_, key, controls);
    if (store.mandated(section_, key::IntPonechat) || store.mandated(section_, key::IntMazat))
        sizes.cachesHeld = ui::kSetByAdministrator;
    sizes.start();
}

void frmUNaS::cmdSave_Click() {
    if (!folder.confirmFolder(ui::FolderUse::Stored)) return;
    using encoding::writeCheckState;
    const std::array values{writeCheckState(ch1.value()),
                            writeCheckState(ch2.value()),
                            writeCheckState(ch3.value()),
                            writeCheckState(ch4.value()),
                            writeCheckState(ch6.value()),
                            folder.dirValue(),
                            folder.userFolderValue(),
                            txtJmeno.text(),
                            encoding::writeFlag(z1.value()),
                            encoding::writeWholeNumber(txtKosDni.value()),
                            encoding::writeWholeNumber(txtTempHod.value()),
                            sizes.caches.keepText(),
                            sizes.caches.removeText()};
    if (!writeGroup(app().services().store, section_, schema::kProfileSaveKeys, values)) {
        message(
            "Čištění se nepodařilo uložit. Zkontrolujte, zda lze zapisovat do nastavení, "
            "a zkuste to znovu.",
            ui::MessageIcon::Warning);
        return;
    }
    sizes.stop();
    leadTo(FormId::frmNastaveni);
}

}  // namespace smetko
