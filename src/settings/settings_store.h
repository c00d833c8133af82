#pragma once

#include <string>
#include <string_view>

namespace smetko {

// The per-user store of strings addressed by application "Smetko", section and key.
// Implementations read the backing store afresh at every call: there is no cached copy, so a
// value written by one window is what the next reader sees.
class SettingsStore {
  public:
    virtual ~SettingsStore() = default;

    // The stored string, or "" when the section or the key is absent, unreadable or of a type
    // the program never writes. Never throws.
    virtual std::string readSetting(std::string_view section, std::string_view key) = 0;

    // Stores the string (an empty one as a present, empty value). Returns false when the store
    // could not be written; the earlier value, if any, is then unchanged.
    virtual bool writeSetting(std::string_view section, std::string_view key,
                              std::string_view value) = 0;

    // Whether the store could not be read whole (a file damaged or too large): a write then sets
    // it aside first, under a name of its own, and goes on with what could be read.
    virtual bool damaged() { return false; }
    // Sets a damaged store aside now: where it was put, or "" when nothing was set aside.
    virtual std::string setDamagedAside() { return {}; }

    // Whether an administrator set the key, so that a person cannot change it.
    virtual bool mandated(std::string_view /*section*/, std::string_view /*key*/) { return false; }
    // Whether an administrator set any key so.
    virtual bool anyMandated() { return false; }
    // Settings an administrator meant to set that are not used, and why, to tell the person;
    // "" when there are none.
    virtual std::string policyTrouble() { return {}; }
};

}  // namespace smetko
