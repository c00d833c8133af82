#pragma once

#include <functional>
#include <string>

namespace smetko {

// Opening the help and the maker's web page with what the desktop provides.
class Desktop {
  public:
    virtual ~Desktop() = default;

    // What follows the program's folder in the help path: "\help.chm>Main" on Windows (the file
    // and its window type), "/help/index.html" on Linux.
    virtual std::string helpFileSuffix() const = 0;

    // Opens the help on its first page; the help lives on its own. When no program could show
    // it, `failed` runs: at once, or later from the event loop when that is only known then.
    virtual void openHelp(const std::string& helpPath, std::function<void()> failed) = 0;

    // Opens the address with the system's handler for it, without waiting and without a
    // command interpreter in between. Nothing is reported.
    virtual void openWebAddress(const std::string& address) = 0;
};

}  // namespace smetko
