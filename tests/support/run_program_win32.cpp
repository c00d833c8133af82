/*
 * Starts the program under test as a child process and reports its exit code, or its exit code
 * together with what it wrote. The executable is found relative to the running test's own file, so
 * the current folder does not matter. For captured output the order is fixed: make the pipes,
 * start the child, close this side's write ends, read to the end, then ask for the exit code.
 */
#include <windows.h>

#include <filesystem>

#include "support/run_program.h"
#include "support/shell_win32.h"

namespace smetko::test {

namespace {

std::wstring programPath() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // lexically_normal folds any ".." in the joined path as text, without looking at the disk.
    return (std::filesystem::path(self).parent_path() / SMETKO_PROGRAM_FROM_TESTS)
        .lexically_normal()
        .wstring();
}

// All that comes through the pipe until its other end is closed.
std::string readAll(HANDLE pipe) {
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    return text;
}

}  // namespace

int runProgram(const std::string& arguments, int timeoutSeconds) {
    // The argument text is widened char by char, so it has to be plain ASCII.
    return runAndWait(programPath(), std::wstring(arguments.begin(), arguments.end()),
                      timeoutSeconds);
}

std::string programOutput(const std::string& arguments, int& exitCode, int timeoutSeconds,
                          std::string* errors) {
    // Stays -1 when the pipe or the child cannot be made, or the wait does not succeed.
    exitCode = -1;
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE output[2] = {};  // read, write
    HANDLE errorOutput[2] = {};
    if (!CreatePipe(&output[0], &output[1], &inherited, 0)) return {};
    // The pipe is made with both ends inheritable; this keeps the read end out of the child.
    SetHandleInformation(output[0], HANDLE_FLAG_INHERIT, 0);
    if (errors != nullptr && CreatePipe(&errorOutput[0], &errorOutput[1], &inherited, 0))
        SetHandleInformation(errorOutput[0], HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output[1];
    // Without an error pipe both streams share one, so error text then appears in the returned
    // text.
    startup.hStdError = errorOutput[1] != nullptr ? errorOutput[1] : output[1];
    const std::wstring program = programPath();
    std::wstring commandLine =
        L"\"" + program + L"\" " + std::wstring(arguments.begin(), arguments.end());
    PROCESS_INFORMATION child{};
    const bool started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        0, nullptr, nullptr, &startup, &child);
    // ReadFile reports the end only once every write handle is closed, this process's copies
    // included; left open, they would keep readAll waiting forever.
    CloseHandle(output[1]);
    if (errorOutput[1] != nullptr) CloseHandle(errorOutput[1]);
    std::string text;
    if (started) {
        text = readAll(output[0]);
        if (errorOutput[0] != nullptr) *errors = readAll(errorOutput[0]);
        DWORD code = 0;
        if (WaitForSingleObject(child.hProcess, static_cast<DWORD>(timeoutSeconds) * 1000) ==
                WAIT_OBJECT_0 &&
            GetExitCodeProcess(child.hProcess, &code)) {
            exitCode = static_cast<int>(code);
        } else {
            TerminateProcess(child.hProcess, 1);
        }
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
    }
    CloseHandle(output[0]);
    if (errorOutput[0] != nullptr) CloseHandle(errorOutput[0]);
    return text;
}

}  // namespace smetko::test
