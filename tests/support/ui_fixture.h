#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/form_factory.h"
#include "cleaning/preview.h"
#include "cleaning/run_record.h"
#include "platform/platform.h"
#include "support/desktop_log.h"
#include "support/logging_file_system.h"
#include "support/recording_store.h"
#include "support/sandbox.h"
#include "support/scripted_process.h"
#include "support/tree.h"
#include "ui/frmNastaveni.h"
#include "window/application.h"
#include "window/headless.h"

namespace smetko::test {

// The program's windows on a toolkit, with the real settings store and file-system object in a
// sandbox, and the shell and desktop noting what they were asked.
template <typename ToolkitType>
struct ProgramOn {
    template <typename... Arguments>
    explicit ProgramOn(Arguments&&... arguments) : toolkit(std::forward<Arguments>(arguments)...) {}

    Sandbox sandbox;
    // Destroyed once the windows are: their measures end before the sandbox goes.
    struct MeasuresEnd {
        ~MeasuresEnd() { Preview::waitForAll(10'000); }
    } measuresEnd;
    std::unique_ptr<SettingsStore> store = platform::openSettingsStore();
    // What the windows write, in order; it can also be told to fail.
    RecordingStore recording{*store};
    ScriptedProcess process;
    ShellLog shell;
    DesktopLog desktop;
    std::unique_ptr<Autostart> autostart = platform::createAutostart();
    // The record of runs in the sandbox; the system log is left out of tests.
    std::unique_ptr<RunLog> runLog = platform::createRunLog(false);
    ui::Services services{recording,
                          process,
                          shell,
                          desktop,
                          *autostart,
                          *runLog,
                          platform::wording(),
                          [] { return platform::createFileSystem(); },
                          [this] { return sandboxShell(sandbox); }};
    ToolkitType toolkit;
    // Windows that stand in for the program's own, for tests of the window layer.
    ui::FormFactory extraForms;
    ui::Application app{services, toolkit, [this](FormId id, ui::Application& application) {
                            auto window = extraForms ? extraForms(id, application) : nullptr;
                            return window ? std::move(window) : makeForm(id, application);
                        }};

    // The settings as the program opens them at its start, what an administrator set now among
    // them.
    void reopenStore() {
        store = platform::openSettingsStore();
        recording.use(*store);
    }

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

    // Opens a window the way the program does: the profile editor from the settings window's
    // first "Nastavit", any other directly.
    void openAsTheProgramDoes(FormId id) {
        if (id == FormId::frmUNaS) {
            app.open(FormId::frmNastaveni);
            form<frmNastaveni>(FormId::frmNastaveni).cmdC1.click();
        } else {
            app.open(id);
        }
    }

    // A chosen folder with a photo in a subfolder and a note beside it, and the quick run's
    // settings to empty it; its path.
    std::string plantChosenFolder() {
        const std::string chosen = sandbox.path("vybraná");
        writeFile(chosen + "/fotky/náhled.jpg", std::string(180'000, 'j'));
        writeFile(chosen + "/zpráva.txt", std::string(2'500, 'z'));
        sandbox.requireInside(chosen);
        store->writeSetting("Temp", "Dir", "1");
        store->writeSetting("Temp", "UserF", chosen);
        return chosen;
    }

    // Settings that give the windows their longest texts: both profiles on, under the longest
    // name the editor takes, with the longest age rules, and a last run on the date `lastRun`
    // (in the host's own form).
    void storeLongestTexts(const std::string& lastRun) {
        for (const char* section : {"User1", "User2"}) {
            store->writeSetting(section, "Jmeno", "ŠKOLNÍ POČÍTAČE");  // as long as a name may be
            store->writeSetting(section, "Zap", "1");
            store->writeSetting(section, "Temp", "1");
            store->writeSetting(section, "TempHod", "8760");
            store->writeSetting(section, "Kos", "1");
            store->writeSetting(section, "KosDni", "3650");
        }
        store->writeSetting("Prog", "Naposledy", lastRun);
        // A run with exceptions, the longest thing the main window says of the last one.
        runLog->append(
            lineOf(RunRecord{"2026-12-28 07:30",
                             "Týdenní úklid",
                             99'999,
                             std::uint64_t{1023} * 1024 * 1024,
                             {"Koše: 1 položku se nepodařilo odstranit (chyba systému)."}}),
            "", false);
    }
};

// Every window of the program.
inline constexpr FormId kEveryForm[] = {FormId::frmMain, FormId::frmSplash, FormId::frmAbout,
                                        FormId::frmGo,   FormId::frmNaS,    FormId::frmNastaveni,
                                        FormId::frmUNaS};

using HeadlessProgram = ProgramOn<ui::HeadlessToolkit>;

}  // namespace smetko::test
