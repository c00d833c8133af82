#pragma once

#include <string>

namespace smetko {

// The program's windows, by the names they carry throughout.
enum class FormId {
    frmSplash,
    frmMain,
    frmNaS,
    frmUNaS,
    frmNastaveni,
    frmGo,
    frmGoStart,
    frmAbout,
    frmMezipamet,
};

// The window's name, as the program and its tests call it.
constexpr const char* formName(FormId form) {
    constexpr const char* names[] = {"frmSplash",  "frmMain",      "frmNaS",
                                     "frmUNaS",    "frmNastaveni", "frmGo",
                                     "frmGoStart", "frmAbout",     "frmMezipamet"};
    return names[static_cast<int>(form)];
}

// Opens a window, not modal: it is built, loads itself and shows, and the call returns.
class FormOpener {
  public:
    virtual ~FormOpener() = default;
    virtual void show(FormId form) = 0;
    // The name the record of runs gives the run the next run window carries out.
    virtual void nameNextRun(const std::string& /*name*/) {}
};

}  // namespace smetko
