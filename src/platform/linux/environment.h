#pragma once

#include <string>
#include <vector>

// Locations of the freedesktop base-directory rules, read from the environment at each call so
// that tests can point every one of them into a sandbox. All results are absolute paths without
// a final "/", or "" when no absolute location can be made.
namespace smetko::linux_env {

std::string home();
std::string configHome();  // $XDG_CONFIG_HOME, else ~/.config
std::string dataHome();    // $XDG_DATA_HOME, else ~/.local/share
std::string cacheHome();   // $XDG_CACHE_HOME, else ~/.cache
std::string stateHome();   // $XDG_STATE_HOME, else ~/.local/state
std::string runtimeDir();  // $XDG_RUNTIME_DIR, else ""
std::string tempDir();     // $TMPDIR, else /tmp
// $XDG_CONFIG_DIRS, most important first, else /etc/xdg; relative entries left out.
std::vector<std::string> configDirs();

}  // namespace smetko::linux_env
