// smetko-bench empty FOLDER: empties FOLDER exactly as the selected-folder step does.
// smetko-bench sweep FOLDER: sweeps FOLDER exactly as the Internet cache step does.
// smetko-bench bins TRASH: empties the trash TRASH (files/, info/) exactly as the recycle-bin
// step empties each trash; TRASH must be the home trash, $XDG_DATA_HOME/Trash.
// smetko-bench measure FOLDER: counts what emptying FOLDER would remove and free, as the windows'
// sizes and --dry-run do, deleting nothing; prints the items and the bytes.
// Refuses to run unless SMETKO_BENCH_SANDBOX names a folder holding FOLDER and every location
// the program resolves (HOME, XDG_*, TMPDIR). Prints nothing else but errors.
#include <limits.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "cleaning/cleaning_steps.h"
#include "platform/linux/environment.h"
#include "platform/linux/shell_linux.h"
#include "platform/platform.h"
#include "sandbox.h"

int main(int argc, char** argv) {
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode != "empty" && mode != "sweep" && mode != "bins" && mode != "measure") {
        std::fprintf(stderr, "usage: smetko-bench empty|sweep|bins|measure FOLDER\n");
        return 2;
    }
    const std::string sandbox = smetko::bench::sandboxFolder();
    if (sandbox.empty()) {
        std::fprintf(stderr, "smetko-bench: SMETKO_BENCH_SANDBOX must name an existing folder\n");
        return 2;
    }
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                 "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
        if (!smetko::bench::inside(std::getenv(variable), sandbox)) {
            std::fprintf(stderr, "smetko-bench: %s lies outside the sandbox\n", variable);
            return 2;
        }
    }
    if (!smetko::bench::inside(argv[2], sandbox)) {
        std::fprintf(stderr, "smetko-bench: %s lies outside the sandbox\n", argv[2]);
        return 2;
    }

    if (mode == "bins") {
        // The home trash only: no mount table, so no trash on another disk is looked for.
        char home[PATH_MAX];
        char given[PATH_MAX];
        const std::string trash = smetko::linux_env::dataHome() + "/Trash";
        if (realpath(trash.c_str(), home) == nullptr || realpath(argv[2], given) == nullptr ||
            std::strcmp(home, given) != 0) {
            std::fprintf(stderr, "smetko-bench: %s is not $XDG_DATA_HOME/Trash\n", argv[2]);
            return 2;
        }
        smetko::LinuxShell("/dev/null").emptyRecycleBins(0);
        return 0;
    }
    auto fileSystem = smetko::platform::createFileSystem();
    if (mode == "empty") {
        smetko::emptyFolder(*fileSystem, argv[2]);
        return 0;
    }
    if (mode == "measure") {
        fileSystem->setAction(smetko::Action::Measure);
        const smetko::StepResult result = smetko::emptyFolder(*fileSystem, argv[2]);
        std::printf("%llu %llu\n", static_cast<unsigned long long>(result.tally.removed),
                    static_cast<unsigned long long>(result.tally.bytes));
        return 0;
    }
    // The cache step sweeps the cache folder that the system names: this one.
    setenv("XDG_CACHE_HOME", argv[2], 1);
    auto store = smetko::platform::openSettingsStore();
    auto shell = smetko::platform::createShell();
    smetko::CleaningSteps steps(*store, *shell);
    steps.loadFields(std::move(fileSystem));
    const smetko::StepResult result = steps.internetStep();
    if (!result.ran) {
        std::fprintf(stderr, "smetko-bench: %s was not swept\n", argv[2]);
        return 1;
    }
    return 0;
}
