/*
 * Hands the help file and the web page to the desktop to open, and falls back to a message box
 * when that fails. Both paths work through a callback given to Desktop, so the message appears
 * only if the desktop reports a failure.
 */
#include "ui/HTMLHelp.h"

#include "build_settings.h"
#include "platform/path_text.h"

namespace smetko {

std::string HTMLHelp::GetHelpPath(ui::Services& services) {
    return services.process.programFolder() + services.desktop.helpFileSuffix();
}

void HTMLHelp::ShowHelp(ui::Window& window) {
    ui::Application& app = window.app();
    // The callback holds its own copy of the path and refers to the application, not to the
    // window, so it does not need the window to be still open.
    const std::string path = GetHelpPath(app.services());
    // Told as a person reads it: "/usr/bin/../share/…" is "/usr/share/…".
    app.services().desktop.openHelp(path, [&app, path = path_text::plain(path)](
                                              Desktop::HelpFailure failure) {
        const std::string text =
            failure == Desktop::HelpFailure::Missing
                ? "Nápovědu se nepodařilo otevřít: soubor nápovědy chybí.\nHledán byl soubor:\n" +
                      path
                : "Nápovědu se nepodařilo otevřít: v systému není program, který by ji "
                  "zobrazil. Najdete ji v souboru:\n" +
                      path;
        app.toolkit().messageBox(nullptr, text, "Smetko", ui::MessageIcon::Warning);
    });
}

std::string webAddress() {
    return kWebAddress;
}

std::string webAddressText() {
    std::string text = kWebAddress;
    if (const std::size_t scheme = text.find("://"); scheme != std::string::npos)
        text.erase(0, scheme + 3);
    while (!text.empty() && text.back() == '/') text.pop_back();
    return text;
}

void openWebLink(ui::Application& app) {
    app.services().desktop.openWebAddress(webAddress(), [&app] {
        app.toolkit().messageBox(nullptr,
                                 "Webovou stránku se nepodařilo otevřít: v systému není program, "
                                 "který by ji zobrazil. Její adresa je:\n" +
                                     webAddress(),
                                 "Smetko", ui::MessageIcon::Warning);
    });
}

}  // namespace smetko
