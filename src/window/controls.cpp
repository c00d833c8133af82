/*
 * Keeps the state of a window's controls and passes word of changes on. A setter typically drops a
 * value equal to the current one, stores the new one and calls changed(), which reaches the host
 * through Window::controlChanged; a control with an onChange handler runs it after that, so the
 * handler finds both state and host up to date. User events enter through click(), type(),
 * setChecked() and tick(), which apply the user's limits before the state changes. Button texts
 * also carry access keys, which the window shares out and the text controls here store as byte
 * offsets.
 */
#include "window/controls.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "window/window.h"

namespace smetko::ui {
// Bytes of the form 10xxxxxx continue a UTF-8 character, so just the other bytes are counted and
// the cut falls before a whole character. With limit 2, "čaj" (bytes C4 8D 61 6A) is cut at byte 3
// and leaves "ča". A limit of 0 empties the text here; "no limit" is the caller's affair.
std::string cutToCharacters(std::string text, std::size_t limit) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == limit) {
            text.resize(i);
            break;
        }
    }
    return text;
}

namespace {

// A declared text without its access key's mark, and where the mark stood ("&&" is one "&").
std::pair<std::string, std::optional<std::size_t>> withoutMark(const std::string& text) {
    std::string plain;
    std::optional<std::size_t> at;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The first mark counts; later ones are dropped from the text without being recorded.
        // "Save && &Quit" gives "Save & Quit" with the mark at 7. A lone "&" at the very end has
        // no letter to mark and stays as text.
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&' && !at) at = plain.size();
        }
        plain += text[i];
    }
    return {plain, at};
}

}  // namespace

Control::Control(Window& window, ControlKind kind, Declaration declaration)
    : window_(window),
      kind_(kind),
      declaration_(std::move(declaration)),
      enabled_(declaration_.enabled),
      visible_(declaration_.visible),
      toolTip_(declaration_.toolTip),
      accessibleName_(declaration_.accessibleName) {
    // The mark must be stripped here, before the derived constructors run: TextControl takes its
    // first text from the declaration.
    std::tie(declaration_.text, markAt_) = withoutMark(declaration_.text);
    window.add(this);
}

void Control::changed() {
    window_.controlChanged(*this);
}

void Control::setEnabled(bool enabled) {
    // This compares the window's own wish, not enabled(). On a held control the wish is still
    // recorded, and it takes effect if the hold is lifted.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    changed();
}

// An empty reason lifts the hold, and the control falls back to what setEnabled() last asked for.
void Control::hold(std::string why) {
    if (held_ == why) return;
    held_ = std::move(why);
    changed();
}

void Control::setVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    changed();
}

void Control::setToolTip(std::string toolTip) {
    if (toolTip_ == toolTip) return;
    toolTip_ = std::move(toolTip);
    changed();
}

void Control::setAccessibleName(std::string name) {
    if (accessibleName_ == name) return;
    accessibleName_ = std::move(name);
    changed();
}

void Control::setAccessibleDescription(std::string description) {
    if (accessibleDescription_ == description) return;
    accessibleDescription_ = std::move(description);
    changed();
}

// Decided by kind and declaration alone: a disabled or hidden control still counts, so whoever
// moves the focus must check both.
bool Control::focusable() const {
    switch (kind_) {
        case ControlKind::Button:
        case ControlKind::CheckBox:
        case ControlKind::OptionButton:
        case ControlKind::TextBox:
        case ControlKind::NumberBox:
        case ControlKind::CheckList:
            return true;
        case ControlKind::Image:
            return declaration_.handCursor;  // a picture that is a link
        default:
            return false;
    }
}

// Works on single bytes, so a letter outside ASCII, such as "č", gives 0 and cannot be a key.
// Folding the case makes "S" and "s" the same key.
char accessKeyOf(char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ? c : 0;
}

// The text comes from the stored declaration because the parameter has already been moved from.
TextControl::TextControl(Window& window, ControlKind kind, Declaration declaration)
    : Control(window, kind, std::move(declaration)), text_(declared().text) {}

void TextControl::setText(std::string text) {
    if (text_ == text) return;
    text_ = std::move(text);
    // A new text needs a key of its own letters.
    if (takesAccessKey()) window().assignAccessKeys();
    // Comes after the keys are shared out, so that the host reads the new text together with a key
    // that fits it.
    changed();
}

bool TextControl::takesAccessKey() const {
    return kind() == ControlKind::Button || kind() == ControlKind::CheckBox ||
           kind() == ControlKind::OptionButton;
}

// A picture button uses its declared accessible name, not the current one, so setAccessibleName()
// does not shift the letter that the key's offset points to.
const std::string& TextControl::keyText() const {
    return text_.empty() && declared().picture != Picture::None ? declared().accessibleName : text_;
}

// The bounds check matters while setText() is at work: the text may already be shorter than the
// old offset.
char TextControl::accessKey() const {
    return keyAt_ && *keyAt_ < keyText().size() ? accessKeyOf(keyText()[*keyAt_]) : 0;
}

// A mark is void once the text differs from the declared one, or when it stands before a character
// that can't be a key.
std::optional<std::size_t> TextControl::declaredKeyAt() const {
    const auto at = markAt();
    if (!at || keyText() != declared().text || *at >= keyText().size() ||
        accessKeyOf(keyText()[*at]) == 0)
        return std::nullopt;
    return at;
}

