// The program entry: the argument text, the stored "StartP1" and "Naposledy" and today's date
// text, each any bytes (separated by NULs in the input). At most one window opens, the start-up
// run only for "/u1" or "/u2" in any case, and once a day means once a day.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "settings/schema.h"
#include "startup/basMain.h"
#include "support/forms_log.h"

namespace {

class MemoryStore final : public smetko::SettingsStore {
  public:
    std::string readSetting(std::string_view section, std::string_view key) override {
        const auto found = values.find(std::string(section) + "/" + std::string(key));
        return found == values.end() ? std::string() : found->second;
    }
    bool writeSetting(std::string_view section, std::string_view key,
                      std::string_view value) override {
        values[std::string(section) + "/" + std::string(key)] = value;
        return true;
    }
    std::map<std::string, std::string> values;
};

class Process final : public smetko::ProcessServices {
  public:
    bool earlierInstanceRunning() override { return false; }
    void bringEarlierInstanceToFront() override {}
    std::string argumentText() override { return arguments; }
    std::string programFolder() override { return "/opt/smetko"; }
    std::string todayDateText() override { return today; }
    std::string nowText() override { return today + " 08:00"; }
    std::string arguments, today;
};

std::string lowered(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> parts(4);
    std::size_t part = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && part + 1 < parts.size()) {
            ++part;
        } else {
            parts[part] += static_cast<char>(data[i]);
        }
    }
    Process process;
    process.arguments = parts[0];
    process.today = parts[3];
    MemoryStore store;
    store.values["Prog/StartP1"] = parts[1];
    store.values["Prog/Naposledy"] = parts[2];
    store.values["User1/UserF"] = "/profil/1/";
    // Both saved (a profile never saved runs nothing), the second one switched off.
    store.values["User1/Zap"] = "1";
    store.values["User2/Zap"] = "0";
    smetko::test::FormsLog forms;
    smetko::basMain::Main(process, store, forms);

    const std::string argument = lowered(parts[0]);
    const bool profileSwitch = argument == "/u1" || argument == "/u2";
    if (forms.shown.size() > 1) std::abort();
    if (!profileSwitch && forms.shown != std::vector{smetko::FormId::frmSplash}) std::abort();
    if (profileSwitch) {
        const bool ranToday = parts[1] != "True" && parts[2] == parts[3];
        const bool started = forms.shown == std::vector{smetko::FormId::frmGoStart};
        if (started == ranToday) std::abort();
        if (started && (argument == "/u1") != (store.values["Temp/UserF"] == "/profil/1/"))
            std::abort();
    }
    return 0;
}
