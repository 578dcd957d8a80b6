/*
 * Judges the collected figures against fixed limits and lays them out as a Markdown report.
 * checkSane belongs first: it throws on figures that are not positive, among them the SQLite and
 * raw times that sidesRow divides by. allTargetsMet then gives one answer for all sizes, while
 * formatReport shows a verdict for each row. Both draw on the same constants and limit functions,
 * so a changed limit moves the answer and the verdicts together, but some target texts in the
 * report are written out by hand and must be changed with it.
 */
#include "Results.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>

#include "measure/Units.h"

namespace bench {

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

// Targets. Load and save must beat SQLite and stay within these factors of the raw file cost.
constexpr double kLoadRawLimit = 1.2;
// The report prints this limit and the one for loads with one decimal, so a limit with two
// decimals would be applied exactly but shown rounded.
constexpr double kSaveRawLimit = 1.1;
// In seconds, as all times here: 5 µs for a post and, below, 1 ms for a search. The report repeats
// both as fixed text in its target column.
constexpr double kPostMedianLimit = 5e-6;
constexpr double kSearchLimit = 1e-3;
// Memory after a load, and its peak during the load.
constexpr double kMemoryFileFactor = 1.3;
// The slack is added to the part that grows with the file, so a small file is not judged by its
// size alone. The factors and slacks of both memory limits are also spelled out in the target
// texts of formatReport.
constexpr double kMemorySlack = 20 * kMiB;
constexpr double kPeakFileFactor = 1.1;
constexpr double kPeakSlack = 16 * kMiB;

// For example, 1572864 bytes become "1.5 MiB".
std::string mebibytes(double bytes) {
    return format("%.1f MiB", bytes / kMiB);
}

std::string ratio(double value) {
    return format("%.2f", value);
}

// Groups digits in threes from the right: a space goes in wherever the number of digits still to
// come is a multiple of three. For 1000000 that is before the digits at 1 and 4, giving "1 000
// 000"; the test i > 0 keeps a space from leading "100".
std::string count(size_t n) {
    const std::string digits = std::to_string(n);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ' ';
        grouped += digits[i];
    }
    return grouped;
}

std::string verdict(bool met) {
    return met ? "PASS" : "MISS";
}

// A file of 100 MiB may leave up to 1.3 * 100 + 20 = 150 MiB resident after the load.
double memoryLimit(const SizeResult& r) {
    return kMemoryFileFactor * r.fileBytes + kMemorySlack;
}

// A file of 100 MiB may raise the peak by up to 1.1 * 100 + 16 = 126 MiB, so for a file of this
// size the peak limit is the tighter of the two.
double peakLimit(const SizeResult& r) {
    return kPeakFileFactor * r.fileBytes + kPeakSlack;
}

// A tie with SQLite fails, while reaching the raw limit exactly is allowed. With raw 1.0 s, SQLite
// 2.0 s and ours 1.15 s, the load limit of 1.2 is met but the save limit of 1.1 is not.
bool sidesMet(const Sides& s, double rawLimit) {
    return s.ours < s.sqlite && s.ours <= rawLimit * s.raw;
}

// One string for each column of the main table. Rows are filled by position, so the order of the
// members must match the table header, the output loop and every initialiser in formatReport; a
// cell without a figure still needs its empty string.
struct Row {
    std::string measure, entries, ours, sqlite, raw, touched, oursBySqlite, oursByRaw, target,
        result;
};

Row sidesRow(const std::string& measure, const SizeResult& r, const Sides& s, double rawLimit,
             const char* rawName) {
    // With ours 1.1 s, SQLite 2.0 s and raw 1.0 s the ratios are 0.55 and 1.10, and a limit of 1.2
    // gives "PASS; PASS": the first verdict is for SQLite, the second for the raw cost. The
    // touched cell stays empty when rawTouched is 0, which also avoids dividing by it.
    const double bySqlite = s.ours / s.sqlite, byRaw = s.ours / s.raw;
    return {
        measure,
        count(r.entries),
        duration(s.ours),
        duration(s.sqlite),
        duration(s.raw),
        s.rawTouched > 0 ? duration(s.rawTouched) + " (" + ratio(s.ours / s.rawTouched) + ")" : "",
        ratio(bySqlite),
        ratio(byRaw),
        "< SQLite; ≤ " + format("%.1f", rawLimit) + "x " + rawName,
        verdict(s.ours < s.sqlite) + "; " + verdict(byRaw <= rawLimit)};
}

// Written as !(value > 0) because every comparison with NaN is false, so NaN is refused along with
// zero and negative values. Infinity passes that test and needs isfinite.
void requirePositive(const char* what, double value, size_t entries) {
    if (!(value > 0) || !std::isfinite(value))
        throw std::runtime_error(std::string(what) + " is " + std::to_string(value) + " at " +
                                 std::to_string(entries) + " entries");
}

}  // namespace

