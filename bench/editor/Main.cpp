// The editor's benchmark: opening a large collection and showing the main window, against the
// store's load alone; then moving through the key list (each step with its repaint and the
// layout rule). Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
//
//   zb_bench_editor --collection FILE.cds [--reps N] [--steps N] [--out FILE]
// XDG_DATA_HOME must name a scratch folder: the engine keeps its registration record there.
#include <QApplication>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Program.h"
#include "RefusingDialogs.h"
#include "Searches.h"
#include "Unit1.h"
#include "db/ClientDataSet.h"
#include "db/EngineLoader.h"
#include "forms/Application.h"
#include "measure/Stats.h"
#include "measure/Units.h"
#include "runner/ChildProcess.h"
#include "store/Unit2.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

constexpr double kOpenFactor = 1.5;  // opening and showing, against the store's load alone
// Applied to the slowest press of each kind and to the slowest run of the layout rule, so one slow
// step is enough for a MISS.
constexpr double kStepLimit = 5e-3;  // seconds a step through the key list may take

fs::path registryRoot() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // An empty value is refused like an unset one, as it would give the relative path registry in
    // whatever folder is current.
    if (!xdg || !*xdg) throw std::runtime_error("XDG_DATA_HOME must name a scratch folder");
    return fs::path(xdg) / "registry";
}

// Writes one name and value per line for the parent process; compare() asks for the figures by
// these names, so both ends must change together. Nine digits keep record counts below a thousand
// million exact.
void print(const std::string& name, double value) {
    std::printf("%s %.9g\n", name.c_str(), value);
}

int storeLoad(const std::string& file) {
    db::EngineLoader engine(registryRoot(), db::EngineLoader::ExecutableFolder());
    auto store = db::ClientDataSet::MakeBuiltIn(engine, "cdsZB");
    store->Open();
    // The engine and Open() are ready before the watch starts, so load_s is LoadFromFile alone.
    Stopwatch watch;
    store->LoadFromFile(file);
    print("load_s", watch.seconds());
    print("records", static_cast<double>(store->RecordCount()));
    return 0;
}

// Presses `key` in the key list `times` times; each step is timed until the events it caused
// (the move, the after-scroll layout rule, the repaint) have been handled.
// Wall time is what the user waits for; the processor time of this process shows how much of it
// was our work when other programs share the machine.
struct Steps {
    std::vector<double> wall, cpu;
};

Steps pressKeys(QWidget& grid, Qt::Key key, int times,
                Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Steps steps;
    for (int i = 0; i < times; ++i) {
        const double cpuBefore = processCpuSeconds();
        Stopwatch watch;
        QTest::keyClick(&grid, key, modifiers);
        // Handles what the key press left posted, such as the repaint; without this it would be
        // charged to the next step.
        QCoreApplication::processEvents();
        steps.wall.push_back(watch.seconds());
        steps.cpu.push_back(processCpuSeconds() - cpuBefore);
    }
    return steps;
}

// compare() rebuilds these names from the same kinds. For a single press, as with Ctrl+End, the
// median, p99 and maximum are the same value.
void printSteps(const std::string& name, const Steps& steps) {
    print("step_" + name + "_median_s", median(steps.wall));
    print("step_" + name + "_p99_s", quantile(steps.wall, 0.99));
    print("step_" + name + "_max_s", quantile(steps.wall, 1.0));
    print("step_" + name + "_cpu_median_s", median(steps.cpu));
    print("step_" + name + "_cpu_max_s", quantile(steps.cpu, 1.0));
    print("step_" + name + "_count", static_cast<double>(steps.wall.size()));
}

// Stops the run when the presses did not lead to the expected record, so that times of keys
// without effect are not reported. Positions count from 0.
void requireAt(db::ClientDataSet& store, int64_t position, const char* after) {
    if (store.RecNo() != position)
        throw std::runtime_error(std::string("after ") + after + " the current record is " +
                                 std::to_string(store.RecNo()) + ", expected " +
                                 std::to_string(position));
}

