/*
 * Owns the program's windows from building to destruction. A window lives in open_ until close()
 * moves it to closed_, and settle() destroys it there once the outermost deliver() has returned.
 */
#include "ui/application.h"

#include <algorithm>

namespace smetko::ui {

Application::Application(Services& services, Toolkit& toolkit, FormFactory factory)
    : services_(services), toolkit_(toolkit), factory_(std::move(factory)) {}

Application::~Application() {
    for (auto& window : closed_) window->host_.reset();
    for (auto& window : open_) window->host_.reset();
}

bool Application::open(FormId form) {
    std::unique_ptr<Window> window = factory_(form, *this);
    if (!window) return false;
    Window& shown = *window;
    // Listed before its load step runs, so that Form_Load can already find or close it; the
    // reference stays good because the vector holds only pointers.
    open_.push_back(std::move(window));
    shown.host_ = toolkit_.realise(shown);
    shown.Form_Load();
    if (shown.host_) shown.host_->show();
    return true;
}

void Application::close(Window& window) {
    const auto it = std::find_if(open_.begin(), open_.end(),
                                 [&](const auto& candidate) { return candidate.get() == &window; });
    if (it == open_.end()) return;
    if (window.host_) window.host_->hide();
    // The window may be running one of its own handlers: it is freed once the event is done.
    closed_.push_back(std::move(*it));
    open_.erase(it);
}

void Application::deliver(const std::function<void()>& handler) {
    ++depth_;
    handler();
    --depth_;
    // A handler that sets off another event nests: the inner call ends at depth 1 and frees
    // nothing, the outer one reaches 0 and settles.
    if (depth_ == 0) settle();
}

void Application::settle() {
    for (auto& window : closed_) window->host_.reset();
    closed_.clear();
    if (open_.empty() && !quitRequested_) {
        quitRequested_ = true;
        toolkit_.quit();
    }
}

void Application::bringToFront() {
    if (!open_.empty() && open_.back()->host_) open_.back()->host_->bringToFront();
}

Window* Application::find(FormId form) const {
    for (const auto& window : open_) {
        if (window->id() == form) return window.get();
    }
    return nullptr;
}

}  // namespace smetko::ui
