#include "ui/frmMain.h"

#include "cleaning/run_record.h"
#include "settings/apply_profile.h"
#include "settings/encodings.h"
#include "settings/schema.h"
#include "ui/HTMLHelp.h"

namespace smetko {
namespace {

// Wider than the first design, so that the status bar shows the whole date of the last run and
// today's date beside it.
constexpr int kWidth = 4560;

ui::WindowStyle mainStyle() {
    ui::WindowStyle style;
    style.minimizeBox = true;
    return style;
}

}  // namespace

frmMain::frmMain(ui::Application& app)
    : Window(app, FormId::frmMain, "Smetko", kWidth, 2385, mainStyle()),
      Frame1(*this, {.name = "Frame1", .place = {0, 0, 2400, 1695}, .text = "Čištění"}),
      cmdNaS(*this, {.name = "cmdNaS",
                     .parent = &Frame1,
                     .place = {120, 240, 2160, 375},
                     .text = "&Nastavit a spustit",
                     .toolTip = "Nastavit a spustit čištění"}),
      cmdUs1(*this, {.name = "cmdUs1",
                     .parent = &Frame1,
                     .place = {120, 720, 2160, 375},
                     .toolTip = "Uživatelem nastavené čištění 1"}),
      cmdUs2(*this, {.name = "cmdUs2",
                     .parent = &Frame1,
                     .place = {120, 1200, 2160, 375},
                     .toolTip = "Uživatelem nastavené čištění 2"}),
      cmdSetup(*this, {.name = "cmdSetup",
                       .place = {2520, 120, 1920, 300},
                       .text = "Nastav&ení",
                       .toolTip = "Nastavení programu"}),
      cmdAbout(*this, {.name = "cmdAbout", .place = {2520, 480, 1920, 300}, .text = "&O programu"}),
      cmdHelp(*this, {.name = "cmdHelp", .place = {2520, 840, 1920, 300}, .text = "Ná&pověda"}),
      cmdExit(*this, {.name = "cmdExit", .place = {2520, 1200, 1920, 300}, .text = "&Konec"}),
      img1(*this, {.name = "img1",
                   .place = {240, 1800, 1185, 285},
                   .handCursor = true,
                   .accessibleName = "Webová stránka programu",
                   .picture = ui::Picture::WebLink}),
      img2(*this,
           {.name = "img2", .place = {3240, 1560, 480, 480}, .picture = ui::Picture::ProgramIcon}),
      // The date panel lies wholly inside the window, at its right edge; the last run's panel
      // takes the rest.
      StatusBar1(
          *this, {.name = "StatusBar1", .place = {0, 2130, kWidth, 255}},
          {{.width = kWidth - 1440,
            .minimumWidth = kWidth - 1440,
            .toolTip = "Datum posledního čištění"},
           {.width = 1440, .minimumWidth = 1440, .toolTip = "Dnešní datum", .showsDate = true}}) {
    focusOnOpen = &cmdNaS;
    remembersFocus = true;
    cmdNaS.onClick = [this] { leadTo(FormId::frmNaS); };
    cmdUs1.onClick = [this] { cmdUs_Click(schema::section::User1); };
    cmdUs2.onClick = [this] { cmdUs_Click(schema::section::User2); };
    cmdSetup.onClick = [this] { leadTo(FormId::frmNastaveni); };
    cmdAbout.onClick = [this] { leadTo(FormId::frmAbout); };
    cmdHelp.onClick = [this] { HTMLHelp::ShowHelp(*this); };
    cmdExit.onClick = [this] { close(); };
    img1.onClick = [this] { openWebLink(this->app()); };
}

void frmMain::Form_Load() {
    using namespace schema;
    SettingsStore& store = app().services().store;
    cmdUs1.setText(ui::profileCaption(store.readSetting(section::User1, key::Jmeno), 1));
    cmdUs1.setEnabled(encoding::readFlag(store.readSetting(section::User1, key::Zap)));
    cmdUs2.setText(ui::profileCaption(store.readSetting(section::User2, key::Jmeno), 2));
    cmdUs2.setEnabled(encoding::readFlag(store.readSetting(section::User2, key::Zap)));
    // The date of the last cleaning, and what the last run did at a glance (the whole of it in
    // the panel's tool tip): also after a start-up run, which says nothing itself. Without a
    // stored date, the record's own.
    std::string date = store.readSetting(section::Prog, key::Naposledy);
    std::string lastRun = "Poslední čištění: " + date;
    const ui::Services& services = app().services();
    if (const auto record =
            lastRecord(services.runLog.lines().value_or(std::vector<std::string>()))) {
        if (date.empty()) date = czechWhen(record->when, false);
        lastRun = "Poslední čištění: " + date + " · " + glanceOf(*record, services.wording);
        StatusBar1.setPanelToolTip(0, describe(*record, services.wording));
    }
    StatusBar1.setPanelText(0, lastRun);
    tellSetAside();
    tellUnreadableRules();
    // The administrator's settings that are not used (a file others could have written).
    if (const std::string trouble = services.store.policyTrouble();
        !trouble.empty() && app().firstTime("administrator's settings unused"))
        message(trouble, ui::MessageIcon::Warning);
}

void frmMain::tellUnreadableRules() {
    using namespace schema;
    SettingsStore& store = app().services().store;
    std::string profiles;
    for (const auto& [profile, number] : {std::pair{section::User1, 1}, {section::User2, 2}}) {
        if (!encoding::unreadableWholeNumber(store.readSetting(profile, key::TempHod)) &&
            !encoding::unreadableWholeNumber(store.readSetting(profile, key::KosDni)))
            continue;
        if (!profiles.empty()) profiles += " a ";
        profiles += "„" + ui::profileCaption(store.readSetting(profile, key::Jmeno), number) + "“";
    }
    if (profiles.empty() || !app().firstTime("unreadable age rules")) return;
    message("Pravidlo stáří čištění " + profiles +
                " nejde přečíst: dokud ho neopravíte, čištění ponechá vše, co pravidlo ponechat "
                "může. Otevřete čištění v Nastavení a uložte je znovu.",
            ui::MessageIcon::Warning);
}

void frmMain::tellSetAside() {
    using namespace schema;
    SettingsStore& store = app().services().store;
    // Set aside now, or by an earlier run (the silent logon run among them).
    const std::string aside =
        store.damaged() ? store.setDamagedAside() : store.readSetting(section::Prog, key::Odlozeno);
    if (aside.empty()) return;
    message("Soubor s nastavením byl poškozený, a tak byl odložen jako:\n" + aside +
                "\nSmetko pokračuje s tím, co z něj šlo přečíst. Zkontrolujte prosím nastavení "
                "obou čištění. V téže složce zůstává pět naposledy odložených souborů, starší "
                "Smetko maže.",
            ui::MessageIcon::Warning);
    store.writeSetting(section::Prog, key::Odlozeno, "");
}

void frmMain::cmdUs_Click(std::string_view profile) {
    // A working section that could not be filled would run what an earlier run left there.
    SettingsStore& store = app().services().store;
    if (!applyProfile(store, profile, ProfileForm::MainWindow)) {
        app().toolkit().messageBox(this, "Nastavení se nepodařilo uložit, čištění nebylo spuštěno.",
                                   "Smetko", ui::MessageIcon::Information);
        return;
    }
    app().nameNextRun(ui::profileCaption(store.readSetting(profile, schema::key::Jmeno),
                                         profile == schema::section::User1 ? 1 : 2));
    leadTo(FormId::frmGo);
}

}  // namespace smetko
