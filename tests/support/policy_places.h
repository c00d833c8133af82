#pragma once

#include <string>
#include <string_view>

// Where an administrator puts settings on this system, reached by tests: the registry's policy
// keys on Windows, the files under /etc on Linux (a private /etc of the test's own).
namespace smetko::test {

enum class PolicyPlace {
    MachineMandatory,    // HKLM\Software\Policies\Smetko, /etc/smetko/policy.ini
    UserMandatory,       // HKCU\Software\Policies\Smetko (none on Linux)
    MachineRecommended,  // HKLM\…\Recommended, $XDG_CONFIG_DIRS' first Smetko/Smetko.ini
    UserRecommended,     // HKCU\…\Recommended (none on Linux)
};

// Why the places cannot be reached here ("" when they can): on Linux the process must have entered
// a private /etc (enterPrivateEtc) before anything else.
std::string policyPlacesMissing();
bool systemHas(PolicyPlace place);
// Sets the value at the place as an administrator does, as text; a number given as a REG_DWORD
// where `asNumber` (Windows only).
void setPolicy(PolicyPlace place, std::string_view section, std::string_view key,
               std::string_view value, bool asNumber = false);
// Removes every value an administrator set.
void clearPolicies();

// Where an administrator puts the logon entry for every user: the Startup folder of all users
// (Windows), the first folder of $XDG_CONFIG_DIRS' autostart (Linux, in the test's sandbox).
std::string machineLogonEntry();

// Linux, as root: this process sees a private, empty /etc of its own from now on (a mount
// namespace). Called by the test's main before any thread starts; nothing of the machine's /etc
// is touched.
void enterPrivateEtc();

}  // namespace smetko::test
