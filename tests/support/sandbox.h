#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace smetko {
class Shell;
}

namespace smetko::test {

// A fresh temporary folder that every location a test may write or delete lies in.
// On Linux it points HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR and
// TMPDIR into itself for its lifetime. Under Wine those (and WINEPREFIX) are fixed by the test
// command; the sandbox then lies in the prefix's temporary folder and the registry branch of the
// program is emptied.
class Sandbox {
  public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::string& root() const { return root_; }
    // root() joined with a relative path written with "/" (the system's separator is used).
    std::string path(std::string_view relative) const;

    // Ends the test process at once unless the location lies inside the sandbox (or, under Wine,
    // inside the sandbox of the test command). Call it on every location a test resolved before
    // deleting anything.
    void requireInside(const std::string& location) const;

  private:
    std::string root_;
    std::string unixRoot_;  // Wine: the Unix folder behind root_
    std::map<std::string, std::optional<std::string>>
        savedEnvironment_;  // TMP, TEMP (Windows) or the XDG variables (Linux)
};

// A shell of the system for work off the windows' thread (a preview) that reaches no trash
// outside the sandbox: on Linux none of other mounts; under Wine the prefix's own.
std::unique_ptr<Shell> sandboxShell(const Sandbox& sandbox);

// The sandbox of the whole test command (Linux: the folder the test runner gives; Wine: the
// Unix folder holding the prefix).
std::string outerSandbox();

// Ends the test process at once unless the location lies inside outerSandbox(): for locations
// the system resolves outside a test's own folder (the prefix's cache or Startup folder).
void requireInsideTestCommand(const std::string& location);

}  // namespace smetko::test