void TextControl::setAccessKeyAt(std::optional<std::size_t> at) {
    if (keyAt_ == at) return;
    keyAt_ = at;
    changed();
}

std::string markedText(const TextControl& control) {
    const std::string& text = control.keyText();
    const bool marked = control.accessKey() != 0;
    std::string shown;
    // "A & B" with its key at offset 4 becomes "A && &B".
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (marked && i == control.accessKeyAt()) shown += '&';
        if (text[i] == '&') shown += '&';
        shown += text[i];
    }
    return shown;
}

void Button::click() {
    if (enabled() && onClick) onClick();
}

void CheckBox::setValue(CheckState value) {
    if (value_ == value) return;
    value_ = value;
    changed();
    if (onChange) onChange();
}

// Replaces the rows without comparing them and without running onChange, which is kept for single
// ticks.
void CheckList::setRows(std::vector<CheckRow> rows) {
    rows_ = std::move(rows);
    changed();
}

void CheckList::setCells(std::size_t row, std::vector<std::string> cells) {
    if (row >= rows_.size() || rows_[row].cells == cells) return;
    rows_[row].cells = std::move(cells);
    changed();
}

void CheckList::setChecked(std::size_t row, bool checked) {
    // A list that is off refuses ticks from the program too; setRows() still works then.
    if (row >= rows_.size() || rows_[row].checked == checked || !enabled()) return;
    rows_[row].checked = checked;
    changed();
    if (onChange) onChange(row);
}

void CheckBox::click() {
    if (enabled())
        setValue(value_ == CheckState::Ticked ? CheckState::Cleared : CheckState::Ticked);
}

// Tells the host but leaves onChange to the caller, which decides when it runs.
void OptionButton::clearQuietly() {
    value_ = false;
    changed();
}

void OptionButton::setValue(bool selected) {
    if (value_ == selected) return;
    if (selected) {
        // The others are cleared before this one is set, so while their onChange runs no option of
        // the group may be selected. Setting false skips this and can leave the group with none
        // selected.
        for (Control* other : window().controls()) {
            auto* option = dynamic_cast<OptionButton*>(other);
            if (option != nullptr && option != this && option->value_ &&
                option->declared().group == declared().group) {
                option->clearQuietly();
                if (option->onChange) option->onChange();
            }
        }
    }
    value_ = selected;
    changed();
    if (onChange) onChange();
}

void OptionButton::click() {
    if (!enabled()) return;
    setValue(true);
    // Runs even when the option was already selected, a case in which onChange stays silent.
    if (onClick) onClick();
}

void TextBox::type(std::string text) {
    // The length limit binds the user's input alone; setText() from the program is not cut.
    if (declared().maxLength > 0) text = cutToCharacters(std::move(text), declared().maxLength);
    setText(std::move(text));
}

void TextBox::setText(std::string text) {
    // The base setText() doesn't say whether anything changed, so the comparison is made here as
    // well. It is not virtual: a call through a TextControl reference would skip onChange.
    if (text == this->text()) return;
    TextControl::setText(std::move(text));
    if (onChange) onChange();
}

void NumberBox::setValue(int value) {
    // Clamping comes before the comparison: at 10 in a range of 1 to 10, setting 99 changes
    // nothing and runs no handler. The declared minimum must not exceed the maximum.
    value = std::clamp(value, minimum(), maximum());
    if (value_ == value) return;
    value_ = value;
    changed();
    if (onChange) onChange();
}

void Label::click() {
    if (enabled() && onClick) onClick();
}

void Image::click() {
    if (enabled() && onClick) onClick();
}

ProgressBar::ProgressBar(Window& window, Declaration declaration)
    : Control(window, ControlKind::ProgressBar, std::move(declaration)),
      value_(declared().minimum) {}

void ProgressBar::setValue(double value) {
    value = std::clamp(value, minimum(), maximum());
    if (value_ == value) return;
    value_ = value;
    changed();
}

StatusBar::StatusBar(Window& window, Declaration declaration, std::vector<StatusPanel> panels)
    : Control(window, ControlKind::StatusBar, std::move(declaration)), panels_(std::move(panels)) {}

void StatusBar::setPanelText(std::size_t index, std::string text) {
    // The host fills a date panel itself, so a text for it is ignored, as is an index past the
    // end.
    if (index >= panels_.size() || panels_[index].showsDate || panels_[index].text == text) return;
    panels_[index].text = std::move(text);
    changed();
}

void StatusBar::setPanelToolTip(std::size_t index, std::string toolTip) {
    if (index >= panels_.size() || panels_[index].toolTip == toolTip) return;
    panels_[index].toolTip = std::move(toolTip);
    changed();
}

// The declared enabled flag also decides whether the timer starts out running. After that the two
// are separate: setEnabled() and hold() don't stop the ticks.
Timer::Timer(Window& window, Declaration declaration)
    : Control(window, ControlKind::Timer, std::move(declaration)), running_(declared().enabled) {}

void Timer::setRunning(bool running) {
    if (running_ == running) return;
    running_ = running;
    changed();
}

void Timer::tick() {
    // A tick that arrives after the timer was stopped is dropped.
    if (running_ && onTimer) onTimer();
}

}  // namespace smetko::ui
