#include "Searches.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "Program.h"
#include "RefusingDialogs.h"
#include "Unit1.h"
#include "data/Entries.h"
#include "db/ClientDataSet.h"
#include "forms/FindDialog.h"
#include "measure/Stats.h"
#include "measure/Units.h"
#include "richtext/QtString.h"
#include "store/Unit2.h"

namespace bench {
namespace {

// Texts that no description of the generator holds: one with letters that its words never use
// (found absent from the bytes alone) and one of its most common letters (every description is
// scanned).
const struct {
    // `name` becomes part of the figure names, as in find_short_rare_s, while `text` is searched
    // for and `label` is shown in the table.
    const char* name;
    const char* text;
    const char* label;
} kTexts[] = {{"rare", "qqxq", "letters that no description has"},
              {"common", "eaeaea", "common letters"}};
constexpr int64_t kShortRun = 100000;
constexpr int kPrefixLength = 4;
// The step with its repaint, as the user sees it: its median and its 99th percentile.
constexpr double kKeyStepMedianTarget = 1e-3;
constexpr double kKeyStepP99Target = 2e-3;
constexpr double kShortTarget = 0.5;
constexpr double kAllTarget = 5.0;

void print(const std::string& name, double value) {
    std::printf("%s %.9g\n", name.c_str(), value);
}

// Types the first letters of generator words and some texts that no key begins with into the
// search box, one key press at a time, then clears it; each press is timed with its events.
void keySearchSteps(TForm1& form) {
    QLineEdit& box = *form.ui.HladajEBX;
    QStringList texts;
    EntryGenerator generator;
    for (size_t i = 0; i < generator.words().size() && texts.size() < 40; i += 7)
        texts << richtext::StoredToQString(generator.words()[i]).left(kPrefixLength);
    texts << QStringLiteral("Qx'z") << QStringLiteral("ŽŽŽŽ") << QStringLiteral("a*b%");
    // Each step is timed twice: until the key press is handled (the search, the move, every
    // control loaded with the record found) and until the repaint that follows is done too.
    std::vector<double> steps, cpu, handled;
    box.setFocus();
    for (const QString& text : texts) {
        box.clear();
        for (const QChar ch : text) {
            const double cpuBefore = processCpuSeconds();
            Stopwatch watch;
            // A key press carrying the character, which may lie beyond ASCII.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(&box, &press);
            handled.push_back(watch.seconds());
            QCoreApplication::processEvents();
            steps.push_back(watch.seconds());
            cpu.push_back(processCpuSeconds() - cpuBefore);
        }
    }
    box.clear();
    print("keysearch_median_s", median(steps));
    print("keysearch_p99_s", quantile(steps, 0.99));
    print("keysearch_max_s", quantile(steps, 1.0));
    print("keysearch_cpu_median_s", median(cpu));
    print("keysearch_cpu_max_s", quantile(cpu, 1.0));
    print("keysearch_count", double(steps.size()));
    print("keysearch_handled_median_s", median(handled));
    print("keysearch_handled_p99_s", quantile(handled, 0.99));
    print("keysearch_handled_max_s", quantile(handled, 1.0));
}

// Wall and processor seconds of one find-next from the record at `from`.
std::pair<double, double> findNothingFrom(Program& program, RefusingDialogs& dialogs, int64_t from,
                                          const QString& text) {
    db::ClientDataSet& store = program.dmZB->cdsZB;
    TForm1& form = *program.Form1;
    // Moves to the start and lets the repaint finish before the clock runs.
    store.MoveTo(from);
    QCoreApplication::processEvents();
    form.FndDlg1->setFindText(text);
    const auto asked = dialogs.asked().size();
    const double cpuBefore = processCpuSeconds();
    Stopwatch watch;
    form.FndDlg1->findNext();
    QCoreApplication::processEvents();
    const double seconds = watch.seconds();
    const double cpu = processCpuSeconds() - cpuBefore;
    // Shows that the search really ran to the end: a match would have stopped it early and made
    // the time meaningless. Exactly one new message is accepted, and it must be the one that
    // reports no further match.
    if (store.RecNo() != store.RecordCount() - 1 || !store.Eof() ||
        dialogs.asked().size() != asked + 1 ||
        !dialogs.asked().back().endsWith(QStringLiteral("Žádný další výskyt hledaného výrazu !")))
        throw std::runtime_error("find-next did not end at the last record with its message");
    // Left in the list, the expected message would make openWindow() fail at its final check.
    dialogs.forget();
    return {seconds, cpu};
}

// Wall seconds of `grep -ci TEXT FILE`, what a user has at hand for the same question. Its count
// goes to a pipe: with its output on /dev/null, grep stops at the first match.
double grepSeconds(const std::string& file, const char* text) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("no pipe for grep");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string name = "grep", flags = "-ci", what = text, path = file;
    char* args[] = {name.data(), flags.data(), what.data(), path.data(), nullptr};
    Stopwatch watch;
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, "grep", &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    char count[64];
    while (failed == 0 && read(out[0], count, sizeof count) > 0) {
    }
    close(out[0]);
    if (failed != 0) throw std::runtime_error("grep could not be started");
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
        throw std::runtime_error("grep failed");
    return watch.seconds();
}

// Find-next over all records and grep over the file, alternately, a few times each.
constexpr int kGrepReps = 3;

}  // namespace

