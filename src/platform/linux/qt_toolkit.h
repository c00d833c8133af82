#pragma once

#include <QFont>
#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "window/application.h"
#include "window/window.h"

class QMessageBox;
class QWidget;

namespace smetko {

// The Qt 6 host: a QWidget for every window, one native widget for each control.
class QtToolkit final : public ui::Toolkit {
  public:
    // today: the date text that the status bar's date panel shows and keeps current.
    explicit QtToolkit(std::function<std::string()> today);

    std::unique_ptr<ui::WindowHost> realise(ui::Window& window) override;
    void messageBox(ui::Window* owner, const std::string& text, const std::string& title,
                    ui::MessageIcon icon) override;
    ui::Answer question(ui::Window* owner, const std::string& text,
                        const std::string& title) override;
    void quit() override;
    void post(std::function<void()> task) override;

    // Screen pixels for twips at the screen's logical resolution: a place in the layout, scaled
    // by the font's layout scale (see ui::layoutScale), or a picture's size, which is not.
    static int pixels(int twips);
    static int picturePixels(int twips);
    static double layoutScale();
    static QFont windowFont();

    // Qt's own texts (its dialogs' buttons and labels) in Czech, from Qt's translations where
    // the system has them. Call once the application object exists.
    static void speakCzech();

  private:
    // A box's parent: the owner's window while it is shown.
    static QWidget* parentFor(ui::Window* owner);

    std::function<std::string()> today_;
    std::unique_ptr<QObject> runner_;  // receives what post() hands the window thread
};

}  // namespace smetko
