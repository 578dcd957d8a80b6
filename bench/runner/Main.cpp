// The side-by-side runner of `make bench`: for each collection size it generates the collection
// once, then measures our store, SQLite and the raw file cost, each in a fresh process, and prints
// one Markdown table with the targets.
//
//   zb_bench_table [--sizes 10000,100000,1000000] [--data DIR] [--reps N] [--large-reps N]
//                  [--posts N] [--xml-max N]
//                  [--no-cold] [--keep] [--generate-limit SECONDS] [--out FILE]
#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "Measurements.h"
#include "Results.h"
#include "measure/PageFaults.h"
#include "measure/Stats.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

struct Options {
    std::vector<size_t> sizes{10'000, 100'000, 1'000'000};
    fs::path data;
    size_t reps = 3;
    size_t largeReps = 1;  // at kLargeSize entries and more, where one run takes minutes
    size_t posts = 20'000;
    bool cold = true;
    bool keep = false;
    std::string out;
    double generateLimit = 600;  // seconds for building one collection by Append/Post
    size_t xmlMax = 100'000;     // largest size whose XML form is measured
};

constexpr size_t kLargeSize = 1'000'000;

// Average bytes an entry takes in a .cds or SQLite file, with room to spare.
constexpr double kBytesPerEntry = 2400;

[[noreturn]] void usage(const std::string& why) {
    throw std::invalid_argument(
        why +
        "\nusage: zb_bench_table [--sizes N,N,...] [--data DIR] "
        "[--reps N] [--large-reps N] [--posts N] [--xml-max N] [--no-cold] [--keep] "
        "[--generate-limit SECONDS] [--out FILE]");
}

// Accepts a string only as a whole: for "10k" stoull consumes 2 of 3 characters, so usage throws,
// as it does for 0. Text that does not start with a number makes stoull itself throw.
size_t positive(const std::string& text) {
    size_t used = 0;
    const unsigned long long value = std::stoull(text, &used);
    if (used != text.size() || value == 0) usage("not a positive number: " + text);
    return static_cast<size_t>(value);
}

Options parseOptions(int argc, char** argv) {
    Options o;
    const char* tmp = std::getenv("TMPDIR");
    o.data = fs::path(tmp && *tmp ? tmp : "/tmp") / "zb-bench";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i onto the value it returns, so the loop goes on with the flag after it; call it
        // once per flag.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--sizes") {
            // The given list replaces the default sizes and keeps its order; an empty item, as in
            // 10,,20, makes stoull throw.
            o.sizes.clear();
            std::istringstream list(value());
            for (std::string item; std::getline(list, item, ',');)
                o.sizes.push_back(positive(item));
        } else if (arg == "--data") {
            o.data = value();
        } else if (arg == "--reps") {
            o.reps = positive(value());
        } else if (arg == "--large-reps") {
            o.largeReps = positive(value());
        } else if (arg == "--posts") {
            o.posts = positive(value());
        } else if (arg == "--no-cold") {
            o.cold = false;
        } else if (arg == "--keep") {
            o.keep = true;
        } else if (arg == "--generate-limit") {
            o.generateLimit = static_cast<double>(positive(value()));
        } else if (arg == "--xml-max") {
            // Does not go through positive, so 0 is accepted and turns the XML part off, since
            // sizes are at least 1.
            o.xmlMax = std::stoull(value());
        } else if (arg == "--out") {
            o.out = value();
        } else {
            usage("unknown argument " + arg);
        }
    }
    return o;
}

void progress(size_t entries, const std::string& what) {
    std::cerr << "[" << entries << "] " << what << std::endl;
}

// Describes the host for the report; what /proc does not yield stays "unknown" rather than failing
// the run.
std::string machine() {
    std::string cpu = "unknown processor", memory = "unknown memory";
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);)
        if (line.rfind("model name", 0) == 0) {
            cpu = line.substr(line.find(':') + 2);
            break;
        }
    std::ifstream meminfo("/proc/meminfo");
    std::string name;
    double kilobytes = 0;
    // MemTotal is expected on the first line. The added half rounds to the nearest GiB: 16300000
    // kB is 15.54 GiB and prints as 16.
    if (meminfo >> name >> kilobytes && name == "MemTotal:")
        memory = std::to_string(static_cast<int>(kilobytes / 1024 / 1024 + 0.5)) + " GiB";
    return std::to_string(std::thread::hardware_concurrency()) + " cores (" + cpu + "), " + memory;
}

std::string loadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// Returns false when the kernel refuses, as it normally does without root. sync comes first
// because only clean pages can be dropped, and a freshly written collection could otherwise stay
// cached.
bool dropCaches() {
    ::sync();
    std::ofstream control("/proc/sys/vm/drop_caches");
    if (!control) return false;
    // 3 drops the page cache together with dentries and inodes; endl forces the write now, so that
    // a refusal shows in the stream state returned below.
    control << "3" << std::endl;
    return static_cast<bool>(control);
}

// Brings a file into the page cache without keeping it in this process.
void readThrough(const fs::path& file) {
    // The last block is usually short: read then fails but gcount is above 0, so the loop goes
    // round once more and ends at gcount 0.
    std::ifstream in(file, std::ios::binary);
    static char chunk[1 << 20];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    }
}

