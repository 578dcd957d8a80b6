/*
 * Runs one named measurement per call and prints its figures on stdout. runMeasurement checks the
 * arguments and passes them to one function, which prepares its data, starts a Stopwatch around
 * the work and prints the result. A wrong count or content throws, which becomes exit status 1, so
 * runChild does not return figures that a failed run had already printed. In the load measurements
 * the loaded data stays in scope until memory has been read, since freeing it earlier would hide
 * the growth.
 */
#include "Measurements.h"

#include <sys/prctl.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>

#include "../data/Entries.h"
#include "../measure/ProcessMemory.h"
#include "../measure/Stats.h"
#include "../sides/RawSide.h"
#include "../sides/SqliteSide.h"
#include "../sides/StoreSide.h"
#include "SearchPrefixes.h"
#include "db/BuiltInSchema.h"
#include "text/Cp1250.h"

namespace bench {

namespace {

namespace fs = std::filesystem;

void print(const char* name, double value) {
    // Nine significant digits are kept, so a size of 1234567891 bytes is rounded to
    // 1.23456789e+09.
    std::printf("%s %.9g\n", name, value);
}

// Growth of the resident memory across a load, and of its peak, against what was resident before.
void printMemory(const ProcessMemory& before) {
    const ProcessMemory after = readProcessMemory();
    print("rss_growth_bytes", static_cast<double>(after.residentBytes - before.residentBytes));
    // The peak is set against the resident size before the load, not the earlier peak: 40 MB
    // resident before and a peak of 100 MB after give a growth of 60 MB.
    print("peak_growth_bytes", static_cast<double>(after.peakBytes - before.residentBytes));
}

size_t toCount(const std::string& text) {
    return static_cast<size_t>(std::stoull(text));
}

fs::path registryRoot() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // An empty variable counts as unset, and neither falls back to a default data folder.
    if (!xdg || !*xdg) throw std::runtime_error("XDG_DATA_HOME must name a scratch folder");
    return fs::path(xdg) / "registry";
}

void expectCount(const char* what, size_t actual, size_t expected) {
    if (actual != expected)
        throw std::runtime_error(std::string(what) + " holds " + std::to_string(actual) +
                                 " records, expected " + std::to_string(expected));
}

// Times `action` `reps` times, removing `out` before each run so every run creates a fresh file.
double medianOfWrites(const std::string& out, size_t reps, const std::function<void()>& action) {
    std::vector<double> samples;
    for (size_t i = 0; i < reps; ++i) {
        // Removing happens before the clock starts, and a file that does not exist yet is no
        // error. The file of the last run stays, so callers can read its size afterwards.
        fs::remove(out);
        Stopwatch watch;
        action();
        samples.push_back(watch.seconds());
    }
    return median(samples);
}

int generate(size_t count, const std::string& cds) {
    StoreSide side(registryRoot());
    side.openEmpty();
    EntryGenerator generator;
    double posting = 0;
    for (size_t i = 0; i < count; ++i) {
        const Entry entry = generator.next();
        // A new clock for each entry keeps the cost of generating entries out of the sum in
        // posting.
        Stopwatch watch;
        side.post(entry);
        posting += watch.seconds();
    }
    expectCount("the generated store", static_cast<size_t>(side.store().RecordCount()), count);
    Stopwatch watch;
    side.save(cds);
    print("post_all_s", posting);
    print("save_s", watch.seconds());
    print("file_bytes", static_cast<double>(fs::file_size(cds)));
    return 0;
}

int storeLoad(const std::string& cds, size_t count) {
    // For comparing: the same load with transparent huge pages refused to this process.
    if (const char* off = std::getenv("ZB_BENCH_NO_HUGE_PAGES"); off && *off == '1')
        if (::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0)
            throw std::runtime_error("cannot turn huge pages off");
    // As in the editor: the engine is loaded and the built-in collection open before the load.
    StoreSide side(registryRoot());
    side.openEmpty();
    // Read after openEmpty, so that the engine and the empty collection belong to the baseline and
    // are not counted as growth.
    const ProcessMemory before = readProcessMemory();
    Stopwatch watch;
    side.load(cds);
    const double seconds = watch.seconds();
    print("load_s", seconds);
    printMemory(before);
    expectCount("the loaded store", static_cast<size_t>(side.store().RecordCount()), count);
    if (count > 0 && side.store().RecNo() != 0)
        throw std::runtime_error("the first record is not current after the load");
    print("file_bytes", static_cast<double>(fs::file_size(cds)));
    return 0;
}

// Every kth generated entry must come back from the loaded store byte for byte.
size_t checkContent(StoreSide& side, size_t count) {
    // Integer division gives step 1 below 800 entries, so each one is checked; 1000 entries give
    // step 2 and 500 checks, 1000000 give step 2500 and 400 checks.
    const size_t step = std::max<size_t>(1, count / 400);
    EntryGenerator generator;
    size_t checked = 0;
    for (size_t i = 0; i < count; ++i) {
        // The generator runs in sequence, so skipped entries must be generated too; otherwise
        // entry i would not be the one that generate posted at that place.
        const Entry expected = generator.next();
        if (i % step != 0) continue;
        const Entry stored = side.find(expected.key);
        if (stored.rtf != expected.rtf || stored.picture != expected.picture)
            throw std::runtime_error("stored entry differs from the generated one: " +
                                     text::cp1250::ToUtf8(expected.key));
        ++checked;
    }
    return checked;
}

void searchKeys(StoreSide& side) {
    db::ClientDataSet& store = side.store();
    const std::vector<SearchCase> cases = searchCases(store);
    double worstMedian = 0, worstSingle = 0;
    for (const SearchCase& c : cases) {
        std::vector<double> samples;
        bool found = false;
        // The odd number of runs gives the median a middle sample, the 11th of 21 in order.
        for (int i = 0; i < 21; ++i) {
            Stopwatch watch;
            found =
                store.Locate(db::kKeyField, c.text, {.caseInsensitive = true, .partialKey = true});
            samples.push_back(watch.seconds());
        }
        // Two things fail a case: an outcome other than the scan's, or a hit on a key without the
        // prefix. matchesPrefix reads the record that the last Locate made current, so nothing may
        // move the store in between.
        if (found != c.expectFound || (found && !matchesPrefix(store, c.text)))
            throw std::runtime_error("key search for \"" + text::cp1250::ToUtf8(c.text) + "\" " +
                                     (found ? "found a wrong key" : "found nothing"));
        const double m = median(samples);
        std::printf("search_s:%s %.9g\n", c.name.c_str(), m);
        // worstMedian is the slowest typical case and worstSingle the slowest run of all cases: a
        // single case with runs of 1, 2 and 9 ms would give 2 and 9.
        worstMedian = std::max(worstMedian, m);
        worstSingle = std::max(worstSingle, quantile(samples, 1.0));
    }
    print("search_worst_median_s", worstMedian);
    print("search_worst_single_s", worstSingle);
}

void postEntries(StoreSide& side, size_t posts) {
    EntryGenerator generator(777);
    const std::string rtf = generator.next().rtf;
    const int64_t before = side.store().RecordCount();
    std::vector<double> samples;
    samples.reserve(posts);
    for (size_t i = 0; i < posts; ++i) {
        // The empty picture makes StoreSide::post leave the picture field alone. The entry is
        // built before the clock starts, so making the key is not timed.
        const Entry entry{generator.freshKey(i), rtf, {}};
        Stopwatch watch;
        side.post(entry);
        samples.push_back(watch.seconds());
    }
    // Compared as growth, since the loaded entries are still in the store: 1000 before and 1050
    // after match 50 posts.
    expectCount("the store after posting", static_cast<size_t>(side.store().RecordCount() - before),
                posts);
    print("post_median_s", median(samples));
    print("post_p99_s", quantile(samples, 0.99));
    print("post_max_s", quantile(samples, 1.0));
}

// One load serves the save, the key searches, the posts and the content check, in that order
// (the posts change the collection, so they come after the save).
int storeOps(const std::string& cds, size_t count, const std::string& out, size_t reps,
             size_t posts) {
    StoreSide side(registryRoot());
    side.load(cds);
    expectCount("the loaded store", static_cast<size_t>(side.store().RecordCount()), count);
    print("save_s", medianOfWrites(out, reps, [&] { side.save(out); }));
    print("out_bytes", static_cast<double>(fs::file_size(out)));
    fs::remove(out);
    searchKeys(side);
    postEntries(side, posts);
    // Running after the posts, this also shows whether they disturbed the loaded entries; the
    // posted ones are not compared.
    print("checked_entries", static_cast<double>(checkContent(side, count)));
    return 0;
}

int sqliteSave(size_t count, const std::string& out, size_t reps) {
    const std::vector<Entry> entries = generateEntries(count);
    print("save_s", medianOfWrites(out, reps, [&] { sqliteWrite(out, entries); }));
    print("out_bytes", static_cast<double>(fs::file_size(out)));
    return 0;
}

int sqliteLoad(const std::string& file, size_t count) {
    const ProcessMemory before = readProcessMemory();
    Stopwatch watch;
    const std::vector<Entry> rows = sqliteReadAll(file);
    print("load_s", watch.seconds());
    printMemory(before);
    expectCount("the SQLite file", rows.size(), count);
    return 0;
}

int rawLoad(const std::string& file) {
    const ProcessMemory before = readProcessMemory();
    Stopwatch watch;
    // The buffer is uninitialised before the read, so the time includes the first touch of its
    // pages, which rawLoadTouched leaves out.
    const RawBuffer buffer = rawRead(file);
    print("load_s", watch.seconds());
    printMemory(before);
    print("file_bytes", static_cast<double>(buffer.size));
    return 0;
}

// The machine's own limit: the same read into memory that was written before the clock starts, in
// huge pages where the system gives them, so no page is touched for the first time while it runs.
int rawLoadTouched(const std::string& file) {
    const size_t size = static_cast<size_t>(fs::file_size(file));
    // The constructor writes every page, so it has to finish before the Stopwatch is created. The
    // size comes from the file, because rawReadInto needs room for all of it.
    TouchedMemory memory(size);
    Stopwatch watch;
    const size_t read = rawReadInto(file, memory);
    print("load_s", watch.seconds());
    print("file_bytes", static_cast<double>(read));
    return 0;
}

// Loads a .cds file and saves it in the XML form, for the XML loads.
int convertToXml(const std::string& cds, size_t count, const std::string& xml) {
    StoreSide side(registryRoot());
    side.load(cds);
    expectCount("the loaded store", static_cast<size_t>(side.store().RecordCount()), count);
    Stopwatch watch;
    side.save(xml);
    print("save_s", watch.seconds());
    print("out_bytes", static_cast<double>(fs::file_size(xml)));
    return 0;
}

int rawSave(const std::string& file, const std::string& out, size_t reps) {
    // Read once, outside the timing; the samples cover creating, writing and syncing the output.
    const RawBuffer buffer = rawRead(file);
    print("save_s",
          medianOfWrites(out, reps, [&] { rawWrite(out, buffer.data.get(), buffer.size, true); }));
    fs::remove(out);
    return 0;
}

}  // namespace

