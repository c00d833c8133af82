#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <vector>

#include "support/run_program.h"

extern char** environ;

namespace smetko::test {

namespace {

pid_t start(const std::string& arguments) {
    std::vector<std::string> words{SMETKO_PROGRAM};
    std::istringstream split(arguments);
    for (std::string word; split >> word;) words.push_back(word);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // no display in tests
    pid_t child = 0;
    if (posix_spawn(&child, SMETKO_PROGRAM, nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return child;
}

// Waits for the child until the time is up: true when it ended (status set).
bool waitFor(pid_t child, std::chrono::milliseconds time, int& status) {
    const auto deadline = std::chrono::steady_clock::now() + time;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void end(pid_t child) {
    int status = 0;
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
}

}  // namespace

int runProgram(const std::string& arguments, int timeoutSeconds) {
    const pid_t child = start(arguments);
    if (child < 0) return -1;
    int status = 0;
    if (!waitFor(child, std::chrono::seconds(timeoutSeconds), status)) {
        end(child);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool programLives(const std::string& arguments, int milliseconds) {
    const pid_t child = start(arguments);
    if (child < 0) return false;
    int status = 0;
    if (!waitFor(child, std::chrono::milliseconds(milliseconds), status)) {
        end(child);
        return true;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace smetko::test
