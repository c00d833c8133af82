/*
 * Each key is read from the profile and written to the working section before the next is read,
 * with no rollback. Given a PolicyStore, the text copied is the value policy leaves in force.
 */
#include "settings/apply_profile.h"

#include <span>

#include "settings/schema.h"

namespace smetko {

bool applyProfile(SettingsStore& store, std::string_view profile, ProfileForm form) {
    const std::span<const std::string_view> keys =
        form == ProfileForm::Startup
            ? std::span<const std::string_view>(schema::kStartupProfileKeys)
            : std::span<const std::string_view>(schema::kMainWindowProfileKeys);
    for (const std::string_view key : keys) {
        if (!store.writeSetting(schema::section::Temp, key, store.readSetting(profile, key))) {
            return false;
        }
    }
    return true;
}

}  // namespace smetko
