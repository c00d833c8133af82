#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "settings/encodings.h"

// The window layer's controls. A window declares each control once, with everything the host
// needs to build it; the control then keeps its state, tells the window's host of every change
// and runs the window's handler when the host reports an event. No toolkit type appears here.
namespace smetko::ui {

class Window;
class Frame;

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;  // twips, relative to the parent frame
};

struct Color {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Color&) const = default;
};

// The pictures the program draws itself.
enum class Picture {
    None,
    ProgramIcon,   // 32 x 32, the window icon and the run window's i2
    BlinkIcon,     // 32 x 32, the run window's i1
    WebLink,       // 79 x 19, the web link
    SplashImage,   // 100 x 102
    AboutImage,    // 111 x 42
    AboutIcon,     // 34 x 34
    FolderButton,  // 15 x 15, the browse button of the folder choice
};

enum class ControlKind {
    Button,
    CheckBox,
    OptionButton,
    TextBox,
    NumberBox,
    Frame,
    Label,
    Line,
    Image,
    ProgressBar,
    StatusBar,
    Timer,
    CheckList,
};

// Everything a control is declared with. Fields a kind has no use for are ignored.
struct Declaration {
    std::string name;
    Frame* parent = nullptr;
    Rect place;
    // A button's, check box's or option's text may mark its access key with "&" before the
    // letter, as resource scripts do ("&Start"); the control's text is without the mark.
    std::string text;
    std::string toolTip;
    bool bold = false;           // "MS Sans Serif" 8.25 pt bold, Central European set
    std::optional<Color> color;  // text colour (labels) or line colour
    bool transparent = false;    // labels drawn over what lies beneath
    bool centred = false;        // label text alignment: centred,
    bool rightAligned = false;   // or against the right edge (else the left)
    bool enabled = true;
    bool visible = true;
    bool handCursor = false;     // the pointer of a clickable label or picture
    std::string accessibleName;  // what a screen reader says of a control without text
    Picture picture = Picture::None;
    std::size_t maxLength = 0;          // text boxes: characters the user can type, 0 = no limit
    int interval = 0;                   // timers, milliseconds
    double minimum = 0, maximum = 100;  // progress bars, number boxes
    int group = 0;                      // option buttons: one group per number within a window
    std::vector<std::string> columns;   // check lists: the columns' headings, the first checked
};

class Control {
  public:
    Control(Window& window, ControlKind kind, Declaration declaration);
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    ControlKind kind() const { return kind_; }
    const Declaration& declared() const { return declaration_; }
    const std::string& name() const { return declaration_.name; }
    Window& window() const { return window_; }

    // Off while the window says so or while the control is held (below).
    bool enabled() const { return enabled_ && held_.empty(); }
    bool visible() const { return visible_; }
    void setEnabled(bool enabled);
    // A control whose value is decided elsewhere (by an administrator): it stays off whatever the
    // window asks after this, and its tip says why.
    void hold(std::string why);
    bool held() const { return !held_.empty(); }
    void setVisible(bool visible);
    // Reached by Tab: buttons, boxes, options, fields, and a picture that is a link.
    bool focusable() const;
    // The tool tip shown now: the declared one until the program sets another, or why the control
    // is held.
    const std::string& toolTip() const { return held_.empty() ? toolTip_ : held_; }
    void setToolTip(std::string toolTip);
    // What a screen reader says of the control: its name (the declared one until the program
    // sets another; "" lets the toolkit name it by its text) and a description after it.
    const std::string& accessibleName() const { return accessibleName_; }
    void setAccessibleName(std::string name);
    // Why the control is held, while it is and the program set no other description.
    const std::string& accessibleDescription() const {
        return held_.empty() || !accessibleDescription_.empty() ? accessibleDescription_ : held_;
    }
    void setAccessibleDescription(std::string description);

    // The host's handle for the native widget, if any.
    void* native = nullptr;

  protected:
    void changed();
    // Where the declared text marked its access key (the text is kept without the mark).
    std::optional<std::size_t> markAt() const { return markAt_; }

  private:
    Window& window_;
    ControlKind kind_;
    Declaration declaration_;
    std::optional<std::size_t> markAt_;
    bool enabled_;
    bool visible_;
    std::string held_;
    std::string toolTip_;
    std::string accessibleName_;
    std::string accessibleDescription_;
};

// Characters, not bytes: the UTF-8 text cut after `limit` code points.
std::string cutToCharacters(std::string text, std::size_t limit);

// A control with a text the program can change: caption, label text, text box content.
class TextControl : public Control {
  public:
    TextControl(Window& window, ControlKind kind, Declaration declaration);
    const std::string& text() const { return text_; }
    void setText(std::string text);

    // Buttons, check boxes and options are pressed with Alt and a letter of their text (of the
    // name a screen reader says, for a picture button), unique in the window: the window gives
    // each its key (Window::assignAccessKeys).
    bool takesAccessKey() const;
    // The text the key is a letter of.
    const std::string& keyText() const;
    // The key's letter in keyText(), as a byte offset; nullopt: none.
    std::optional<std::size_t> accessKeyAt() const { return keyAt_; }
    // The key, a lower-case letter or a digit; 0 for none.
    char accessKey() const;
    // Where the declaration marked the key, while the text is still the declared one.
    std::optional<std::size_t> declaredKeyAt() const;
    void setAccessKeyAt(std::optional<std::size_t> at);

  private:
    std::string text_;
    std::optional<std::size_t> keyAt_;
};

// The access key a character of a text gives: a letter (lower-cased) or a digit; 0 for any other.
char accessKeyOf(char c);

