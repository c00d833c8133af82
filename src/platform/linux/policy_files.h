#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "settings/policy_store.h"

// The settings an administrator deploys as files, in the settings file's own layout: mandatory
// ones in one fixed file that only root may have written, recommended ones in each folder of
// $XDG_CONFIG_DIRS.
namespace smetko::policy_files {

// Fixed, so that nothing a person sets (a variable, an option) moves it.
inline constexpr const char* kMandatory = "/etc/smetko/policy.ini";

struct Mandatory {
    enum class State {
        Absent,   // no file there
        Read,     // read: its values
        Ignored,  // someone else than root could have written it, or it could not be read
    };
    State state = State::Absent;
    FixedSettings values;
};

// The mandatory file, read only when the file and every folder above it (as the path resolves
// now) belong to root and no one else may write them; what is read is what was checked.
Mandatory readMandatory();

// Each of $XDG_CONFIG_DIRS' "Smetko/Smetko.ini" that is there, most important first.
std::vector<std::unique_ptr<SettingsStore>> readRecommended();

// The values of the keys an administrator may set that the text holds, as texts.
FixedSettings valuesOf(std::string_view text);

}  // namespace smetko::policy_files
