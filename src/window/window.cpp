#include "window/window.h"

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

std::vector<Control*> Window::tabOrder() const {
    std::vector<Control*> order;
    for (Control* control : controls_) {
        if (control->focusable()) order.push_back(control);
    }
    return order;
}

Control* Window::initialFocus() const {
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

void Window::message(const std::string& text, MessageIcon icon) {
    app_.toolkit().messageBox(this, text, "Smetko", icon);
}

Answer Window::ask(const std::string& text) {
    return app_.toolkit().question(this, text, "Smetko");
}

void Window::pressDefault() {
    if (defaultButton_ != nullptr && defaultButton_->visible()) defaultButton_->click();
}

void Window::pressCancel() {
    if (cancelButton_ != nullptr && cancelButton_->visible()) cancelButton_->click();
}

void Window::close() {
    app_.close(*this);
}

void Window::leadTo(FormId next) {
    if (app_.open(next)) close();
}

void Window::repaintNow() {
    if (host_) host_->repaintNow();
}

void Window::controlChanged(Control& control) {
    if (host_) host_->controlChanged(control);
}

}  // namespace smetko::ui
