/*
 * Starts the running executable again with "child" and the given arguments, its stdout tied to a
 * pipe, and turns what it prints into a map of figures. runChild reads the pipe to its end or to
 * the deadline, then reaps the child, and parses the text only after exit status 0, so a failed or
 * stopped child yields no partial figures. figure looks a value up and throws when it is absent.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace bench {

namespace {

// Stops at the first pair that does not fit; a name given twice keeps its last value.
Figures parse(const std::string& text) {
    Figures figures;
    std::istringstream lines(text);
    std::string name;
    double value;
    while (lines >> name >> value) figures[name] = value;
    return figures;
}

std::string describe(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& a : args) text += (text.empty() ? "" : " ") + a;
    return text;
}

}  // namespace

Figures runChild(const std::vector<std::string>& args, double timeLimit) {
    int out[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy that dup2 makes on stdout
    // lacks that flag and survives.
    if (::pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe: " + std::string(strerror(errno)));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);

    std::vector<std::string> argv{"/proc/self/exe", "child"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);

    pid_t pid = 0;
    const int rc = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, raw.data(), environ);
    // After the spawn this process must give up its write end, or read would never report end of
    // file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        throw std::runtime_error("cannot start the runner again: " + std::string(strerror(rc)));
    }

    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeLimit);
    std::string text;
    char chunk[4096];
    bool timedOut = false;
    for (;;) {
        if (timeLimit > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd ready{out[0], POLLIN, 0};
            // Less than a whole millisecond left is cut to 0 and counts as expired.
            if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) == 0) {
                ::kill(pid, SIGKILL);
                timedOut = true;
                break;
            }
        }
        const ssize_t n = ::read(out[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(chunk, static_cast<size_t>(n));
    }
    ::close(out[0]);

    int status = 0;
    // Runs after a kill too, so the child does not stay behind as a zombie.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut)
        throw ChildTimedOut("stopped after " + std::to_string(static_cast<int>(timeLimit)) +
                            " s: " + describe(args));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("measurement failed: " + describe(args));
    return parse(text);
}

double figure(const Figures& figures, const std::string& name) {
    const auto it = figures.find(name);
    if (it == figures.end()) throw std::runtime_error("measurement gave no figure " + name);
    return it->second;
}

}  // namespace bench
