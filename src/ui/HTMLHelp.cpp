#include "ui/HTMLHelp.h"

#include "ui/build_settings.h"

namespace smetko {

std::string HTMLHelp::GetHelpPath(ui::Services& services) {
    return services.process.programFolder() + services.desktop.helpFileSuffix();
}

void HTMLHelp::ShowHelp(ui::Services& services) {
    services.desktop.openHelp(GetHelpPath(services));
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

void openWebLink(ui::Services& services) {
    services.desktop.openWebAddress(webAddress());
}

}  // namespace smetko