void measureSearches(Program& program, RefusingDialogs& dialogs, const std::string& file) {
    keySearchSteps(*program.Form1);
    const int64_t count = program.dmZB->cdsZB.RecordCount();
    const struct {
        const char* name;
        int64_t from;
    } runs[] = {{"short", std::max<int64_t>(0, count - kShortRun)}, {"all", 0}};
    for (const auto& text : kTexts) {
        for (const auto& run : runs) {
            const std::string name = std::string("find_") + run.name + "_" + text.name;
            // Over all records: the median of a few runs, each beside a grep of the whole file.
            const int reps = run.from == 0 ? kGrepReps : 1;
            std::vector<double> walls, cpus, greps;
            for (int i = 0; i < reps; ++i) {
                const auto [seconds, cpu] =
                    findNothingFrom(program, dialogs, run.from, QString::fromUtf8(text.text));
                walls.push_back(seconds);
                cpus.push_back(cpu);
                if (run.from == 0) greps.push_back(grepSeconds(file, text.text));
            }
            print(name + "_records", double(count - run.from));
            print(name + "_s", median(walls));
            print(name + "_cpu_s", median(cpus));
            if (!greps.empty()) print(std::string("grep_") + text.name + "_s", median(greps));
        }
    }
}

void searchTable(std::ostream& table, const Figures& figures) {
    auto verdict = [](double seconds, double target) {
        return seconds <= target ? "PASS" : "MISS";
    };
    const int count = static_cast<int>(figure(figures, "keysearch_count"));
    // The part of the step before Qt's repaint, shown to tell our handling from the painting.
    table << "| key search step in the window, until the key press is handled: search, move, key "
             "list, picture and description loaded (x"
          << count << ") | " << duration(figure(figures, "keysearch_handled_median_s")) << " | "
          << duration(figure(figures, "keysearch_handled_p99_s")) << " | "
          << duration(figure(figures, "keysearch_handled_max_s"))
          << " | | store's key search alone: zb_bench_micro Locate | part of the step below | |\n";
    const double stepMedian = figure(figures, "keysearch_median_s");
    const double stepP99 = figure(figures, "keysearch_p99_s");
    const bool stepMet = stepMedian <= kKeyStepMedianTarget && stepP99 <= kKeyStepP99Target;
    table << "| the same steps with the repaint that follows (x" << count << ") | "
          << duration(stepMedian) << " | " << duration(stepP99) << " | "
          << duration(figure(figures, "keysearch_max_s")) << " | "
          << duration(figure(figures, "keysearch_cpu_median_s")) << " / "
          << duration(figure(figures, "keysearch_cpu_max_s")) << " | | median ≤ "
          << duration(kKeyStepMedianTarget) << ", p99 ≤ " << duration(kKeyStepP99Target) << " | "
          << (stepMet ? "PASS" : "MISS") << " |\n";
    for (const auto& text : kTexts) {
        for (const char* run : {"short", "all"}) {
            const std::string name = std::string("find_") + run + "_" + text.name;
            const double seconds = figure(figures, name + "_s");
            const long long records = static_cast<long long>(figure(figures, name + "_records"));
            const double target = records <= kShortRun ? kShortTarget : kAllTarget;
            table << "| find-next finding nothing in " << records << " descriptions of 1 KB, \""
                  << text.text << "\" (" << text.label << ") | " << duration(seconds) << " | | | "
                  << duration(figure(figures, name + "_cpu_s")) << " | | ≤ " << duration(target)
                  << " | " << verdict(seconds, target) << " |\n";
        }
        const double all = figure(figures, std::string("find_all_") + text.name + "_s");
        const double grep = figure(figures, std::string("grep_") + text.name + "_s");
        table << "| the same over all records against `grep -ci " << text.text
              << "` over the collection file (" << duration(grep) << "), median of " << kGrepReps
              << " alternate runs | " << duration(all) << " | | | | grep " << duration(grep)
              << format(" (%.2fx)", all / grep) << " | ≤ grep | " << verdict(all, grep) << " |\n";
    }
}

}  // namespace bench
