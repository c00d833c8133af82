/*
 * Sets policy values through files: the mandatory one under an /etc private to this process, the
 * recommended one in the first configuration folder, which has to lie in the test's sandbox.
 * enterPrivateEtc has to succeed first: until then the shared reason text is not empty, setPolicy
 * aborts and clearPolicies does nothing.
 */
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/linux/environment.h"
#include "platform/linux/ini_format.h"
#include "support/policy_places.h"
#include "support/sandbox.h"

namespace smetko::test {
namespace {

std::string missing = "the test did not enter a private /etc";

// Takes every place but the mandatory one for the recommended file, so callers rule out the user's
// places first.
std::string placeFile(PolicyPlace place) {
    if (place == PolicyPlace::MachineMandatory) return "/etc/smetko/policy.ini";
    const std::string folder = linux_env::configDirs().front();
    requireInsideTestCommand(folder);
    return folder + "/Smetko/Smetko.ini";
}

}  // namespace

void enterPrivateEtc() {
    // Only root can stand for root here: in a user namespace the folders above /etc belong to no
    // one the namespace knows.
    if (geteuid() != 0) {
        missing = "the administrator's files are root's";
        return;
    }
    // The order matters: the process leaves the shared mount namespace, then makes its mounts
    // private so that nothing propagates back, and only then covers /etc. The new /etc is empty,
    // hence the mkdir.
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", "/etc", "tmpfs", 0, "mode=0755") != 0 || mkdir("/etc/smetko", 0755) != 0) {
        missing = "no private /etc here";
        return;
    }
    missing.clear();
}

std::string policyPlacesMissing() {
    return missing;
}

bool systemHas(PolicyPlace place) {
    return place == PolicyPlace::MachineMandatory || place == PolicyPlace::MachineRecommended;
}

void setPolicy(PolicyPlace place, std::string_view section, std::string_view key,
               std::string_view value, bool) {
    if (!missing.empty() || !systemHas(place)) std::abort();
    const std::string file = placeFile(place);
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    // The file is read, changed and written whole, so values set earlier stay. On the first call
    // there is no file and the document starts from empty text.
    std::stringstream read;
    read << std::ifstream(file).rdbuf();
    ini::Document document = ini::parse(read.str());
    document.set(section, key, ini::encodeText(value));
    std::ofstream(file, std::ios::trunc) << ini::serialise(document);
    // Gives the file the same mode whatever the umask of the test run.
    chmod(file.c_str(), 0644);
}

std::string machineLogonEntry() {
    const std::string folder = linux_env::configDirs().front() + "/autostart";
    requireInsideTestCommand(folder);
    std::filesystem::create_directories(folder);
    return folder + "/Smetko.desktop";
}

void clearPolicies() {
    if (!missing.empty()) return;
    std::remove(placeFile(PolicyPlace::MachineMandatory).c_str());
    // The recommended file lies in a test's sandbox, and goes with it otherwise.
    if (std::getenv("XDG_CONFIG_DIRS") != nullptr)
        std::remove(placeFile(PolicyPlace::MachineRecommended).c_str());
}

}  // namespace smetko::test
