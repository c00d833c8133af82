#pragma once

#include <functional>
#include <string>

namespace smetko {

// Opening the help and the maker's web page with what the desktop provides.
class Desktop {
  public:
    virtual ~Desktop() = default;

    // What follows the program's folder in the help file's path: "\help.chm" on Windows,
    // "/help/index.html" on Linux.
    virtual std::string helpFileSuffix() const = 0;

    // Why the help did not open: its file is not there, or no program could show it.
    enum class HelpFailure { Missing, NoViewer };

    // Opens the help file on its first page; the help lives on its own. When it could not be
    // shown, `failed` runs: at once, or later from the event loop when that is only known then.
    virtual void openHelp(const std::string& helpPath, std::function<void(HelpFailure)> failed) = 0;

    // Opens the address with the system's handler for it, without waiting and without a
    // command interpreter in between. When no program could show it, `failed` runs: at once, or
    // later from the event loop when that is only known then. An address that is no web
    // address starts nothing and is not reported.
    virtual void openWebAddress(const std::string& address, std::function<void()> failed) = 0;
};

}  // namespace smetko
