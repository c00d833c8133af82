// smetko-bench.exe empty FOLDER: empties FOLDER exactly as the selected-folder step does.
// smetko-bench.exe rd FOLDER: runs `cmd /c rd /s /q FOLDER`, the system's own way.
// smetko-bench.exe cmd: runs `cmd /c rem`, what starting cmd costs by itself.
// Prints the seconds the deletion (or the command, to its end) took, and the items the engine
// removed. Refuses unless SMETKO_BENCH_SANDBOX names a drive or folder holding FOLDER; the script
// that runs it keeps everything else of the machine off the prefix's drives.
#include "platform/win32/windows_api.h"

#include <cstdio>
#include <cwchar>
#include <string>

#include "cleaning/cleaning_steps.h"
#include "platform/platform.h"
#include "platform/win32/utf.h"
#include "support/shell_win32.h"

namespace {

double secondsSince(const LARGE_INTEGER& start) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart - start.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

std::wstring fullPath(const wchar_t* path) {
    wchar_t buffer[32768];
    const DWORD length = GetFullPathNameW(path, 32768, buffer, nullptr);
    return length > 0 && length < 32768 ? std::wstring(buffer, length) : std::wstring();
}

bool inside(const std::wstring& path, std::wstring sandbox) {
    if (path.empty() || sandbox.empty()) return false;
    if (sandbox.back() != L'\\') sandbox += L'\\';
    return path.size() > sandbox.size() &&
           _wcsnicmp(path.c_str(), sandbox.c_str(), sandbox.size()) == 0;
}

// Runs cmd.exe with the argument text to its end; the seconds it took.
double timedCmd(const std::wstring& arguments) {
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring cmd = std::wstring(system, length < MAX_PATH ? length : 0) + L"\\cmd.exe";
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    if (smetko::test::runAndWait(cmd, arguments, 24 * 3600) < 0) return -1;
    return secondsSince(start);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc >= 2 ? argv[1] : L"";
    if (mode == L"cmd" && argc == 2) {
        std::printf("%.4f\n", timedCmd(L"/c rem"));
        return 0;
    }
    if ((mode != L"empty" && mode != L"rd") || argc != 3) {
        std::fprintf(stderr, "usage: smetko-bench.exe empty|rd FOLDER | cmd\n");
        return 2;
    }
    const std::wstring folder = fullPath(argv[2]);
    wchar_t sandbox[32768];
    const DWORD length = GetEnvironmentVariableW(L"SMETKO_BENCH_SANDBOX", sandbox, 32768);
    if (length == 0 || length >= 32768 || !inside(folder, fullPath(sandbox))) {
        std::fprintf(stderr, "smetko-bench: the folder must lie inside SMETKO_BENCH_SANDBOX\n");
        return 2;
    }
    if (mode == L"rd") {
        std::printf("%.4f\n", timedCmd(L"/c rd /s /q \"" + folder + L"\""));
        return 0;
    }
    auto fileSystem = smetko::platform::createFileSystem();
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    const smetko::StepResult result =
        smetko::emptyFolder(*fileSystem, smetko::win32::utf8(folder));
    const double seconds = secondsSince(start);
    std::printf("%.4f %llu\n", seconds, static_cast<unsigned long long>(result.tally.removed));
    return result.ran ? 0 : 1;
}
