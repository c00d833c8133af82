#pragma once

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

    // Screen pixels for twips at the screen's logical resolution.
    static int pixels(int twips);

  private:
    std::function<std::string()> today_;
};

}  // namespace smetko
