#pragma once

#include <functional>
#include <string>

#include "window/application.h"
#include "window/window.h"

struct IAccPropServices;

namespace smetko {

// The Win32 host: BUTTON, STATIC, EDIT, msctls_progress32 and msctls_statusbar32 windows for the
// controls, SetTimer for the timers, MessageBoxW for the message box. Twips are scaled by the
// screen's real DPI and by the layout scale of the font, "MS Sans Serif" 8.25 pt with the
// Central European character set, or what the system puts in its place.
class Win32Toolkit final : public ui::Toolkit {
  public:
    // today: the date text that the status bar's date panel shows and keeps current.
    explicit Win32Toolkit(std::function<std::string()> today);
    ~Win32Toolkit() override;

    std::unique_ptr<ui::WindowHost> realise(ui::Window& window) override;
    void messageBox(ui::Window* owner, const std::string& text, const std::string& title,
                    ui::MessageIcon icon) override;
    ui::Answer question(ui::Window* owner, const std::string& text,
                        const std::string& title) override;
    void quit() override;
    void post(std::function<void()> task) override;

    // Runs the message loop until quit() (keyboard navigation between controls included).
    static int run();
    static int pixels(int twips);         // a place in the layout
    static int picturePixels(int twips);  // a picture's size, which the font does not change
    static double layoutScale();          // see ui::layoutScale

    // The native window of an open window, for tests.
    static void* nativeWindow(const ui::Window& window);

    // The class of every window of the program, by which a second start finds the first.
    static constexpr const wchar_t* kWindowClass = L"SmetkoWindow";
    // A window of the program (HWND) to the front, restored if it was minimised.
    static void bringToFront(void* window);

    // The system's annotations of accessible objects (IAccPropServices), made once on the windows'
    // thread; nullptr where the system has none.
    static ::IAccPropServices* accessibility();

  private:
    std::function<std::string()> today_;
};

}  // namespace smetko
