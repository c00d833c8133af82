#pragma once
// The benchmark programs' guard: they touch nothing outside the folder SMETKO_BENCH_SANDBOX names.
#include <limits.h>
#include <stdlib.h>

#include <string>

namespace smetko::bench {

// SMETKO_BENCH_SANDBOX resolved, or "" when it names no existing folder.
inline std::string sandboxFolder() {
    char resolved[PATH_MAX];
    const char* given = getenv("SMETKO_BENCH_SANDBOX");
    return given != nullptr && realpath(given, resolved) != nullptr ? resolved : "";
}

// Whether `location` resolves to the sandbox or to a place inside it.
inline bool inside(const char* location, const std::string& sandbox) {
    char resolved[PATH_MAX];
    if (location == nullptr || sandbox.empty() || realpath(location, resolved) == nullptr)
        return false;
    const std::string path = resolved;
    return path == sandbox || path.starts_with(sandbox + "/");
}

}  // namespace smetko::bench
