#include "ui/folder_choice.h"

#include "platform/path_text.h"
#include "settings/encodings.h"
#include "ui/application.h"
#include "ui/window.h"

namespace smetko::ui {
namespace {

constexpr int kFolderRowOffset = 360;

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
        case FolderRefusal::NoHome:
            return "není známa vaše domovská složka, a tak ji nelze ochránit.";
        case FolderRefusal::System:
            return quoted + " je složka systému nebo zařízení.";
        case FolderRefusal::Settings:
            return quoted + " obsahuje nastavení programu Smetko.";
        case FolderRefusal::None:
            break;
    }
    return {};
}

}  // namespace

Declaration setupCheckBox(Frame& frame, const char* name, int top, std::string text) {
    return {.name = name,
            .parent = &frame,
            .place = {120, top, frame.declared().place.width - 240, 255},
            .text = std::move(text)};
}

FolderChoice::FolderChoice(Window& window, Frame& frame, int checkTop)
    : ch5(window, setupCheckBox(frame, "ch5", checkTop, "Vymazat obsah vybrané složky")),
      txtDir(window, {.name = "txtDir",
                      .parent = &frame,
                      .place = {480, checkTop + kFolderRowOffset, 3015, 285},
                      .enabled = false}),
      cmdDir(window, {.name = "cmdDir",
                      .parent = &frame,
                      .place = {3600, checkTop + kFolderRowOffset, 375, 285},
                      .enabled = false,
                      .accessibleName = "Vybrat složku",
                      .picture = Picture::FolderButton}),
      window_(window) {
    ch5.onChange = [this] { applyEnableRule(); };
    cmdDir.onClick = [this] { cmdDir_Click(); };
}

void FolderChoice::applyEnableRule() {
    const bool ticked = ch5.value() == CheckState::Ticked;
    txtDir.setEnabled(ticked);
    cmdDir.setEnabled(ticked);
}

void FolderChoice::cmdDir_Click() {
    const std::string chosen =
        window_.app()
            .services()
            .shell.browseForFolder(window_.handle(), "Vyberte složku a stiskněte OK")
            .value_or("");
    if (chosen.empty()) {
        txtDir.setText("");
        ch5.setValue(CheckState::Cleared);
        return;
    }
    txtDir.setText(path_text::endsWithSeparator(chosen) ? chosen
                                                        : chosen + path_text::separatorOf(chosen));
}

std::string FolderChoice::dirValue() const {
    if (txtDir.text().empty()) return encoding::writeFlag(false);
    return encoding::writeCheckState(ch5.value());
}

std::string FolderChoice::userFolderValue() const {
    return txtDir.text();
}

std::optional<std::string> FolderChoice::refusal(FileSystem& fileSystem) const {
    if (ch5.value() != CheckState::Ticked || txtDir.text().empty()) return std::nullopt;
    const FolderCheck check = fileSystem.checkFolderToEmpty(txtDir.text());
    if (check) return std::nullopt;
    return "Vybranou složku nelze vyčistit: " + refusalReason(check.refusal, txtDir.text()) +
           "\nZadejte jinou složku, nebo zrušte volbu „Vymazat obsah vybrané složky“.";
}

bool FolderChoice::confirmFolder() {
    // Without a file-system object no step deletes anything, so there is nothing to refuse.
    const auto fileSystem = window_.app().services().createFileSystem();
    if (!fileSystem) return true;
    const auto told = refusal(*fileSystem);
    if (told) window_.message(*told, MessageIcon::Warning);
    return !told;
}

}  // namespace smetko::ui
