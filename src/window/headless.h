#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "window/window.h"

namespace smetko::ui {

// The host without widgets: it keeps what a window shows, and tests drive the window model
// through it (clicks, ticks and changes go through Application::deliver as a toolkit's would).
class HeadlessHost final : public WindowHost {
  public:
    explicit HeadlessHost(Window& window) : window_(window) {}
    void controlChanged(Control&) override {}
    void show() override {
        shown = true;
        focused = window_.initialFocus();
    }
    void hide() override { shown = false; }
    void repaintNow() override {
        if (onRepaint) onRepaint();
    }
    WindowHandle handle() const override { return 0; }
    void captionChanged() override {}
    void bringToFront() override { ++broughtToFront; }
    Control* focusedControl() const override { return focused; }
    void setEnabled(bool on) override { enabled = on; }

    bool shown = false;
    bool enabled = true;
    Control* focused = nullptr;  // where the focus is; a test moves it as a person would
    int broughtToFront = 0;
    std::function<void()> onRepaint;

  private:
    Window& window_;
};

class HeadlessToolkit final : public Toolkit {
  public:
    std::unique_ptr<WindowHost> realise(Window& window) override {
        return std::make_unique<HeadlessHost>(window);
    }
    void messageBox(Window*, const std::string& text, const std::string& title,
                    MessageIcon icon) override {
        messages.push_back(title + (icon == MessageIcon::Warning ? " (!)" : "") + ": " + text);
        if (onMessageBox) onMessageBox();
    }
    Answer question(Window*, const std::string& text, const std::string& title) override {
        messages.push_back(title + " (?): " + text);
        if (answers.empty()) return Answer::Cancel;
        const Answer answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    void quit() override { ++quits; }
    void post(std::function<void()> task) override {
        const std::lock_guard lock(postedMutex_);
        posted_.push_back(std::move(task));
    }
    // Runs what other threads posted so far, on the calling thread; how many tasks ran.
    std::size_t runPosted() {
        std::vector<std::function<void()>> tasks;
        {
            const std::lock_guard lock(postedMutex_);
            tasks.swap(posted_);
        }
        for (const auto& task : tasks) task();
        return tasks.size();
    }

    std::vector<std::string> messages;
    std::vector<Answer> answers;         // given to the questions in turn; Cancel when none is left
    std::function<void()> onMessageBox;  // runs while the box is "open"
    int quits = 0;

  private:
    std::mutex postedMutex_;
    std::vector<std::function<void()>> posted_;
};

}  // namespace smetko::ui
