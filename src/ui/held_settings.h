#pragma once

#include <string_view>
#include <vector>

#include "settings/settings_store.h"
#include "window/controls.h"

namespace smetko::ui {

inline constexpr const char* kSetByAdministrator = "Nastaveno správcem";

// The controls of a key an administrator set stay off, their tips saying so; whether it is set so.
inline bool holdIfMandated(SettingsStore& store, std::string_view section, std::string_view key,
                           const std::vector<Control*>& controls) {
    if (!store.mandated(section, key)) return false;
    for (Control* control : controls) control->hold(kSetByAdministrator);
    return true;
}

}  // namespace smetko::ui
