#include "startup/basMain.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "build_settings.h"
#include "settings/apply_profile.h"
#include "settings/encodings.h"
#include "settings/schema.h"
#include "window/wording.h"

namespace smetko::basMain {
namespace {

std::string lowerCased(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
    });
    return text;
}

std::optional<std::string_view> profileForSwitch(std::string_view argument) {
    if (argument == "/u1") return schema::section::User1;
    if (argument == "/u2") return schema::section::User2;
    return std::nullopt;
}

}  // namespace

void Main(ProcessServices& process, SettingsStore& store, FormOpener& forms) {
    const bool second = process.earlierInstanceRunning();
    const auto profile = profileForSwitch(lowerCased(process.argumentText()));
    if (second) {
        // A logon run of a second start just ends; a person starting the program again sees the
        // window that is already open.
        if (!profile) process.bringEarlierInstanceToFront();
        return;
    }
    if (!profile) {
        forms.show(FormId::frmSplash);
        return;
    }
    using namespace schema;
    const bool everyStart = encoding::readTruth(store.readSetting(section::Prog, key::StartP1));
    if (!everyStart && process.isToday(store.readSetting(section::Prog, key::Naposledy))) return;
    // A working section that could not be filled would run whatever an earlier run left there.
    if (!applyProfile(store, *profile, ProfileForm::Startup)) return;
    forms.nameNextRun(ui::profileCaption(store.readSetting(*profile, key::Jmeno),
                                         *profile == section::User1 ? 1 : 2));
    forms.show(FormId::frmGoStart);
}

std::optional<Information> informationAsked(std::string_view argumentText) {
    const std::string argument = lowerCased(std::string(argumentText));
    if (argument == "--help" || argument == "-h" || argument == "/?") return Information::Usage;
    if (argument == "--version") return Information::Version;
    return std::nullopt;
}

std::optional<DryRun> dryRunAsked(std::string_view argumentText) {
    const std::string arguments = lowerCased(std::string(argumentText));
    if (arguments == "--dry-run") return DryRun{};
    if (!arguments.starts_with("--dry-run ")) return std::nullopt;
    const auto profile = profileForSwitch(std::string_view(arguments).substr(10));
    if (!profile) return std::nullopt;
    return DryRun{profile};
}

std::string versionLine() {
    return std::string("Smetko ") + kProgramVersion;
}

}  // namespace smetko::basMain
