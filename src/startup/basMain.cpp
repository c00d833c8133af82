/*
 * Decides from the command line, the stored settings and an already running instance what a start
 * of the program does. Main opens a form, hands over to the earlier window or returns the reason
 * no run began, which recordWhyNothingRan can turn into a log entry. The other functions interpret
 * the argument text for help, version and dry-run requests, or build the text to print. Switches
 * are compared in lower case and as whole texts, so "/U1" works but "/u1 x" names no profile.
 */
#include "startup/basMain.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "build_settings.h"
#include "cleaning/run_record.h"
#include "settings/apply_profile.h"
#include "settings/encodings.h"
#include "settings/schema.h"
#include "window/wording.h"

namespace smetko::basMain {
namespace {

// Changes only A to Z, whatever the locale; the bytes of accented UTF-8 letters pass through
// untouched.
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

Start Main(ProcessServices& process, SettingsStore& store, FormOpener& forms) {
    const bool second = process.earlierInstanceRunning();
    const auto profile = profileForSwitch(lowerCased(process.argumentText()));
    if (second) {
        // A logon run of a second start just ends; a person starting the program again sees the
        // window that is already open.
        if (profile) return Start::RunRefused;
        process.bringEarlierInstanceToFront();
        return Start::BroughtForward;
    }
    if (!profile) {
        forms.show(FormId::frmSplash);
        return Start::WindowOpened;
    }
    using namespace schema;
    // With this true the date of the last run is not looked at. Otherwise a run already made today
    // ends the start here, before the profile is checked or the working section is touched.
    const bool everyStart = encoding::readTruth(store.readSetting(section::Prog, key::StartP1));
    if (!everyStart && process.isToday(store.readSetting(section::Prog, key::Naposledy)))
        return Start::AlreadyToday;
    // Once its "Zap" is there, all its keys are: a profile without it was never saved.
    if (store.readSetting(*profile, key::Zap).empty()) return Start::NoProfile;
    // A working section that could not be filled would run whatever an earlier run left there.
    if (!applyProfile(store, *profile, ProfileForm::Startup)) return Start::NotCopied;
    // The name comes from the profile section because applyProfile does not copy "Jmeno". It is
    // handed over before the form is shown, so that the form can already have it when it opens.
    forms.nameNextRun(ui::profileCaption(store.readSetting(*profile, key::Jmeno),
                                         *profile == section::User1 ? 1 : 2));
    forms.show(FormId::frmGoStart);
    return Start::WindowOpened;
}

void recordWhyNothingRan(Start start, ProcessServices& process, SettingsStore& store,
                         RunLog& runLog, const ui::Wording& wording) {
    const char* why = nullptr;
    switch (start) {
        case Start::RunRefused:
            why = "Čištění se nespustilo, protože Smetko už běží.";
            break;
        case Start::NotCopied:
            why = "Čištění se nespustilo, protože nastavení nejde zapsat.";
            break;
        case Start::NoProfile:
            why = "Čištění se nespustilo, protože není uložené.";
            break;
        case Start::WindowOpened:
        case Start::BroughtForward:
        case Start::AlreadyToday:
            return;
    }
    // Start does not carry the profile, so the switch is read again from the same argument text.
    // Without one there is no profile to name in the record.
    const auto profile = profileForSwitch(lowerCased(process.argumentText()));
    if (!profile) return;
    const RunRecord record{
        .when = process.nowText(),
        .name = ui::profileCaption(store.readSetting(*profile, schema::key::Jmeno),
                                   *profile == schema::section::User1 ? 1 : 2),
        .troubles = {why}};
    runLog.append(lineOf(record), logMessage(record, wording), true);
}

// The whole text must be the option: "--help" is answered, "--help /u1" is not and is left for
// malformed to judge.
std::optional<Information> informationAsked(std::string_view argumentText) {
    const std::string argument = lowerCased(std::string(argumentText));
    if (argument == "--help" || argument == "-h" || argument == "/?") return Information::Usage;
    if (argument == "--version") return Information::Version;
    return std::nullopt;
}

namespace {

// What follows a dry run's switch, in either form ("--dry-run" here, "/dry-run" on Windows);
// nullopt when the text does not start with one.
std::optional<std::string_view> afterDryRun(std::string_view arguments) {
    for (const std::string_view dryRun : {"--dry-run", "/dry-run"}) {
        if (arguments == dryRun) return std::string_view();
        // Equality was ruled out just above, so a matching prefix means at least one more
        // character and the index is in range. The blank is required: "--dry-run /u1" leaves
        // "/u1", while "--dry-runs" does not match.
        if (arguments.starts_with(dryRun) && arguments[dryRun.size()] == ' ')
            return arguments.substr(dryRun.size() + 1);
    }
    return std::nullopt;
}

}  // namespace

// A bare switch gives a DryRun without a profile, "/dry-run /u2" one for the second profile, and
// any other remainder nullopt. rest points into the local string, but profileForSwitch answers
// with a schema constant, so the result does not depend on that string.
std::optional<DryRun> dryRunAsked(std::string_view argumentText) {
    const std::string arguments = lowerCased(std::string(argumentText));
    const auto rest = afterDryRun(arguments);
    if (!rest) return std::nullopt;
    if (rest->empty()) return DryRun{};
    const auto profile = profileForSwitch(*rest);
    if (!profile) return std::nullopt;
    return DryRun{profile};
}

bool malformed(std::string_view argumentText) {
    if (informationAsked(argumentText) || dryRunAsked(argumentText)) return false;
    const std::string arguments = lowerCased(std::string(argumentText));
    // dryRunAsked has already turned this text down, so what follows the switch is no profile, as
    // in "--dry-run /u3".
    if (afterDryRun(arguments)) return true;
    // Any word that is an option: the program knows none but those above.
    for (std::size_t start = 0; start < arguments.size();) {
        // Without a further blank, find gives npos and min cuts it to the length, so the last word
        // is checked too and the loop then ends. In "/u1 -x" the second word makes the text
        // malformed; doubled blanks only give empty words, which pass.
        const std::size_t end = std::min(arguments.find(' ', start), arguments.size());
        const std::string_view word = std::string_view(arguments).substr(start, end - start);
        if (word.starts_with('-') || word == "/dry-run") return true;
        start = end + 1;
    }
    return false;
}

// The policy notes follow the usage text after one blank line. Both can appear, since some
// settings may be mandated while others could not be used.
std::string usage(const ui::Wording& wording, SettingsStore& store) {
    std::string text = wording.usage;
    const std::string trouble = store.policyTrouble();
    if (!store.anyMandated() && trouble.empty()) return text;
    if (!text.ends_with('\n')) text += '\n';
    text += '\n';
    if (store.anyMandated()) text += "Některá nastavení určuje správce.\n";
    if (!trouble.empty()) text += trouble + '\n';
    return text;
}

std::string versionLine() {
    return std::string("Smetko ") + kProgramVersion;
}

}  // namespace smetko::basMain
