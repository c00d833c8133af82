#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/shell.h"
#include "window/controls.h"
#include "window/forms.h"

namespace smetko::ui {

class Application;

enum class Border { FixedSingle, FixedDialog };

struct WindowStyle {
    Border border = Border::FixedSingle;
    bool titleBar = true;      // false: no caption, no buttons (the splash window)
    bool controlBox = true;    // system menu and close box
    bool minimizeBox = false;  // a maximise box is never offered
    bool inTaskbar = true;
    Picture icon = Picture::ProgramIcon;
};

// What realises one window in a toolkit: native widgets for its controls, kept in step with them.
class WindowHost {
  public:
    virtual ~WindowHost() = default;
    virtual void controlChanged(Control& control) = 0;
    virtual void show() = 0;  // centred on the screen, not modal
    virtual void hide() = 0;
    // Paints what changed at once, without handling any input (the run repaints between steps).
    virtual void repaintNow() = 0;
    virtual WindowHandle handle() const = 0;
    virtual void captionChanged() = 0;
    // Shows the window again in front of the others, restored if it was minimised.
    virtual void bringToFront() = 0;
    // The control that has the keyboard focus in the window (also while another window is
    // active), or nullptr.
    virtual Control* focusedControl() const = 0;
    // Whether the window takes input: not while a window it owns is open over it.
    virtual void setEnabled(bool enabled) { (void)enabled; }
};

enum class MessageIcon { Information, Warning };

// The buttons of a question box, in the system's order, and the one the user pressed (the
// close box and Escape answer Cancel).
enum class Answer { Yes, No, Cancel };

class Toolkit {
  public:
    virtual ~Toolkit() = default;
    // Builds the native window and its controls, hidden.
    virtual std::unique_ptr<WindowHost> realise(Window& window) = 0;
    // A modal message box with an OK button; returns when the user has closed it.
    virtual void messageBox(Window* owner, const std::string& text, const std::string& title,
                            MessageIcon icon) = 0;
    // A modal question with the buttons "Ano", "Ne" and "Storno"; returns the user's answer.
    virtual Answer question(Window* owner, const std::string& text, const std::string& title) = 0;
    // Ends the event loop once the event being handled is done.
    virtual void quit() = 0;
    // From any thread: runs the task on the windows' thread soon after, as an event of its own.
    virtual void post(std::function<void()> task) = 0;
};

// A window of the program: owns its controls (declared as members, in focus order) and handles
// their events. Built when shown, loaded, and destroyed when closed.
class Window {
  public:
    Window(Application& app, FormId id, std::string caption, int width, int height,
           WindowStyle style = {});
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    FormId id() const { return id_; }
    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption);
    int width() const { return width_; }  // inside size, twips
    int height() const { return height_; }
    const WindowStyle& style() const { return style_; }
    const std::vector<Control*>& controls() const { return controls_; }
    // Focusable controls in declaration order.
    std::vector<Control*> tabOrder() const;
    // Puts a control declared later just after another one, in tab order as in the list of
    // controls (a part of the window declared apart, placed where it is seen).
    void placeAfter(Control& control, const Control& before);
    // The control that has the focus when the window opens: the one that had it when the window
    // last led elsewhere, where it remembers that; else the one it names; else the first enabled
    // one in tab order.
    Control* initialFocus() const;

    // Gives every button, check box and option an access key of its own: the one its declaration
    // marks, else the first free letter or digit of its text (a word's first letter first). Runs
    // once the window is loaded, and again whenever such a text changes.
    void assignAccessKeys();

    virtual void Form_Load() {}
    // The window came back to the front after another window or program had it.
    virtual void Form_Activate() {}
    // What the host reports of the window's activation, as it happens (not as an event that
    // settles the program). Leaving the front for a box or dialog of the window's own (see modal)
    // does not count as leaving it.
    void activationChanged(bool active);
    // Runs a modal box or dialog of the window's own.
    template <typename Call>
    auto modal(Call&& call) {
        struct Scope {
            int& depth;
            explicit Scope(int& d) : depth(d) { ++depth; }
            ~Scope() { --depth; }
        } scope(modalDepth_);
        return call();
    }
    // A modal message box over this window, with an OK button.
    void message(const std::string& text, MessageIcon icon = MessageIcon::Information);
    // A modal question over this window: "Ano", "Ne" or "Storno".
    Answer ask(const std::string& text);

    // The keys of a dialog: Enter on anything but a button presses the default button (a window
    // that starts a run has none), Escape presses the cancel button; a window may have neither.
    Button* defaultButton() const { return defaultButton_; }
    Button* cancelButton() const { return cancelButton_; }
    void pressDefault();
    void pressCancel();

    // The title bar's close box: closes the window.
    virtual void closeBox() { close(); }
    void close();
    // Shows the next window and, when it could be shown, closes this one, in that order.
    void leadTo(FormId next);

    Application& app() const { return app_; }
    // The window this one was opened over (see Application::openOver), which waits for it;
    // nullptr for a window of its own.
    Window* owner() const { return owner_; }
    WindowHost* host() const { return host_.get(); }
    WindowHandle handle() const { return host_ ? host_->handle() : 0; }
    void repaintNow();

  protected:
    Control* focusOnOpen = nullptr;
    // The window gives the focus back, when it opens again, to the control that had it when it
    // last led to another window: a person coming back finds the place they left.
    bool remembersFocus = false;
    void setDialogButtons(Button* defaultButton, Button* cancelButton) {
        defaultButton_ = defaultButton;
        cancelButton_ = cancelButton;
    }

  private:
    friend class Control;
    friend class Application;
    void add(Control* control) { controls_.push_back(control); }
    void controlChanged(Control& control);

    Application& app_;
    FormId id_;
    std::string caption_;
    int width_, height_;
    WindowStyle style_;
    std::vector<Control*> controls_;
    Button* defaultButton_ = nullptr;
    Button* cancelButton_ = nullptr;
    int modalDepth_ = 0;
    bool leftFront_ = false;
    Window* owner_ = nullptr;
    std::unique_ptr<WindowHost> host_;
};

}  // namespace smetko::ui