// Counts the blocks open to unprivileged users. A failed query gives 0, which makes run skip the
// size.
double freeBytes(const fs::path& folder) {
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) != 0) return 0;
    return static_cast<double>(info.f_bavail) * static_cast<double>(info.f_frsize);
}

// Calls before ahead of each repetition, not just once, because a run can itself change what the
// page cache holds. A failing child throws and discards the runs gathered so far.
std::vector<Figures> collect(size_t reps, const std::vector<std::string>& args,
                             const std::function<void()>& before) {
    std::vector<Figures> runs;
    for (size_t i = 0; i < reps; ++i) {
        before();
        runs.push_back(runChild(args));
    }
    return runs;
}

// Throws if a run lacks the figure. The median is a nearest rank, not a mean: of 4 values quantile
// takes index 0.5 * 3 + 0.5 = 2, the third smallest.
double medianOf(const std::vector<Figures>& runs, const std::string& name) {
    std::vector<double> values;
    for (const Figures& f : runs) values.push_back(figure(f, name));
    return median(values);
}

struct LoadRuns {
    std::vector<Figures> ours, sqlite, raw;
};

// Loads by the three sides, and the raw read into touched memory; the figures of the runs also
// carry the memory growth.
Sides measureLoads(size_t n, const fs::path& cds, const fs::path& sqlite, bool cold, size_t reps,
                   LoadRuns* runs) {
    const std::string count = std::to_string(n);
    // Returns the step that collect runs ahead of each child; it holds its own copy of the path
    // but refers to cold, so it must not outlive this call.
    const auto prepare = [&](const fs::path& file) {
        return [&, file] {
            if (cold) {
                dropCaches();
            } else {
                readThrough(file);
            }
        };
    };
    Sides s;
    LoadRuns r;
    r.ours = collect(reps, {"store-load", cds, count}, prepare(cds));
    r.sqlite = collect(reps, {"sqlite-load", sqlite, count}, prepare(sqlite));
    r.raw = collect(reps, {"raw-load", cds}, prepare(cds));
    s.ours = medianOf(r.ours, "load_s");
    s.sqlite = medianOf(r.sqlite, "load_s");
    s.raw = medianOf(r.raw, "load_s");
    s.rawTouched = medianOf(collect(reps, {"raw-load-touched", cds}, prepare(cds)), "load_s");
    // Moved only now, after the medians above have been read from it; a caller passing null wants
    // the times alone.
    if (runs) *runs = std::move(r);
    return s;
}

// Order matters: the generate child is given the .cds path first and later children are handed the
// same path, just as sqlite-load gets the one passed to sqlite-save. A failing child throws, which
// abandons this size before the removal at the end.
SizeResult measureSize(const Options& o, size_t n, bool cold) {
    const std::string count = std::to_string(n);
    const fs::path cds = o.data / (count + ".cds");
    const fs::path sqlite = o.data / (count + ".sqlite");
    const fs::path out = o.data / (count + ".out");
    const size_t runs = n >= kLargeSize ? o.largeReps : o.reps;
    const std::string reps = std::to_string(runs);
    SizeResult r;
    r.entries = n;
    r.repetitions = runs;

    progress(n, "generating the collection through the store (Append/Post, SaveToFile)");
    // The only call with a time limit, so a ChildTimedOut leaving this method means that building
    // the collection took too long.
    const Figures generated = runChild({"generate", count, cds}, o.generateLimit);
    r.fileBytes = figure(generated, "file_bytes");
    r.postAllSeconds = figure(generated, "post_all_s");

    progress(n, "save: SQLite");
    const Figures sqliteSaved = runChild({"sqlite-save", count, sqlite, reps});
    r.save.sqlite = figure(sqliteSaved, "save_s");
    r.sqliteFileBytes = figure(sqliteSaved, "out_bytes");
    progress(n, "save: raw");
    r.save.raw = figure(runChild({"raw-save", cds, out.string() + ".raw", reps}), "save_s");
    progress(n, "save, key search and posts: ours");
    const Figures ops =
        runChild({"store-ops", cds, count, out.string() + ".cds", reps, std::to_string(o.posts)});
    r.save.ours = figure(ops, "save_s");
    r.postMedian = figure(ops, "post_median_s");
    r.postP99 = figure(ops, "post_p99_s");
    r.postMax = figure(ops, "post_max_s");
    r.searchWorstMedian = figure(ops, "search_worst_median_s");
    r.searchWorstSingle = figure(ops, "search_worst_single_s");
    r.checkedEntries = figure(ops, "checked_entries");
    // Each search case comes as its own figure: the 9 characters of "search_s:" are cut, so
    // "search_s:abc" is stored as "abc", while search_worst_median_s does not match. The map hands
    // the cases over sorted by name.
    for (const auto& [name, value] : ops)
        if (name.rfind("search_s:", 0) == 0) r.searchByCase.emplace_back(name.substr(9), value);

    progress(n, "load, warm cache");
    LoadRuns loads;
    r.loadWarm = measureLoads(n, cds, sqlite, false, runs, &loads);
    r.rssGrowthBytes = medianOf(loads.ours, "rss_growth_bytes");
    r.peakGrowthBytes = medianOf(loads.ours, "peak_growth_bytes");
    r.sqliteRssGrowthBytes = medianOf(loads.sqlite, "rss_growth_bytes");
    r.sqlitePeakGrowthBytes = medianOf(loads.sqlite, "peak_growth_bytes");
    r.rawPeakGrowthBytes = medianOf(loads.raw, "peak_growth_bytes");
    // One repetition, and null for the runs, as the memory figures come from the warm loads.
    if (cold) {
        progress(n, "load, cold cache");
        r.loadCold = measureLoads(n, cds, sqlite, true, 1, nullptr);
    }

    if (n <= o.xmlMax) {
        // The XML form: a document parsed whole, several times the file in memory; measured
        // apart, and not at the largest size.
        progress(n, "XML form: save and load");
        const fs::path xml = o.data / (count + ".xml");
        XmlResult x;
        const Figures saved = runChild({"to-xml", cds, count, xml});
        x.save = figure(saved, "save_s");
        x.fileBytes = figure(saved, "out_bytes");
        const auto warm = [&] { readThrough(xml); };
        const std::vector<Figures> xmlLoads = collect(runs, {"store-load", xml, count}, warm);
        x.load = medianOf(xmlLoads, "load_s");
        x.rssGrowthBytes = medianOf(xmlLoads, "rss_growth_bytes");
        x.peakGrowthBytes = medianOf(xmlLoads, "peak_growth_bytes");
        x.rawRead = medianOf(collect(runs, {"raw-load", xml}, warm), "load_s");
        r.xml = x;
        fs::remove(xml);
    }

    if (!o.keep) {
        fs::remove(cds);
        fs::remove(sqlite);
    }
    return r;
}