void checkSane(const SizeResult& r) {
    // The name of each figure goes into the error message. The read into touched memory is
    // required for the warm load only; the cold load below is checked for its three main times.
    const std::pair<const char*, double> figures[] = {
        {"the .cds file size", r.fileBytes},
        {"the SQLite file size", r.sqliteFileBytes},
        {"building by Append/Post", r.postAllSeconds},
        {"our warm load", r.loadWarm.ours},
        {"SQLite's warm load", r.loadWarm.sqlite},
        {"the raw warm read", r.loadWarm.raw},
        {"our save", r.save.ours},
        {"SQLite's save", r.save.sqlite},
        {"the raw write", r.save.raw},
        {"the memory growth after a load", r.rssGrowthBytes},
        {"the memory growth after SQLite's load", r.sqliteRssGrowthBytes},
        {"the raw read into touched memory", r.loadWarm.rawTouched},
        {"the post median", r.postMedian},
        {"the worst key search", r.searchWorstMedian},
        {"the number of entries checked", r.checkedEntries},
    };
    for (const auto& [what, value] : figures) requirePositive(what, value, r.entries);
    // A cold load is optional, as the page cache cannot be dropped everywhere; if there is one,
    // its figures must hold as well.
    if (r.loadCold) {
        requirePositive("our cold load", r.loadCold->ours, r.entries);
        requirePositive("SQLite's cold load", r.loadCold->sqlite, r.entries);
        requirePositive("the raw cold read", r.loadCold->raw, r.entries);
    }
    // The median, the 99th percentile and the maximum of the same samples can only rise or stay
    // equal, so any other order means the figures were mixed up.
    if (r.postP99 < r.postMedian || r.postMax < r.postP99)
        throw std::runtime_error("post figures out of order");
    if (r.searchByCase.empty()) throw std::runtime_error("no key search figures");
}

// Stops at the first target missed. An empty list of results counts as met, cold loads count only
// where they were measured, and the XML figures have no say.
bool allTargetsMet(const std::vector<SizeResult>& results) {
    for (const SizeResult& r : results) {
        if (!sidesMet(r.loadWarm, kLoadRawLimit)) return false;
        if (r.loadCold && !sidesMet(*r.loadCold, kLoadRawLimit)) return false;
        if (!sidesMet(r.save, kSaveRawLimit)) return false;
        if (r.rssGrowthBytes > memoryLimit(r) || r.peakGrowthBytes > peakLimit(r)) return false;
        if (r.postMedian > kPostMedianLimit || r.searchWorstMedian > kSearchLimit) return false;
    }
    return true;
}

