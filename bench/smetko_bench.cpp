// smetko-bench empty FOLDER: empties FOLDER exactly as the selected-folder step does.
// smetko-bench sweep FOLDER: sweeps FOLDER exactly as the Internet cache step does.
// Refuses to run unless SMETKO_BENCH_SANDBOX names a folder holding FOLDER and every location
// the program resolves (HOME, XDG_*, TMPDIR). Prints nothing but errors.
#include <limits.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "cleaning/cleaning_steps.h"
#include "platform/platform.h"

namespace {

bool inside(const char* location, const std::string& sandbox) {
    char resolved[PATH_MAX];
    if (location == nullptr || realpath(location, resolved) == nullptr) return false;
    const std::string path = resolved;
    return path == sandbox || path.starts_with(sandbox + "/");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "empty") != 0 && std::strcmp(argv[1], "sweep") != 0)) {
        std::fprintf(stderr, "usage: smetko-bench empty|sweep FOLDER\n");
        return 2;
    }
    char sandbox[PATH_MAX];
    const char* given = std::getenv("SMETKO_BENCH_SANDBOX");
    if (given == nullptr || realpath(given, sandbox) == nullptr) {
        std::fprintf(stderr, "smetko-bench: SMETKO_BENCH_SANDBOX must name an existing folder\n");
        return 2;
    }
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                 "XDG_RUNTIME_DIR", "TMPDIR"}) {
        if (!inside(std::getenv(variable), sandbox)) {
            std::fprintf(stderr, "smetko-bench: %s lies outside the sandbox\n", variable);
            return 2;
        }
    }
    if (!inside(argv[2], sandbox)) {
        std::fprintf(stderr, "smetko-bench: %s lies outside the sandbox\n", argv[2]);
        return 2;
    }

    auto fileSystem = smetko::platform::createFileSystem();
    if (std::strcmp(argv[1], "empty") == 0) {
        smetko::emptyFolder(*fileSystem, argv[2]);
        return 0;
    }
    auto store = smetko::platform::openSettingsStore();
    auto shell = smetko::platform::createShell();
    smetko::CleaningSteps steps(*store, *shell);
    steps.loadFields(std::move(fileSystem));
    auto folder = steps.fileSystem->GetFolder(argv[2]);
    if (!folder) {
        std::fprintf(stderr, "smetko-bench: cannot open %s\n", argv[2]);
        return 1;
    }
    steps.fileSystem->beginStep();
    steps.ListDisk(*folder);
    return 0;
}