int runMeasurement(const std::vector<std::string>& args) {
    try {
        // args also holds the name, hence n + 1: need(2) accepts exactly three strings. The
        // message reads args[0], so need must not be called before the check for empty args.
        const auto need = [&](size_t n) {
            if (args.size() != n + 1) throw std::invalid_argument("wrong arguments for " + args[0]);
        };
        if (args.empty()) throw std::invalid_argument("no measurement named");
        const std::string& kind = args[0];
        // The comma operator runs need first, so the arguments are not indexed until their number
        // is known to be right.
        if (kind == "generate") return need(2), generate(toCount(args[1]), args[2]);
        if (kind == "store-load") return need(2), storeLoad(args[1], toCount(args[2]));
        if (kind == "store-ops")
            return need(5),
                   storeOps(args[1], toCount(args[2]), args[3], toCount(args[4]), toCount(args[5]));
        if (kind == "sqlite-save")
            return need(3), sqliteSave(toCount(args[1]), args[2], toCount(args[3]));
        if (kind == "sqlite-load") return need(2), sqliteLoad(args[1], toCount(args[2]));
        if (kind == "raw-load") return need(1), rawLoad(args[1]);
        if (kind == "raw-load-touched") return need(1), rawLoadTouched(args[1]);
        if (kind == "to-xml") return need(3), convertToXml(args[1], toCount(args[2]), args[3]);
        if (kind == "raw-save") return need(3), rawSave(args[1], args[2], toCount(args[3]));
        throw std::invalid_argument("unknown measurement " + kind);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zb_bench_table: %s\n", e.what());
        return 1;
    }
}

}  // namespace bench
