#pragma once

#include <string_view>

#include "settings/settings_store.h"

namespace smetko {

enum class ProfileForm {
    Startup,     // program entry with "/u1" or "/u2": six keys, "Exit" left alone
    MainWindow,  // the main window's profile buttons: seven keys, "Exit" included
};

// Copies the profile's cleaning keys into the working section as text, key by key in the order
// of the form. An absent profile key is written as "". "Jmeno" and "Zap" are never copied.
// Returns false when a write failed: the working section may then hold a mix of old and new
// values, and no run may be started from it.
bool applyProfile(SettingsStore& store, std::string_view profile, ProfileForm form);

}  // namespace smetko
