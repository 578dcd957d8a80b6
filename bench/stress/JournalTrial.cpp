/*
 * Kills the editor driver over and over and checks what its next start brings back. The run child
 * tells each command before and after carrying it out. The parent replays the returned ones on a
 * map and holds the unfinished one apart. After the kill a second child prints the restored
 * collection, which must equal the map with or without that unfinished command. What it printed
 * then becomes the model for the next round, so the rounds build on each other in one folder and
 * must run in order.
 */
#include "JournalTrial.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "db/EngineLoader.h"

namespace fs = std::filesystem;

namespace stress {

namespace {

using Collection = std::map<std::string, std::string>;

// Whoever calls Start must read `out` to its end, close it and wait for `pid`.
struct Child {
    pid_t pid = -1;
    FILE* out = nullptr;  // its standard output
};

// Starts the driver with `args`, its standard output on a pipe, its standard error into `err`.
Child Start(const std::vector<std::string>& args, const fs::path& err, bool first) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe");
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (e >= 0) ::dup2(e, 2);
        ::close(pipeFds[0]);
        // Set in the child after the fork, so the parent and later children don't inherit it. It
        // lets the driver accept an empty, newly created collection.
        if (first) ::setenv("ZB_TRIAL_FIRST", "1", 1);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // The parent's write end is closed by now, so the child's death brings end of file and ends
    // the reading loops.
    return {pid, ::fdopen(pipeFds[0], "r")};
}

// Gives nothing only at end of input; an empty line comes back as an empty string, and a last line
// without its newline still counts.
std::optional<std::string> ReadLine(FILE* in) {
    std::string line;
    for (int c; (c = std::fgetc(in)) != EOF;) {
        if (c == '\n') return line;
        line.push_back(static_cast<char>(c));
    }
    if (line.empty()) return std::nullopt;
    return line;
}

std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> parts;
    std::istringstream in(s);
    for (std::string p; std::getline(in, p, '\t');) parts.push_back(p);
    return parts;
}

// Applies one command line ("B A key<TAB>text" and so on) to `c`.
void Apply(const std::string& command, Collection& c) {
    // "B C k1<TAB>k2<TAB>text" gives op "C" and three arguments; "B X" is too short to have any.
    const std::string op = command.substr(2, 1);
    const std::vector<std::string> args =
        command.size() > 4 ? Split(command.substr(4)) : std::vector<std::string>{};
    if (op == "A" && args.size() == 2) {
        c[args[0]] = args[1];
    } else if (op == "C" && args.size() == 3) {
        // Erase comes first because the key may be unchanged: with k5 to k5 the other order would
        // lose the entry.
        c.erase(args[0]);
        c[args[1]] = args[2];
    } else if (op == "D" && args.size() == 1) {
        c.erase(args[0]);
    } else if (op == "X") {
        c.clear();
    } else if (op != "S") {
        throw std::runtime_error("unknown command from the driver: " + command);
    }
}

struct CheckResult {
    int status = -1;
    Collection collection;
    std::string messages;
};

CheckResult Check(const fs::path& driver, const fs::path& folder, bool first) {
    const fs::path err = folder / "check.err";
    Child child = Start({driver.string(), "check", folder.string()}, err, first);
    CheckResult r;
    // Read to the end before waiting: a child blocked on a full pipe would never exit.
    while (auto line = ReadLine(child.out)) {
        const auto parts = Split(*line);
        if (parts.size() == 2) r.collection[parts[0]] = parts[1];
    }
    std::fclose(child.out);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    // A death by signal reads as 128 plus its number, 139 for signal 11, apart from the driver's
    // own codes.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream in(err);
    std::ostringstream text;
    text << in.rdbuf();
    r.messages = text.str();
    return r;
}

// `returned` counts commands, the other fields trials; a correct trial killed between commands
// adds to neither in-flight count.
struct Tally {
    int trials = 0, returned = 0, inFlightKept = 0, inFlightDropped = 0, restoredShown = 0,
        wrong = 0, unreadable = 0;
};

}  // namespace

