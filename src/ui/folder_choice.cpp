/*
 * Runs the selected-folder row of a setup window, from choosing the folder to the values saved for
 * it. Ticking ch5 enables the text box and the browse button, and browsing fills the text box.
 * Before a save, confirmFolder asks the file system whether the folder may be emptied and turns a
 * refusal into a message. The controls themselves hold the state, so each answer reflects what the
 * window shows at that moment.
 */
#include "ui/folder_choice.h"

#include "platform/path_text.h"
#include "settings/encodings.h"
#include "window/application.h"
#include "window/window.h"

namespace smetko::ui {
namespace {

constexpr int kFolderRowOffset = 360;

// The text completes a sentence that confirmFolder begins and follows its colon. A new
// FolderRefusal value needs a case here, or the user gets a refusal with no reason.
std::string refusalReason(FolderRefusal refusal, const std::string& text) {
    const std::string quoted = "„" + text + "“";
    switch (refusal) {
        case FolderRefusal::Empty:
        case FolderRefusal::Relative:
            return quoted + " není celá cesta ke složce.";
        case FolderRefusal::Missing:
            return "Složka " + quoted + " neexistuje.";
        case FolderRefusal::NotAFolder:
            return quoted + " není složka.";
        case FolderRefusal::Root:
            return quoted + " je kořenová složka disku.";
        case FolderRefusal::Home:
            return quoted + " je vaše domovská složka nebo ji obsahuje.";
        case FolderRefusal::UsersHome:
            return quoted + " je domovská složka některého uživatele systému, nebo ji obsahuje.";
        case FolderRefusal::Disks:
            return quoted + " je složka připojených disků, nebo disk jiného uživatele.";
        case FolderRefusal::NoHome:
            return "není známa vaše domovská složka, a tak ji nelze ochránit.";
        case FolderRefusal::System:
            return quoted + " je složka systému nebo zařízení.";
        case FolderRefusal::Settings:
            return quoted + " obsahuje nastavení programu Smetko.";
        case FolderRefusal::Protected:
            return quoted + " je složka operačního systému nebo programů, nebo ji obsahuje.";
        case FolderRefusal::Swappable:
            return quoted +
                   " leží ve složce, do které smí zapisovat i jiný uživatel, a ten by ji "
                   "mohl podstrčit jinou.";
        case FolderRefusal::TooLong:
            return "cesta ke složce je delší, než systém dovolí.";
        case FolderRefusal::Unreachable:
            return quoted + " vede mimo všechny disky systému.";
        case FolderRefusal::None:
            break;
    }
    return {};
}

}  // namespace

Declaration setupCheckBox(Frame& frame, const char* name, int top, std::string text) {
    return {.name = name,
            .parent = &frame,
            .place = {120, top, kSetupCheckBoxWidth, 255},
            .text = std::move(text)};
}

FolderChoice::FolderChoice(Window& window, Frame& frame, int checkTop)
    : ch5(window, setupCheckBox(frame, "ch5", checkTop, "Vymazat obsah &vybrané složky")),
      txtDir(window, {.name = "txtDir",
                      .parent = &frame,
                      .place = {480, checkTop + kFolderRowOffset, 3015, 285},
                      .enabled = false,
                      .accessibleName = "Vybraná složka"}),
      cmdDir(window, {.name = "cmdDir",
                      .parent = &frame,
                      .place = {3600, checkTop + kFolderRowOffset, 375, 285},
                      .enabled = false,
                      .accessibleName = "Vybrat složku",
                      .picture = Picture::FolderButton}),
      window_(window) {
    // Both handlers capture this, so the object must stay at one address for as long as its
    // controls can raise events.
    ch5.onChange = [this] { applyEnableRule(); };
    cmdDir.onClick = [this] { cmdDir_Click(); };
}

void FolderChoice::applyEnableRule() {
    // Any state other than ticked disables both controls; the folder text is left alone, so
    // ticking again brings the earlier choice back into use.
    const bool ticked = ch5.value() == CheckState::Ticked;
    txtDir.setEnabled(ticked);
    cmdDir.setEnabled(ticked);
}

void FolderChoice::cmdDir_Click() {
    // A dialog that gives no path is turned into an empty string, which the check below takes as
    // cancelled.
    const std::string chosen = window_.modal([this] {
        return window_.app()
            .services()
            .shell.browseForFolder(window_.handle(), "Vyberte složku a stiskněte OK")
            .value_or("");
    });
    if (chosen.empty()) return;  // cancelled: the earlier choice stays
    // A drive's root such as "C:\" already ends with a separator and stays as it is, while
    // "C:\Data" becomes "C:\Data\". The separator is derived from the chosen path itself.
    txtDir.setText(path_text::endsWithSeparator(chosen) ? chosen
                                                        : chosen + path_text::separatorOf(chosen));
}

std::string FolderChoice::dirValue() const {
    // A ticked box without a folder is saved as switched off, so a later run is not told to empty
    // a folder that has no name.
    if (txtDir.text().empty()) return encoding::writeFlag(false);
    return encoding::writeCheckState(ch5.value());
}

std::string FolderChoice::userFolderValue() const {
    // Given whatever the state of ch5, so a folder survives being saved with the step switched
    // off.
    return txtDir.text();
}

FolderRefusal FolderChoice::check(FileSystem& fileSystem) const {
    // Matches dirValue: in both cases the step is saved as not active, so the folder is not
    // examined and cannot block a save.
    if (ch5.value() != CheckState::Ticked || txtDir.text().empty()) return FolderRefusal::None;
    return fileSystem.checkFolderToEmpty(txtDir.text(), FolderOrigin::User).refusal;
}

bool FolderChoice::confirmFolder(FolderUse use) {
    // Without a file-system object no step deletes anything, so there is nothing to refuse.
    const auto fileSystem = window_.app().services().createFileSystem();
    if (!fileSystem) return true;
    const FolderRefusal refusal = check(*fileSystem);
    if (refusal == FolderRefusal::None) return true;
    // Only a missing folder is let through, and only for a stored profile. With RunNow the same
    // folder falls to the refusal below, as does every other reason under either use.
    if (refusal == FolderRefusal::Missing && use == FolderUse::Stored) {
        window_.message("Složka „" + txtDir.text() +
                            "“ teď neexistuje. Čištění se uloží a složka se vyčistí, až bude "
                            "zase k dispozici.",
                        MessageIcon::Warning);
        return true;
    }
    window_.message("Vybranou složku nelze vyčistit: " + refusalReason(refusal, txtDir.text()) +
                        "\nZadejte jinou složku, nebo zrušte volbu „Vymazat obsah vybrané složky“.",
                    MessageIcon::Warning);
    return false;
}

}  // namespace smetko::ui
