#pragma once

#include <QFont>
#include <functional>
#include <string>

#include "ui/application.h"
#include "ui/window.h"

class QMessageBox;

namespace smetko {

// The Qt 6 host: a QWidget for every window, one native widget for each control.
class QtToolkit final : public ui::Toolkit {
  public:
    // today: the date text that the status bar's date panel shows and keeps current.
    explicit QtToolkit(std::function<std::string()> today);

    std::unique_ptr<ui::WindowHost> realise(ui::Window& window) override;
    void messageBox(ui::Window* owner, const std::string& text, const std::string& title,
                    ui::MessageIcon icon) override;
    void quit() override;

    // Screen pixels for twips at the screen's logical resolution: a place in the layout, scaled
    // by the font's layout scale (see ui::layoutScale), or a picture's size, which is not.
    static int pixels(int twips);
    static int picturePixels(int twips);
    static double layoutScale();
    static QFont windowFont();

  private:
    std::function<std::string()> today_;
};

}  // namespace smetko
