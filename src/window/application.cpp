#include "window/application.h"

#include <algorithm>

namespace smetko::ui {

Application::Application(Services& services, Toolkit& toolkit, FormFactory factory)
    : services_(services), toolkit_(toolkit), factory_(std::move(factory)) {
    poster_->app_ = this;
}

Application::~Application() {
    {
        const std::lock_guard lock(poster_->mutex_);
        poster_->app_ = nullptr;
    }
    for (auto& window : closed_) window->host_.reset();
    for (auto& window : open_) window->host_.reset();
    // The newest first: a window opened over another may still reach it as it goes.
    while (!open_.empty()) open_.pop_back();
}

bool Application::open(FormId form) {
    return openWith(form, nullptr);
}

bool Application::openOver(FormId form, Window& owner) {
    return openWith(form, &owner);
}

bool Application::openWith(FormId form, Window* owner) {
    std::unique_ptr<Window> window = factory_(form, *this);
    if (!window) return false;
    Window& shown = *window;
    shown.owner_ = owner;
    if (owner != nullptr && owner->host_) owner->host_->setEnabled(false);
    open_.push_back(std::move(window));
    shown.host_ = toolkit_.realise(shown);
    shown.Form_Load();
    shown.assignAccessKeys();
    if (shown.host_) shown.host_->show();
    return true;
}

void Application::close(Window& window) {
    // What it owns closes first.
    std::vector<Window*> owned;
    for (const auto& other : open_) {
        if (other->owner_ == &window) owned.push_back(other.get());
    }
    for (Window* other : owned) close(*other);
    const auto it = std::find_if(open_.begin(), open_.end(),
                                 [&](const auto& candidate) { return candidate.get() == &window; });
    if (it == open_.end()) return;
    if (window.host_) window.host_->hide();
    // What owns it takes input again, in front.
    if (Window* owner = window.owner_; owner != nullptr && owner->host_) {
        owner->host_->setEnabled(true);
        owner->host_->bringToFront();
    }
    // The window may be running one of its own handlers: it is freed once the event is done.
    closed_.push_back(std::move(*it));
    open_.erase(it);
}

void Application::deliver(const std::function<void()>& handler) {
    ++depth_;
    handler();
    --depth_;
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

void Poster::post(std::function<void()> task) {
    const std::lock_guard lock(mutex_);
    if (app_ == nullptr) return;
    // The task runs on the windows' thread, where the application is checked for again: it
    // may be gone by then.
    std::weak_ptr<Poster> self = app_->poster();
    app_->toolkit().post([self, task = std::move(task)] {
        const auto poster = self.lock();
        if (!poster) return;
        Application* app = nullptr;
        {
            const std::lock_guard lock(poster->mutex_);
            app = poster->app_;
        }
        if (app != nullptr) app->deliver(task);
    });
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
