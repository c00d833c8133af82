/*
 * Starts the built program as a child process and turns its end into an exit code, its text or a
 * yes or no. The public functions share one path: start spawns the child, waitFor polls it until a
 * deadline, and end kills and reaps one that overran. Giving start an output descriptor also
 * selects the environment without a display.
 */
#include <fcntl.h>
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

pid_t start(const std::string& arguments, int outputFd = -1, int errorFd = -1) {
    std::vector<std::string> words{SMETKO_PROGRAM};
    std::istringstream split(arguments);
    // Splits at white space and knows no quotes: "--dry-run /u3" gives two arguments, and one
    // argument cannot hold a space.
    for (std::string word; split >> word;) words.push_back(word);
    std::vector<char*> argv;
    // Pointers are taken once the list is complete, since a growing vector would move the strings
    // and leave them dangling.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // The last argument 0 keeps a value that is already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // no display in tests
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::vector<char*> environment;
    std::vector<std::string> kept;
    if (outputFd >= 0) {
        // The pipe ends are close-on-exec, but the copies made by dup2 are not, so the child keeps
        // just its standard streams.
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
        if (errorFd >= 0) posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO);
        // Without any display: a window the program tried to open would end it with an error.
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const std::string text = *variable;
            if (!text.starts_with("QT_QPA_PLATFORM=") && !text.starts_with("DISPLAY=") &&
                !text.starts_with("WAYLAND_DISPLAY="))
                kept.push_back(text);
        }
        // As with the arguments, the strings are all in place before their addresses are taken;
        // they have to outlive the spawn call.
        for (std::string& text : kept) environment.push_back(text.data());
        environment.push_back(nullptr);
    }
    pid_t child = 0;
    const int failed = posix_spawn(&child, SMETKO_PROGRAM, &actions, nullptr, argv.data(),
                                   outputFd >= 0 ? environment.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number instead of -1, so anything but 0 means that there is no
    // child.
    return failed != 0 ? -1 : child;
}

// Waits for the child until the time is up: true when it ended (status set).
bool waitFor(pid_t child, std::chrono::milliseconds time, int& status) {
    const auto deadline = std::chrono::steady_clock::now() + time;
    // With WNOHANG the result is 0 while the child runs. The child is asked before the clock, so
    // one that has already ended is found even when the time is up. Success also reaps it, so its
    // pid must not be used afterwards.
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// For a child that waitFor gave up on: it is not reaped yet, so the pid is still its own. The
// second wait keeps it from staying a zombie.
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
    // A child ended by a signal has no exit code and gives -1 as well.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string programOutput(const std::string& arguments, int& exitCode, int timeoutSeconds,
                          std::string* errors) {
    exitCode = -1;
    int ends[2];
    int errorEnds[2] = {-1, -1};
    if (pipe2(ends, O_CLOEXEC) != 0) return {};
    if (errors != nullptr && pipe2(errorEnds, O_CLOEXEC) != 0) return {};
    const pid_t child = start(arguments, ends[1], errorEnds[1]);
    // This process has to drop its own write ends, or the reads below would never see the end of
    // the stream.
    close(ends[1]);
    if (errorEnds[1] >= 0) close(errorEnds[1]);
    std::string output;
    if (child >= 0) {
        // Read to the end while it runs: a full pipe would stop it (what it tells is short).
        char buffer[4096];
        for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;)
            output.append(buffer, static_cast<std::size_t>(got));
        for (ssize_t got;
             errors != nullptr && (got = read(errorEnds[0], buffer, sizeof buffer)) > 0;)
            errors->append(buffer, static_cast<std::size_t>(got));
        int status = 0;
        if (!waitFor(child, std::chrono::seconds(timeoutSeconds), status)) {
            end(child);
        } else if (WIFEXITED(status)) {
            exitCode = WEXITSTATUS(status);
        }
    }
    close(ends[0]);
    if (errorEnds[0] >= 0) close(errorEnds[0]);
    return output;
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