void moveThroughKeyList(Program& program, int steps) {
    TForm1& form = *program.Form1;
    db::ClientDataSet& store = program.dmZB->cdsZB;
    QWidget& grid = *form.ui.DBGrid1;
    grid.setFocus();
    const int64_t last = store.RecordCount() - 1;

    // Each group starts where the one before it ended: Down needs the list at record 0 on entry,
    // and Up comes after Ctrl+End so that it has rows to climb.
    printSteps("down", pressKeys(grid, Qt::Key_Down, steps));
    // With 200 steps, a store of 1000 records ends at 200 and one of 50 at 49, its last.
    requireAt(store, std::min<int64_t>(steps, last), "the Down steps");
    // A fifth of the steps, 40 for 200; run() insists on at least 5 so that there is a press to
    // time.
    printSteps("pagedown", pressKeys(grid, Qt::Key_PageDown, steps / 5));
    printSteps("ctrl-end", pressKeys(grid, Qt::Key_End, 1, Qt::ControlModifier));
    requireAt(store, last, "Ctrl+End");
    printSteps("up", pressKeys(grid, Qt::Key_Up, steps / 5));
    printSteps("ctrl-home", pressKeys(grid, Qt::Key_Home, 1, Qt::ControlModifier));
    requireAt(store, 0, "Ctrl+Home");

    // The layout rule alone, on records with and without a picture.
    std::vector<double> rule;
    for (int i = 0; i < steps; ++i) {
        // The stride scatters the visits over the collection: with 100000 records they go 0, 7919,
        // 15838, and the fourteenth wraps to 2947. The cast comes before the multiplication so
        // that a large step count does not overflow int.
        store.MoveTo(static_cast<int64_t>(i) * 7919 % (last + 1));
        // The move's own events are handled before the watch starts, which leaves only UpravVizaz
        // in the time.
        QCoreApplication::processEvents();
        Stopwatch watch;
        program.dmZB->UpravVizaz();
        rule.push_back(watch.seconds());
    }
    print("layout_median_s", median(rule));
    print("layout_max_s", quantile(rule, 1.0));
}

// The editor as it starts: a program folder whose default database file is the collection,
// started from that folder, where it also finds the help file.
int openWindow(int argc, char** argv, const std::string& file, int steps) {
    // Made absolute before the current folder changes below; grep gets this path later, and a
    // relative one would no longer lead to the file.
    const std::string collection = fs::absolute(file).string();
    const fs::path folder =
        fs::absolute(fs::path(file).parent_path() / ("editor-" + std::to_string(::getpid())));
    fs::create_directories(folder);
    fs::create_symlink(fs::absolute(file), folder / "Zemboria.cds");
    fs::create_symlink(db::EngineLoader::ExecutableFolder() / "zembor_hlp.RTF",
                       folder / "zembor_hlp.RTF");
    // Removes the folder on return and on an exception. Being declared before the dialogs, the
    // engine and the program, it is destroyed after them, so the folder lasts as long as they do.
    // remove_all deletes the links, not the files they point to.
    struct RemoveFolder {
        fs::path path;
        ~RemoveFolder() { fs::remove_all(path); }
    } removeFolder{folder};

    RefusingDialogs dialogs;
    forms::Application app(argc, argv, dialogs);
    db::EngineLoader engine(registryRoot(), db::EngineLoader::ExecutableFolder());
    const zemboria::ProgramFiles files{QString::fromStdString((folder / "zemboria").string())};

    fs::current_path(folder);

    // The application object and the engine are made beforehand, as storeLoad() makes its engine,
    // so both times leave the engine's construction out.
    Stopwatch watch;
    std::unique_ptr<Program> program = StartUp(files, dialogs, engine);
    program->Form1->show();
    if (!QTest::qWaitForWindowExposed(program->Form1.get()))
        throw std::runtime_error("the main window was not shown");
    QCoreApplication::processEvents();
    print("open_s", watch.seconds());
    print("records", static_cast<double>(program->dmZB->cdsZB.RecordCount()));
    if (!dialogs.asked().isEmpty())
        throw std::runtime_error("the editor asked: " + dialogs.asked().join("; ").toStdString());

    if (steps > 0) {
        moveThroughKeyList(*program, steps);
        measureSearches(*program, dialogs, collection);
    }
    // measureSearches() clears the messages it expects from the record, so whatever is left here
    // was unexpected.
    if (!dialogs.asked().isEmpty())
        throw std::runtime_error("the editor asked: " + dialogs.asked().join("; ").toStdString());
    return 0;
}

// Only a word for the table: a MISS does not change the exit code.
std::string verdict(bool met) {
    return met ? "PASS" : "MISS";
}

