#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/autostart.h"
#include "platform/desktop.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/shell.h"
#include "settings/settings_store.h"
#include "ui/forms.h"
#include "ui/window.h"
#include "ui/wording.h"

namespace smetko::ui {

// What the windows reach the system through.
struct Services {
    SettingsStore& store;
    ProcessServices& process;
    Shell& shell;
    Desktop& desktop;
    Autostart& autostart;
    const Wording& wording;
    std::function<std::unique_ptr<FileSystem>()> createFileSystem;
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

  private:
    Services& services_;
    Toolkit& toolkit_;
    FormFactory factory_;
    std::vector<std::unique_ptr<Window>> open_;
    std::vector<std::unique_ptr<Window>> closed_;
    int depth_ = 0;
    bool quitRequested_ = false;
};

}  // namespace smetko::ui
