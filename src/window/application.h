#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/autostart.h"
#include "platform/desktop.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/run_log.h"
#include "platform/shell.h"
#include "settings/settings_store.h"
#include "window/forms.h"
#include "window/window.h"
#include "window/wording.h"

namespace smetko::ui {

// What the windows reach the system through.
struct Services {
    SettingsStore& store;
    ProcessServices& process;
    Shell& shell;
    Desktop& desktop;
    Autostart& autostart;
    RunLog& runLog;
    const Wording& wording;
    std::function<std::unique_ptr<FileSystem>()> createFileSystem;
    // A shell of its own, for work off the windows' thread (a preview).
    std::function<std::unique_ptr<Shell>()> createShell;
};

// Hands tasks from other threads to the windows' thread, for as long as the program's windows
// live: once the application is gone, what is still handed over is dropped.
class Poster {
  public:
    void post(std::function<void()> task);

  private:
    friend class Application;
    std::mutex mutex_;
    class Application* app_ = nullptr;
};

// Builds a window of the program by its name; nullptr for one that does not exist yet.
using FormFactory = std::function<std::unique_ptr<Window>(FormId, class Application&)>;

// The program's windows and the rules between them: a window is built and loaded each time it
// is shown and destroyed when it is closed; showing is never modal; the program ends when no
// window is open once an event has been handled (so a window may close itself and then show
// the next one without the program ending in between).
class Application final : public FormOpener {
  public:
    Application(Services& services, Toolkit& toolkit, FormFactory factory);
    ~Application() override;

    // Builds the window, runs its load step and shows it. False when there is no such window.
    bool open(FormId form);
    // The same over a window, which stays open and takes no input until this one closes, then
    // comes back to the front (a dialog of the window's own, kept above it).
    bool openOver(FormId form, Window& owner);
    void show(FormId form) override { open(form); }
    void close(Window& window);

    // Every event reaches a window through here: the handler runs, then the program settles
    // (closed windows are freed; with none left open, the toolkit is told to quit).
    void deliver(const std::function<void()>& handler);
    void settle();

    // Another start of the program asked for it: the open window comes to the front.
    void bringToFront();

    Window* find(FormId form) const;
    const std::vector<std::unique_ptr<Window>>& openWindows() const { return open_; }
    bool quitRequested() const { return quitRequested_; }

    Services& services() const { return services_; }
    Toolkit& toolkit() const { return toolkit_; }
    // For threads that report back to the windows (see Poster).
    std::shared_ptr<Poster> poster() const { return poster_; }

    // The name of the run the next run window carries out, as its record gives it ("Čištění 1",
    // a profile's name, or the quick run's); the window takes it when it opens.
    void nameNextRun(const std::string& name) override { nextRun_ = name; }
    std::string takeRunName() { return std::exchange(nextRun_, std::string()); }

    // True the first time it is asked about `what` while the program runs: what a window tells
    // once, not each time it opens.
    bool firstTime(const std::string& what) { return told_.insert(what).second; }

    // The control of a window that had the focus when the window last led elsewhere (see
    // Window::remembersFocus), for as long as the program runs.
    void rememberFocus(FormId form, std::string control) { focus_[form] = std::move(control); }
    const std::string* focusRemembered(FormId form) const {
        const auto found = focus_.find(form);
        return found != focus_.end() ? &found->second : nullptr;
    }

  private:
    bool openWith(FormId form, Window* owner);

    Services& services_;
    Toolkit& toolkit_;
    FormFactory factory_;
    std::vector<std::unique_ptr<Window>> open_;
    std::vector<std::unique_ptr<Window>> closed_;
    int depth_ = 0;
    bool quitRequested_ = false;
    std::shared_ptr<Poster> poster_ = std::make_shared<Poster>();
    std::string nextRun_;
    std::map<FormId, std::string> focus_;
    std::set<std::string> told_;
};

}  // namespace smetko::ui
