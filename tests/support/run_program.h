#pragma once

#include <string>

namespace smetko::test {

// Runs the built program with the argument text in this process's (sandboxed) environment,
// waits for it and gives its exit code; -1 when it could not be started or did not end in time.
int runProgram(const std::string& arguments, int timeoutSeconds = 60);

// Linux: runs the built program for a while: true when it ended with exit code 0 or was still
// running when the time was up (it is then ended); false when it died or failed.
bool programLives(const std::string& arguments, int milliseconds);

// Runs the built program with the argument text (on Linux with no display at all), and gives
// what it printed; `exitCode` is -1 when it could not be started, died or did not end in time.
// What it printed as errors goes to `errors` when given, else with the rest.
std::string programOutput(const std::string& arguments, int& exitCode, int timeoutSeconds = 60,
                          std::string* errors = nullptr);

}  // namespace smetko::test
