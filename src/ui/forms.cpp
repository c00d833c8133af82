/*
 * Maps each form name to a newly built window, which the caller then owns. Application::open takes
 * nullptr as "no such window", returns false and lists nothing.
 */
#include "cleaning/frmGo.h"
#include "ui/form_factory.h"
#include "ui/frmMain.h"
#include "ui/frmSplash.h"

namespace smetko {

std::unique_ptr<ui::Window> makeForm(FormId form, ui::Application& app) {
    switch (form) {
        case FormId::frmSplash:
            return std::make_unique<frmSplash>(app);
        case FormId::frmMain:
            return std::make_unique<frmMain>(app);
        case FormId::frmAbout:
            return std::make_unique<frmAbout>(app);
        case FormId::frmGo:
            // One class serves two names: frmGo builds it in interactive mode and frmGoStart in
            // start-up mode.
            return std::make_unique<frmGo>(app, frmGo::Mode::Interactive);
        case FormId::frmGoStart:
            return std::make_unique<frmGo>(app, frmGo::Mode::Startup);
        case FormId::frmNaS:
        case FormId::frmUNaS:
        case FormId::frmNastaveni:
            return nullptr;  // the setup windows are not built yet
    }
    return nullptr;
}

}  // namespace smetko
