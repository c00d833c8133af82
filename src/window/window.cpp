/*
 * Carries out the behaviour windows share: the order of their controls, where the focus starts,
 * which access keys the buttons get, and message boxes and moves to another window. One list of
 * controls drives both the Tab order and the sharing of keys, so moving a control in it affects
 * both. Calls towards the native window go through the host and are skipped while there is none;
 * opening, closing and remembered focus belong to the Application.
 */
#include "window/window.h"

#include <algorithm>

#include <optional>
#include <utility>

#include "window/application.h"

namespace smetko::ui {

Window::Window(Application& app, FormId id, std::string caption, int width, int height,
               WindowStyle style)
    : app_(app),
      id_(id),
      caption_(std::move(caption)),
      width_(width),
      height_(height),
      style_(style) {}

Window::~Window() = default;

void Window::placeAfter(Control& control, const Control& before) {
    // Removed first, so that the control stands in the list once; the search must follow, since
    // erasing shifts the positions. If `before` is not in the list, the control goes to the end.
    std::erase(controls_, &control);
    const auto at = std::find(controls_.begin(), controls_.end(), &before);
    controls_.insert(at == controls_.end() ? at : at + 1, &control);
}

std::vector<Control*> Window::tabOrder() const {
    std::vector<Control*> order;
    for (Control* control : controls_) {
        if (control->focusable()) order.push_back(control);
    }
    return order;
}

Control* Window::initialFocus() const {
    // The focus is remembered by name because a window is built anew each time it is shown. A
    // remembered control that is now off or hidden is passed over.
    if (remembersFocus) {
        if (const std::string* name = app_.focusRemembered(id_)) {
            for (Control* control : tabOrder()) {
                if (control->name() == *name && control->enabled() && control->visible())
                    return control;
            }
        }
    }
    if (focusOnOpen != nullptr && focusOnOpen->enabled()) return focusOnOpen;
    for (Control* control : tabOrder()) {
        if (control->enabled() && control->visible()) return control;
    }
    return nullptr;
}

void Window::setCaption(std::string caption) {
    if (caption_ == caption) return;
    caption_ = std::move(caption);
    if (host_) host_->captionChanged();
}

namespace {

// The first letter or digit of the text that no other control has, a word's first one first.
std::optional<std::size_t> freeKeyIn(const std::string& text, const std::string& taken) {
    // Word starts are tried before other letters: in "Save as" with "s" taken, the "a" at 5 wins
    // over the one at 1.
    for (const bool wordStartsOnly : {true, false}) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const bool wordStart = i == 0 || text[i - 1] == ' ';
            const char key = accessKeyOf(text[i]);
            if ((wordStart || !wordStartsOnly) && key != 0 && taken.find(key) == std::string::npos)
                return i;
        }
    }
    return std::nullopt;
}

}  // namespace

void Window::assignAccessKeys() {
    std::vector<TextControl*> keyed;
    for (Control* control : controls_) {
        auto* text = dynamic_cast<TextControl*>(control);
        if (text != nullptr && text->takesAccessKey()) keyed.push_back(text);
    }
    std::string taken;
    std::vector<std::optional<std::size_t>> chosen(keyed.size());
    // Marked keys are reserved before free ones are picked, whatever the order of the controls.
    // With "Start" followed by "&Stop", "Stop" gets "s" and "Start" falls to "t". Of two controls
    // marked with the same key, the later one is treated as unmarked.
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        const auto at = keyed[i]->declaredKeyAt();
        if (!at) continue;
        const char key = accessKeyOf(keyed[i]->keyText()[*at]);
        if (taken.find(key) != std::string::npos) continue;
        chosen[i] = at;
        taken += key;
    }
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        if (chosen[i]) continue;
        chosen[i] = freeKeyIn(keyed[i]->keyText(), taken);
        if (chosen[i]) taken += accessKeyOf(keyed[i]->keyText()[*chosen[i]]);
    }
    // A control left without a free letter gets nullopt, which also clears the key it had.
    for (std::size_t i = 0; i < keyed.size(); ++i) keyed[i]->setAccessKeyAt(chosen[i]);
}

void Window::activationChanged(bool active) {
    // Changes during a modal call are not even recorded, so coming back from one does not run
    // Form_Activate().
    if (modalDepth_ > 0) return;
    if (!active) {
        leftFront_ = true;
    } else if (std::exchange(leftFront_, false)) {
        Form_Activate();
    }
}

void Window::message(const std::string& text, MessageIcon icon) {
    modal([&] { app_.toolkit().messageBox(this, text, "Smetko", icon); });
}

Answer Window::ask(const std::string& text) {
    return modal([&] { return app_.toolkit().question(this, text, "Smetko"); });
}

void Window::pressDefault() {
    // Visibility is checked here because click() tests only whether the button is enabled.
    if (defaultButton_ != nullptr && defaultButton_->visible()) defaultButton_->click();
}

void Window::pressCancel() {
    if (cancelButton_ != nullptr && cancelButton_->visible()) cancelButton_->click();
}

void Window::close() {
    app_.close(*this);
}

void Window::leadTo(FormId next) {
    // The focus must be read before the next window opens and this one closes.
    if (remembersFocus && host_) {
        if (const Control* focused = host_->focusedControl())
            app_.rememberFocus(id_, focused->name());
    }
    // If there is no such window, this one stays open.
    if (app_.open(next)) close();
}

void Window::repaintNow() {
    if (host_) host_->repaintNow();
}

void Window::controlChanged(Control& control) {
    if (host_) host_->controlChanged(control);
}

}  // namespace smetko::ui
