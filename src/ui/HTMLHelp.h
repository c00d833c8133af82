#pragma once

#include <string>

#include "window/application.h"

namespace smetko {

// The help, as every "Nápověda" button opens it.
namespace HTMLHelp {

// The program's folder followed by the help file, joined as they stand: a folder that is a
// drive's root gives two separators in a row.
std::string GetHelpPath(ui::Services& services);
// Opens the help over the window; when no program can show it, a message gives its path.
void ShowHelp(ui::Window& window);

}  // namespace HTMLHelp

// The maker's web page, opened by the web link of the main and About windows.
std::string webAddress();
// The address as the About window shows it: without the scheme and the final "/".
std::string webAddressText();
// Opens the maker's web page; when no program can show it, a message gives its address.
void openWebLink(ui::Application& app);

}  // namespace smetko
