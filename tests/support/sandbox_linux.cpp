/*
 * Gives a test a private folder tree, points the process's environment into it and undoes both at
 * the end. The constructor makes a uniquely named folder below the outer one, then saves and
 * replaces each variable; the destructor puts the variables back before it deletes the tree. The
 * environment belongs to the whole process, so two sandboxes may nest but must not overlap
 * otherwise. The guards compare resolved paths and abort on a location outside.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "platform/linux/shell_linux.h"
#include "support/sandbox.h"

namespace smetko::test {
namespace fs = std::filesystem;
namespace {

// Each name needs an entry in the constructor's map, because inside.at() throws for a missing one.
constexpr const char* kVariables[] = {"HOME",           "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                      "XDG_CACHE_HOME", "XDG_STATE_HOME",  "XDG_RUNTIME_DIR",
                                      "TMPDIR",         "XDG_CONFIG_DIRS"};

[[noreturn]] void refuse(const std::string& what) {
    std::fprintf(stderr, "SANDBOX VIOLATION: %s\n", what.c_str());
    // Unlike an exception, abort cannot be caught and runs no destructors, so no later step of the
    // test can delete anything.
    std::abort();
}

// Gives every folder below root its owner's permissions back, never following a link, so that
// remove_all can empty what a test made read-only or unreadable.
void makeRemovable(const fs::path& root) {
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(root, error))) return;
    // Comes before the listing, since a folder without read and search permission cannot be
    // walked.
    chmod(root.c_str(), 0700);
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        makeRemovable(it->path());
    }
}

bool isInside(const std::string& location, const std::string& root) {
    std::error_code error;
    // Links are resolved in the part of the path that exists and the rest is kept as text, so a
    // location not yet created can be checked, and a link leading out of the sandbox is seen as
    // its target.
    const std::string resolved = fs::weakly_canonical(location, error).string();
    // The added "/" keeps "/t/box2" from passing as inside "/t/box". A path that cannot be
    // resolved counts as outside.
    return !error && (resolved == root || resolved.starts_with(root + "/"));
}

}  // namespace

std::string outerSandbox() {
    const char* root = std::getenv("SMETKO_TEST_ROOT");
    if (root == nullptr || root[0] != '/') refuse("SMETKO_TEST_ROOT is not set to a folder");
    return root;
}

Sandbox::Sandbox() {
    const std::string outer = outerSandbox();
    fs::create_directories(outer);
    // The canonical form matters: isInside compares resolved locations with root_ as plain text.
    // mkdtemp then replaces the six X in place.
    std::string pattern = fs::canonical(outer).string() + "/smetko-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) refuse("cannot make a sandbox folder");
    root_ = pattern;
    const std::map<std::string, std::string> inside = {
        {"HOME", root_ + "/home"},
        {"XDG_CONFIG_HOME", root_ + "/home/.config"},
        {"XDG_DATA_HOME", root_ + "/home/.local/share"},
        {"XDG_CACHE_HOME", root_ + "/home/.cache"},
        {"XDG_STATE_HOME", root_ + "/home/.local/state"},
        {"XDG_RUNTIME_DIR", root_ + "/run"},
        {"TMPDIR", root_ + "/tmp"},
        // The recommended settings an administrator deploys: none but a test's own.
        {"XDG_CONFIG_DIRS", root_ + "/etc/xdg"},
    };
    for (const char* name : kVariables) {
        const char* old = std::getenv(name);
        // Unset is kept apart from empty, so that the destructor knows when to call unsetenv.
        savedEnvironment_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        const std::string& value = inside.at(name);
        fs::create_directories(value);
        setenv(name, value.c_str(), 1);
    }
    // The runtime folder is meant for its owner alone, while create_directories leaves the mode to
    // the umask, often 0755.
    chmod((root_ + "/run").c_str(), 0700);
}

Sandbox::~Sandbox() {
    for (const auto& [name, value] : savedEnvironment_) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    makeRemovable(root_);
    std::error_code ignored;
    // Errors are dropped because a destructor must not throw.
    fs::remove_all(root_, ignored);
}

std::string Sandbox::path(std::string_view relative) const {
    return root_ + "/" + std::string(relative);
}

void Sandbox::requireInside(const std::string& location) const {
    if (!isInside(location, root_)) refuse(location + " lies outside " + root_);
}

void requireInsideTestCommand(const std::string& location) {
    const std::string outer = fs::canonical(outerSandbox()).string();
    if (!isInside(location, outer)) refuse(location + " lies outside " + outer);
}

std::unique_ptr<Shell> sandboxShell(const Sandbox& sandbox) {
    return std::make_unique<LinuxShell>(sandbox.path("no-mount-table"));
}

}  // namespace smetko::test