// keyText() as a native control takes it: "&" doubled (a profile's name may hold one), and "&"
// before the access key's letter, if any.
std::string markedText(const TextControl& control);

class Button final : public TextControl {
  public:
    Button(Window& window, Declaration declaration)
        : TextControl(window, ControlKind::Button, std::move(declaration)) {}
    std::function<void()> onClick;
    void click();  // what a press of an enabled button does
};

// The state a check box shows is the one the settings store encodes (settings/encodings.h).
using CheckState = encoding::CheckState;

class CheckBox final : public TextControl {
  public:
    CheckBox(Window& window, Declaration declaration)
        : TextControl(window, ControlKind::CheckBox, std::move(declaration)) {}
    CheckState value() const { return value_; }
    // Runs onChange whenever the state really changes, whoever changes it.
    void setValue(CheckState value);
    void click();  // the user's click: toggles
    std::function<void()> onChange;

  private:
    CheckState value_ = CheckState::Cleared;
};

class OptionButton final : public TextControl {
  public:
    OptionButton(Window& window, Declaration declaration)
        : TextControl(window, ControlKind::OptionButton, std::move(declaration)) {}
    bool value() const { return value_; }
    // Selecting one clears the others of its group; onChange runs for each button whose state
    // changes, the selected one last.
    void setValue(bool selected);
    void click();  // the user's click: selects
    std::function<void()> onChange;
    std::function<void()> onClick;

  private:
    friend class Window;
    void clearQuietly();
    bool value_ = false;
};

class TextBox final : public TextControl {
  public:
    TextBox(Window& window, Declaration declaration)
        : TextControl(window, ControlKind::TextBox, std::move(declaration)) {}
    // A new text from the user (typing, pasting, a screen reader's text interface): cut to the
    // length limit (in characters), then as setText.
    void type(std::string text);
    // Runs onChange whenever the text really changes, whoever changes it.
    void setText(std::string text);
    std::function<void()> onChange;
};

// A whole number in a range, typed or set with the arrows beside it.
class NumberBox final : public Control {
  public:
    NumberBox(Window& window, Declaration declaration)
        : Control(window, ControlKind::NumberBox, std::move(declaration)),
          value_(static_cast<int>(declared().minimum)) {}
    int value() const { return value_; }
    int minimum() const { return static_cast<int>(declared().minimum); }
    int maximum() const { return static_cast<int>(declared().maximum); }
    // Kept within the range; runs onChange whenever the value really changes, whoever changes it.
    void setValue(int value);
    std::function<void()> onChange;

  private:
    int value_;
};

class Frame final : public TextControl {
  public:
    Frame(Window& window, Declaration declaration)
        : TextControl(window, ControlKind::Frame, std::move(declaration)) {}
};

class Label final : public TextControl {
  public:
    Label(Window& window, Declaration declaration)
        : TextControl(window, ControlKind::Label, std::move(declaration)) {}
    std::function<void()> onClick;
    void click();
};

// A straight line from (place.left, place.top) to (place.left + width, place.top + height).
class Line final : public Control {
  public:
    Line(Window& window, Declaration declaration)
        : Control(window, ControlKind::Line, std::move(declaration)) {}
};

class Image final : public Control {
  public:
    Image(Window& window, Declaration declaration)
        : Control(window, ControlKind::Image, std::move(declaration)) {}
    std::function<void()> onClick;
    void click();
};

class ProgressBar final : public Control {
  public:
    ProgressBar(Window& window, Declaration declaration);
    double value() const { return value_; }
    void setValue(double value);  // kept within the bar's range
    double minimum() const { return declared().minimum; }
    double maximum() const { return declared().maximum; }

  private:
    double value_;
};

struct StatusPanel {
    int width = 0;         // twips
    int minimumWidth = 0;  // twips
    std::string toolTip;
    bool showsDate = false;  // the host shows today's date and keeps it current by itself
    std::string text;
};

class StatusBar final : public Control {
  public:
    StatusBar(Window& window, Declaration declaration, std::vector<StatusPanel> panels);
    const std::vector<StatusPanel>& panels() const { return panels_; }
    void setPanelText(std::size_t index, std::string text);
    void setPanelToolTip(std::size_t index, std::string toolTip);

  private:
    std::vector<StatusPanel> panels_;
};

class Timer final : public Control {
  public:
    Timer(Window& window, Declaration declaration);
    bool running() const { return running_; }
    void setRunning(bool running);
    int interval() const { return declared().interval; }
    std::function<void()> onTimer;
    void tick();  // a tick of a running timer

  private:
    bool running_;
};

// One row of a check list: its cells, one per column, and its box in the first.
struct CheckRow {
    std::vector<std::string> cells;
    bool checked = false;
    bool operator==(const CheckRow&) const = default;
};

// A list of rows in columns, each with a box: reached by Tab, the rows by the arrows, a box
// ticked by Space or a click (a report list view with boxes, a tree of one level).
class CheckList final : public Control {
  public:
    CheckList(Window& window, Declaration declaration)
        : Control(window, ControlKind::CheckList, std::move(declaration)) {}
    const std::vector<CheckRow>& rows() const { return rows_; }
    void setRows(std::vector<CheckRow> rows);
    // A row's cells anew, its box as it is.
    void setCells(std::size_t row, std::vector<std::string> cells);
    // The user's tick or untick of a row's box; runs onChange with the row.
    void setChecked(std::size_t row, bool checked);
    std::function<void(std::size_t row)> onChange;

  private:
    std::vector<CheckRow> rows_;
};

}  // namespace smetko::ui
