#include "platform/linux/autostart_linux.h"
#include "platform/linux/ini_settings_store.h"
#include "platform/linux/policy_files.h"
#include "platform/linux/process_linux.h"
#include "platform/linux/run_log_linux.h"
#include "platform/linux/shell_linux.h"
#include "platform/platform.h"
#include "settings/policy_store.h"

namespace smetko::platform {

std::unique_ptr<SettingsStore> openSettingsStore() {
    std::vector<std::unique_ptr<SettingsStore>> mandatory;
    std::string trouble;
    switch (policy_files::Mandatory read = policy_files::readMandatory(); read.state) {
        case policy_files::Mandatory::State::Read:
            mandatory.push_back(std::make_unique<FixedSettings>(std::move(read.values)));
            break;
        case policy_files::Mandatory::State::Ignored:
            trouble = std::string("Nastavení určené správcem v souboru ") +
                      policy_files::kMandatory +
                      " se nepoužije: do souboru nebo do některé složky nad ním smí zapisovat i "
                      "jiný uživatel než root, nebo soubor nejde přečíst.";
            break;
        case policy_files::Mandatory::State::Absent:
            break;
    }
    return std::make_unique<PolicyStore>(
        std::make_unique<IniSettingsStore>(IniSettingsStore::defaultPath()), std::move(mandatory),
        policy_files::readRecommended(), std::move(trouble));
}

std::unique_ptr<ProcessServices> processServices(int argc, char** argv) {
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return std::make_unique<LinuxProcess>(std::move(arguments),
                                          LinuxProcess::defaultSettingsFolder());
}

std::unique_ptr<FileSystem> createFileSystem() {
    return std::make_unique<LinuxFileSystem>();
}

std::unique_ptr<Shell> createShell() {
    return std::make_unique<LinuxShell>();
}

std::unique_ptr<Autostart> createAutostart() {
    return std::make_unique<LinuxAutostart>();
}

std::unique_ptr<RunLog> createRunLog(bool systemLog) {
    return std::make_unique<LinuxRunLog>(
        LinuxRunLog::defaultPath(),
        systemLog ? LinuxRunLog::SystemLog(LinuxRunLog::toSyslog) : LinuxRunLog::SystemLog());
}

const ui::Wording& wording() {
    return ui::linuxWording();
}

}  // namespace smetko::platform