int run(int argc, char** argv) {
    const Options o = parseOptions(argc, argv);
    fs::create_directories(o.data);
    // The engine registers itself on first use; keep that record in the scratch folder.
    const fs::path xdg = o.data / "xdg";
    // XDG_DATA_HOME must be set before the first runChild, because the children inherit this
    // environment.
    fs::create_directories(xdg);
    ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);

    RunInfo info;
    info.machine = machine();
    info.sqliteVersion = sqlite3_libversion();
    info.repetitions = o.reps;
    info.largeRepetitions = o.largeReps;
    info.largeRepetitions = o.largeReps;
    info.posts = o.posts;
    // The call doubles as a probe: with --no-cold it is not made, otherwise its result decides
    // whether cold loads are measured at all.
    info.coldPossible = o.cold && dropCaches();
    info.loadBefore = loadAverage();
    info.firstTouchBefore = firstTouchSecondsPerPage();
    std::cerr << "data folder " << o.data << ": " << static_cast<int>(freeBytes(o.data) / 1e9)
              << " GB free\n";

    std::vector<SizeResult> results;
    for (size_t n : o.sizes) {
        // For 1000000 entries: 3.2 * 2400 * 1000000 + 1e9 = 8.68e9 bytes, which the message below
        // cuts to 8 GB.
        const double needed = 3.2 * kBytesPerEntry * static_cast<double>(n) + 1e9;
        if (freeBytes(o.data) < needed) {
            info.skipped.push_back(std::to_string(n) +
                                   " entries: " + std::to_string(static_cast<int>(needed / 1e9)) +
                                   " GB of free disk needed in " + o.data.string());
            std::cerr << "skipped: " << info.skipped.back() << "\n";
            continue;
        }
        // Only a time-out is turned into a skipped size; other errors leave run and end the
        // program. push_back has not happened by then, so results holds finished sizes only.
        try {
            results.push_back(measureSize(o, n, info.coldPossible));
        } catch (const ChildTimedOut& e) {
            info.skipped.push_back(std::to_string(n) + " entries: building the collection " +
                                   e.what());
            std::cerr << "skipped: " << info.skipped.back() << "\n";
            continue;
        }
        checkSane(results.back());
    }
    info.loadAfter = loadAverage();
    info.firstTouchAfter = firstTouchSecondsPerPage();
    const std::string report = formatReport(info, results);
    // Printed before the file is opened, so an unwritable --out does not lose the report; an
    // existing file is overwritten, not extended.
    std::cout << report;
    if (!o.out.empty()) {
        std::ofstream file(o.out);
        file << report;
        if (!file) throw std::runtime_error("cannot write " + o.out);
    }
    std::cerr << (allTargetsMet(results) ? "all targets met\n"
                                         : "some targets missed (see MISS)\n");
    // Missed targets do not change the exit code; it is 1 here only when no size gave a result.
    return results.empty() ? 1 : 0;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    // runChild starts this same executable with "child" as first argument. It must be caught
    // before parseOptions, which would reject the word as an unknown argument.
    if (argc >= 2 && std::string(argv[1]) == "child")
        return bench::runMeasurement(std::vector<std::string>(argv + 2, argv + argc));
    try {
        return bench::run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "zb_bench_table: " << e.what() << "\n";
        return 1;
    }
}
