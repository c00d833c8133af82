#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/platform.h"
#include "support/tree.h"
#include "window/forms.h"

namespace smetko::test {

// What each setup window shows when it opens, on either real host.
struct SetupWindowDesign {
    FormId id;
    const char* caption;
    int width, height;  // inside size, twips
    std::vector<std::string> tabOrder;
    std::vector<std::string> disabled;
    // Unselected options of a group that has a selected one: the Tab key of a Windows dialog
    // stops only at the selected one, and the arrow keys move within the group.
    std::vector<std::string> unselectedOptions;
};

// What the setup windows show in their designs: profile 1 empties the temporary folder and the
// bins with its age rules, and the temporary folder holds a few files to measure.
template <typename Program>
void plantDesignContent(Program& program) {
    for (const auto& [key, value] :
         {std::pair{"Temp", "1"}, {"TempHod", "24"}, {"Kos", "1"}, {"KosDni", "30"}}) {
        program.store->writeSetting("User1", key, value);
    }
    const auto temp = platform::createFileSystem()->GetSpecialFolder(FileSystem::TemporaryFolder);
    if (!temp) return;
    program.sandbox.requireInside(*temp);
    for (int file = 0; file < 5; ++file)
        writeFile(*temp + "/stažené-" + std::to_string(file) + ".part", std::string(480'000, 'x'));
}

// frmUNaS is opened for profile 1, as the settings window's first "Nastavit" opens it.
inline const std::vector<SetupWindowDesign>& setupWindowDesigns() {
    static const std::vector<SetupWindowDesign> designs{
        {FormId::frmNaS,
         "Nastavení čištění",
         5535,
         3300,
         {"cmdZpet", "ch1", "ch2", "ch3", "cmdObsah", "ch4", "ch5", "txtDir", "cmdDir", "cmdStart",
          "cmdHelp"},
         {"txtDir", "cmdDir"},
         {}},
        {FormId::frmNastaveni,
         "Smetko - Nastavení programu",
         5895,
         4560,
         {"chStart", "o1", "o2", "cmdSSave", "op1", "op2", "cmdC1", "cmdC2", "cmdOk", "cmdHelp"},
         {"o1", "o2", "cmdSSave", "op1", "op2"},
         {}},
        {FormId::frmUNaS,
         "Nastavení čištění (1)",
         5535,
         5430,
         {"txtJmeno", "ch1", "txtTempHod", "ch2", "ch3", "cmdObsah", "ch4", "txtKosDni", "ch5",
          "txtDir", "cmdDir", "ch6", "z1", "z0", "cmdStorno", "cmdSave", "cmdHelp"},
         {"txtDir", "cmdDir"},
         {"z0"}},
    };
    return designs;
}

}  // namespace smetko::test
