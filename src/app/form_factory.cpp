/*
 * Turns a form identifier into a newly built window; both main programs hand this function to
 * ui::Application.
 */
#include "app/form_factory.h"

#include "cleaning/frmGo.h"
#include "ui/frmMain.h"
#include "ui/frmMezipamet.h"
#include "ui/frmNaS.h"
#include "ui/frmNastaveni.h"
#include "ui/frmSplash.h"
#include "ui/frmUNaS.h"

namespace smetko {

// The caller owns the window, and a repeated call builds another. frmGo and frmGoStart share one
// class and differ only in the mode passed.
std::unique_ptr<ui::Window> makeForm(FormId form, ui::Application& app) {
    switch (form) {
        case FormId::frmSplash:
            return std::make_unique<frmSplash>(app);
        case FormId::frmMain:
            return std::make_unique<frmMain>(app);
        case FormId::frmNaS:
            return std::make_unique<frmNaS>(app);
        case FormId::frmUNaS:
            return std::make_unique<frmUNaS>(app);
        case FormId::frmNastaveni:
            return std::make_unique<frmNastaveni>(app);
        case FormId::frmAbout:
            return std::make_unique<frmAbout>(app);
        case FormId::frmGo:
            return std::make_unique<frmGo>(app, frmGo::Mode::Interactive);
        case FormId::frmGoStart:
            return std::make_unique<frmGo>(app, frmGo::Mode::Startup);
        case FormId::frmMezipamet:
            return std::make_unique<frmMezipamet>(app);
    }
    // Reached only by a value without a case; with no default above, compilers can warn when a new
    // FormId is left out.
    return nullptr;
}

}  // namespace smetko