bool RunJournalTrial(const fs::path& folder, int trials, std::mt19937_64& random) {
    const fs::path driver = db::EngineLoader::ExecutableFolder() / "zb_journal_driver";
    if (!fs::exists(driver)) throw std::runtime_error("no " + driver.string());
    fs::create_directories(folder);
    // The settings name the collection file in the trial's folder.
    std::ofstream(folder / "zemboria.INI")
        << "[Data]\nPath=" << folder.string() << "/\nFile=Zemboria.cds\n";
    CheckResult start = Check(driver, folder, true);
    if (start.status != 0) throw std::runtime_error("the editor did not start: " + start.messages);
    Collection model = start.collection;

    Tally t;
    std::uniform_int_distribution<int> commands(0, 30);
    std::uniform_int_distribution<int> delay(0, 1500);
    for (int i = 0; i < trials; ++i) {
        ++t.trials;
        Child child = Start({driver.string(), "run", folder.string(), std::to_string(random())},
                            folder / "run.err", false);
        const int target = commands(random);
        int seen = 0;
        bool killed = false;
        std::optional<std::string> pending;
        Collection expected = model;
        auto take = [&](const std::string& line) {
            if (line.rfind("B ", 0) == 0) {
                pending = line;
            } else if (line == "E" && pending) {
                Apply(*pending, expected);
                pending.reset();
                ++t.returned;
                ++seen;
            }
        };
        // Reading goes on after the kill, since commands that returned during the delay are still
        // in the pipe and must count as expected.
        while (auto line = ReadLine(child.out)) {
            take(*line);
            // With target 3 the kill follows the third "E", with target 0 the "R"; the random
            // delay then lets it land inside a later command.
            if (!killed && (line == "R" ? target == 0 : seen >= target) &&
                (line == "R" || line == "E")) {
                std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
                ::kill(child.pid, SIGKILL);
                killed = true;
            }
        }
        std::fclose(child.out);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        // The driver's run loop has no end, so end of file without a kill means it failed.
        if (!killed) throw std::runtime_error("the driver ended by itself");

        // Both outcomes are right for a command cut short. A pending save changes neither map, so
        // it counts as dropped.
        Collection withPending = expected;
        if (pending) Apply(*pending, withPending);
        const CheckResult after = Check(driver, folder, false);
        // The driver exits with 3 when the collection file did not load.
        if (after.status == 3) {
            ++t.unreadable;
        } else if (after.status != 0) {
            throw std::runtime_error("the editor failed after a kill: " + after.messages);
        } else if (after.collection == expected) {
            if (pending) ++t.inFlightDropped;
        } else if (pending && after.collection == withPending) {
            ++t.inFlightKept;
        } else {
            ++t.wrong;
            std::fprintf(stderr, "journal trial %d: %zu entries back, %zu expected\n%s", i,
                         after.collection.size(), expected.size(), after.messages.c_str());
        }
        if (after.messages.find("Obnovené změny") != std::string::npos) ++t.restoredShown;
        // The check closed the window, which saved: that is the next trial's file.
        model = after.collection;
    }
    std::printf("%-22s %8s %9s %10s %11s %9s %6s %10s\n", "kind", "trials", "returned", "in flight",
                "in flight", "restored", "wrong", "unreadable");
    std::printf("%-22s %8s %9s %10s %11s %9s %6s %10s\n", "", "", "commands", "kept", "dropped",
                "shown", "", "file");
    std::printf("%-22s %8d %9d %10d %11d %9d %6d %10d\n", "journal (editor)", t.trials, t.returned,
                t.inFlightKept, t.inFlightDropped, t.restoredShown, t.wrong, t.unreadable);
    std::fflush(stdout);
    return t.wrong == 0 && t.unreadable == 0;
}

}  // namespace stress