int compare(const std::string& file, size_t reps, int steps, const std::string& out) {
    std::vector<double> loads, opens;
    Figures moving;
    double records = 0;
    for (size_t i = 0; i < reps; ++i) {
        const Figures load = runChild({"store-load", file});
        // Only the first window run gets the steps; the others receive 0 and measure the opening
        // alone, which is why the first run's figures are kept in `moving`. Load and window take
        // turns, so a slow spell of the machine touches both sides.
        const Figures window = runChild({"window", file, std::to_string(i == 0 ? steps : 0)});
        // Both counts are whole numbers printed the same way, so exact comparison works. If they
        // differed, the two times would not be for the same content.
        if (figure(load, "records") != figure(window, "records"))
            throw std::runtime_error("the editor and the store hold different record counts");
        records = figure(load, "records");
        loads.push_back(figure(load, "load_s"));
        opens.push_back(figure(window, "open_s"));
        if (i == 0) moving = window;
    }
    const double load = median(loads), open = median(opens);

    std::ostringstream table;
    table << "| editor, " << static_cast<long long>(records)
          << " entries | median | p99 | max | processor time, median / max | reference | target "
             "| result |\n"
          << "|---|--:|--:|--:|--:|---|---|---|\n"
          << "| open the collection and show the main window | " << duration(open)
          << " | | | | store load alone " << duration(load) << " (" << format("%.2fx", open / load)
          << ") | ≤ 1.5x load | " << verdict(open <= kOpenFactor * load) << " |\n";
    for (const char* kind : {"down", "pagedown", "ctrl-end", "up", "ctrl-home"}) {
        const std::string prefix = std::string("step_") + kind;
        const double max = figure(moving, prefix + "_max_s");
        table << "| key list step: " << kind << " (x"
              << static_cast<int>(figure(moving, prefix + "_count")) << ") | "
              << duration(figure(moving, prefix + "_median_s")) << " | "
              << duration(figure(moving, prefix + "_p99_s")) << " | " << duration(max) << " | "
              << duration(figure(moving, prefix + "_cpu_median_s")) << " / "
              << duration(figure(moving, prefix + "_cpu_max_s")) << " | | < 5 ms every step | "
              << verdict(max < kStepLimit) << " |\n";
    }
    const double ruleMax = figure(moving, "layout_max_s");
    table << "| layout rule UpravVizaz alone | " << duration(figure(moving, "layout_median_s"))
          << " | | " << duration(ruleMax) << " | | | < 5 ms | " << verdict(ruleMax < kStepLimit)
          << " |\n";
    searchTable(table, moving);
    table << "\nOpen and load: median of " << reps
          << " runs, each in a fresh process, warm cache; a step is one key press in the key "
             "list until its events (move, layout rule, repaint) are handled, offscreen.\n";
    std::cout << table.str();
    if (!out.empty()) {
        // Appends, so the tables of several runs can collect in one file, with a blank line before
        // each.
        std::ofstream file(out, std::ios::app);
        file << "\n" << table.str();
    }
    return 0;
}

int run(int argc, char** argv) {
    std::string file, out;
    size_t reps = 3;
    int steps = 200;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i], value = argv[i + 1];
        if (arg == "--collection")
            file = value;
        else if (arg == "--reps")
            reps = std::stoul(value);
        else if (arg == "--steps")
            steps = std::stoi(value);
        else if (arg == "--out")
            out = value;
        else
            throw std::invalid_argument("unknown argument " + arg);
    }
    if (file.empty() || reps == 0 || steps < 5)
        throw std::invalid_argument(
            "usage: zb_bench_editor --collection FILE [--reps N] [--steps N (>= 5)] [--out FILE]");
    return compare(file, reps, steps, out);
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    try {
        // The program plays two parts: started with child, a kind and a file, it takes one
        // measurement and prints its figures; otherwise it is the parent that compares them. The
        // window kind also takes the number of steps.
        if (argc >= 4 && std::string(argv[1]) == "child") {
            const std::string kind = argv[2];
            if (kind == "store-load" && argc == 4) return bench::storeLoad(argv[3]);
            if (kind == "window" && argc == 5) {
                // Must be set before the QApplication is built, as Qt picks its platform then; a
                // value given by the caller stays.
                if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
                // Qt is shown the program name alone, so it does not take the child's arguments
                // for its own options.
                int qtArgc = 1;
                return bench::openWindow(qtArgc, argv, argv[3], std::stoi(argv[4]));
            }
            throw std::invalid_argument("unknown measurement");
        }
        return bench::run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "zb_bench_editor: " << e.what() << "\n";
        return 1;
    }
}
