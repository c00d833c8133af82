#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

#include "app/form_factory.h"
#include "platform/platform.h"
#include "support/desktop_log.h"
#include "support/logging_file_system.h"
#include "support/recording_store.h"
#include "support/sandbox.h"
#include "support/scripted_process.h"
#include "ui/application.h"
#include "ui/headless.h"

namespace smetko::test {

// The program's windows on a toolkit, with the real settings store and file-system object in a
// sandbox, and the shell and desktop noting what they were asked.
template <typename ToolkitType>
struct ProgramOn {
    template <typename... Arguments>
    explicit ProgramOn(Arguments&&... arguments) : toolkit(std::forward<Arguments>(arguments)...) {}

    Sandbox sandbox;
    std::unique_ptr<SettingsStore> store = platform::openSettingsStore();
    // What the windows write, in order; it can also be told to fail.
    RecordingStore recording{*store};
    ScriptedProcess process;
    ShellLog shell;
    DesktopLog desktop;
    std::unique_ptr<Autostart> autostart = platform::createAutostart();
    ui::Services services{recording, process, shell, desktop, *autostart, platform::wording(), [] {
                              return platform::createFileSystem();
                          }};
    ToolkitType toolkit;
    // Windows that stand in for the program's own, for tests of the window layer.
    ui::FormFactory extraForms;
    ui::Application app{services, toolkit, [this](FormId id, ui::Application& application) {
                            auto window = extraForms ? extraForms(id, application) : nullptr;
                            return window ? std::move(window) : makeForm(id, application);
                        }};

    // The only open window, when there is exactly one.
    ui::Window* only() const {
        return app.openWindows().size() == 1 ? app.openWindows().front().get() : nullptr;
    }
    template <typename Form>
    Form* find(FormId id) const {
        return dynamic_cast<Form*>(app.find(id));
    }
    template <typename Form>
    Form& form(FormId id) const {
        if (Form* window = find<Form>(id)) return *window;
        throw std::runtime_error("window not open");
    }
    void deliver(const std::function<void()>& handler) { app.deliver(handler); }
};

using HeadlessProgram = ProgramOn<ui::HeadlessToolkit>;

}  // namespace smetko::test
