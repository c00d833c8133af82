#include <windows.h>

#include <filesystem>

#include "support/run_program.h"
#include "support/shell_win32.h"

namespace smetko::test {

int runProgram(const std::string& arguments, int timeoutSeconds) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::filesystem::path program =
        (std::filesystem::path(self).parent_path() / SMETKO_PROGRAM_FROM_TESTS).lexically_normal();
    return runAndWait(program.wstring(), std::wstring(arguments.begin(), arguments.end()),
                      timeoutSeconds);
}

}  // namespace smetko::test