// Collects the rows of all sizes first, then writes the main table, the notes on how the figures
// were taken, the table of details, the searches by text and the sizes skipped.
std::string formatReport(const RunInfo& info, const std::vector<SizeResult>& results) {
    std::vector<Row> rows;
    for (const SizeResult& r : results) {
        rows.push_back(sidesRow("load, warm cache", r, r.loadWarm, kLoadRawLimit, "raw read"));
        if (r.loadCold)
            rows.push_back(sidesRow("load, cold cache", r, *r.loadCold, kLoadRawLimit, "raw read"));
        rows.push_back(sidesRow("save (synced)", r, r.save, kSaveRawLimit, "raw write"));
        // In the memory rows the ours/raw column holds the ratio to the file size, not to the raw
        // read's own peak, since the target is set against the file. The raw cell shows that peak
        // with the file size beside it.
        rows.push_back({"peak memory during the load", count(r.entries),
                        mebibytes(r.peakGrowthBytes), mebibytes(r.sqlitePeakGrowthBytes),
                        mebibytes(r.rawPeakGrowthBytes) + " (file " + mebibytes(r.fileBytes) + ")",
                        "", ratio(r.peakGrowthBytes / r.sqlitePeakGrowthBytes),
                        ratio(r.peakGrowthBytes / r.fileBytes),
                        "≤ 1.1x file + 16 MiB (" + mebibytes(peakLimit(r)) + ")",
                        verdict(r.peakGrowthBytes <= peakLimit(r))});
        // The raw column gives just the file size here, as a reference for the ratio and the
        // limit.
        rows.push_back({"memory after the load", count(r.entries), mebibytes(r.rssGrowthBytes),
                        mebibytes(r.sqliteRssGrowthBytes), "file " + mebibytes(r.fileBytes), "",
                        ratio(r.rssGrowthBytes / r.sqliteRssGrowthBytes),
                        ratio(r.rssGrowthBytes / r.fileBytes),
                        "≤ 1.3x file + 20 MiB (" + mebibytes(memoryLimit(r)) + ")",
                        verdict(r.rssGrowthBytes <= memoryLimit(r))});
        // The 99th percentile is shown for information; only the median decides the verdict.
        rows.push_back({"post, median (p99)", count(r.entries),
                        duration(r.postMedian) + " (" + duration(r.postP99) + ")", "", "", "", "",
                        "", "median ≤ 5 µs", verdict(r.postMedian <= kPostMedianLimit)});
        // Judged by the slowest median among the texts. The slowest single run, which one
        // interruption can spoil, appears only in the table of details.
        rows.push_back({"key search, worst case", count(r.entries), duration(r.searchWorstMedian),
                        "", "", "", "", "", "≤ 1 ms",
                        verdict(r.searchWorstMedian <= kSearchLimit)});
        // These rows carry no verdict, so a slow XML load or save never changes a PASS or MISS.
        if (r.xml) {
            const XmlResult& x = *r.xml;
            rows.push_back({"XML form: load, warm cache (peak memory)", count(r.entries),
                            duration(x.load) + " (" + mebibytes(x.peakGrowthBytes) + ")", "",
                            duration(x.rawRead) + " (file " + mebibytes(x.fileBytes) + ")", "", "",
                            ratio(x.load / x.rawRead), "measured only", ""});
            rows.push_back({"XML form: save (synced)", count(r.entries), duration(x.save), "", "",
                            "", "", "", "measured only", ""});
        }
    }

    std::ostringstream out;
    out << "| measure | entries | ours | SQLite | raw | raw into touched memory (ours/it) | "
           "ours/SQLite | ours/raw | target | result |\n"
        << "|---|--:|--:|--:|--:|--:|--:|--:|---|---|\n";
    for (const Row& row : rows)
        out << "| " << row.measure << " | " << row.entries << " | " << row.ours << " | "
            << row.sqlite << " | " << row.raw << " | " << row.touched << " | " << row.oursBySqlite
            << " | " << row.oursByRaw << " | " << row.target << " | " << row.result << " |\n";

    // The notes repeat facts set elsewhere, such as the 21 search runs and the way each side
    // saves, so a change to the measurements has to be carried over here by hand.
    out << "\nMachine: " << info.machine << "; SQLite " << info.sqliteVersion
        << ". Load average (1, 5, 15 min) before the run " << info.loadBefore << ", after "
        << info.loadAfter << ". First touch of fresh memory: " << duration(info.firstTouchBefore)
        << " per 4 KiB page before the run, " << duration(info.firstTouchAfter) << " after.\n"
        << "Load and save: median of " << info.repetitions << " runs (" << info.largeRepetitions
        << " at 1 000 000 entries and more), each in a fresh process; warm cache means the file "
           "was read just before; "
        << (info.coldPossible ? "cold cache means the page cache was dropped before each run.\n"
                              : "the page cache could not be dropped here, so only warm-cache "
                                "figures are given.\n")
        << "Memory: growth of the resident set (VmRSS) across the load, and of its peak (VmHWM), "
           "in the process that loads; the raw read's peak is its buffer. Raw into touched "
           "memory: the same read into memory in huge pages (where the system gives "
           "them) written once before the clock starts: the machine's own limit, no first touch "
           "of a page. The raw read itself uses ordinary memory (4 KiB pages), as a plain program "
           "does.\n"
        << "Save: ours is SaveToFile (temporary file, fsync, rename); SQLite is one transaction "
           "(table, rows, key index) with its default synchronous commit; raw is write + fsync of "
           "the .cds bytes.\n"
        << "Post: " << info.posts
        << " posts (Append, key and description, Post), each timed alone, into the loaded "
           "collection. Key search: Locate on Kluce, case-insensitive prefix, median of 21 runs "
           "per text, worst text shown.\n\n";

    out << "| entries | .cds file | SQLite file | building by Append/Post | post max | search "
           "worst single run | entries checked byte for byte |\n|--:|--:|--:|--:|--:|--:|--:|\n";
    for (const SizeResult& r : results)
        out << "| " << count(r.entries) << " | " << mebibytes(r.fileBytes) << " | "
            << mebibytes(r.sqliteFileBytes) << " | " << duration(r.postAllSeconds) << " ("
            << duration(r.postAllSeconds / static_cast<double>(r.entries)) << " each) | "
            << duration(r.postMax) << " | " << duration(r.searchWorstSingle) << " | "
            << r.checkedEntries << " |\n";

    // The table takes its rows from the first result, so front() needs a list that is not empty.
    if (!results.empty()) {
        out << "\nKey search by text (median):\n\n| text |";
        for (const SizeResult& r : results) out << " " << count(r.entries) << " |";
        out << "\n|---|";
        for (size_t i = 0; i < results.size(); ++i) out << "--:|";
        out << "\n";
        // Cases are matched by position and named after the first size, so every size must list
        // them in the same order. A size with fewer cases gets an empty cell, and cases beyond
        // those of the first size are not shown.
        for (size_t c = 0; c < results.front().searchByCase.size(); ++c) {
            out << "| " << results.front().searchByCase[c].first << " |";
            for (const SizeResult& r : results)
                out << " " << (c < r.searchByCase.size() ? duration(r.searchByCase[c].second) : "")
                    << " |";
            out << "\n";
        }
    }
    for (const std::string& s : info.skipped) out << "\nSkipped: " << s << "\n";
    return out.str();
}

}  // namespace bench
