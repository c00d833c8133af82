// The check of a folder to empty, on any text: an accepted folder is an existing folder named by
// a full path, ends in "/", and is neither the root, nor the home folder or one holding it, nor a
// kernel folder. Runs in a sandbox of its own and never deletes.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/linux/file_system_linux.h"

namespace {

std::string sandboxHome;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Inside the folder the runner gives, never in the machine's own temporary folder.
    const char* outer = std::getenv("SMETKO_TEST_ROOT");
    if (outer == nullptr || outer[0] != '/') std::abort();
    std::string pattern = std::string(outer) + "/fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    const std::string root = pattern;
    sandboxHome = root + "/home";
    for (const char* folder :
         {"/home", "/home/.config", "/home/.config/Smetko", "/home/data", "/home/data/a b", "/tmp"})
        mkdir((root + folder).c_str(), 0700);
    setenv("HOME", sandboxHome.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (sandboxHome + "/.config").c_str(), 1);
    setenv("TMPDIR", (root + "/tmp").c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static smetko::LinuxFileSystem fileSystem;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const smetko::FolderCheck check =
        fileSystem.checkFolderToEmpty(text, smetko::FolderOrigin::User);
    if (!check) {
        if (!check.path.empty()) std::abort();
        return 0;
    }
    const std::string& folder = check.path;
    struct stat data_ {};
    if (folder.size() < 2 || folder.front() != '/' || folder.back() != '/' ||
        stat(folder.c_str(), &data_) != 0 || !S_ISDIR(data_.st_mode))
        std::abort();
    const std::string bare = folder.substr(0, folder.size() - 1);
    if ((sandboxHome + "/").starts_with(bare + "/")) std::abort();  // home or above it
    if (bare.starts_with("/proc") || bare.starts_with("/sys") || bare.starts_with("/dev"))
        std::abort();
    return 0;
}
