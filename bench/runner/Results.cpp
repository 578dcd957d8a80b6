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

// Targets. Load and save must beat SQLite; the raw ratios are aims.
constexpr double kLoadRawAim = 3.0;
constexpr double kSaveRawAim = 2.0;
constexpr double kPostMedianLimit = 5e-6;
constexpr double kSearchLimit = 1e-3;
constexpr double kMemoryFileFactor = 1.3;
constexpr double kMemorySlack = 20 * kMiB;

std::string mebibytes(double bytes) {
    return format("%.1f MiB", bytes / kMiB);
}

std::string ratio(double value) {
    return format("%.2f", value);
}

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

double memoryLimit(const SizeResult& r) {
    return kMemoryFileFactor * r.fileBytes + kMemorySlack;
}

struct Row {
    std::string measure, entries, ours, sqlite, raw, oursBySqlite, oursByRaw, target, result;
};

Row sidesRow(const std::string& measure, const SizeResult& r, const Sides& s, double rawAim,
             const char* rawName) {
    const double bySqlite = s.ours / s.sqlite, byRaw = s.ours / s.raw;
    return {measure,
            count(r.entries),
            duration(s.ours),
            duration(s.sqlite),
            duration(s.raw),
            ratio(bySqlite),
            ratio(byRaw),
            "< SQLite; aim ≤ " + format("%.0f", rawAim) + "x " + rawName,
            verdict(s.ours < s.sqlite) + "; " + verdict(byRaw <= rawAim)};
}

void requirePositive(const char* what, double value, size_t entries) {
    if (!(value > 0) || !std::isfinite(value))
        throw std::runtime_error(std::string(what) + " is " + std::to_string(value) + " at " +
                                 std::to_string(entries) + " entries");
}

}  // namespace

void checkSane(const SizeResult& r) {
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
        {"the post median", r.postMedian},
        {"the worst key search", r.searchWorstMedian},
        {"the number of entries checked", r.checkedEntries},
    };
    for (const auto& [what, value] : figures) requirePositive(what, value, r.entries);
    if (r.loadCold) {
        requirePositive("our cold load", r.loadCold->ours, r.entries);
        requirePositive("SQLite's cold load", r.loadCold->sqlite, r.entries);
        requirePositive("the raw cold read", r.loadCold->raw, r.entries);
    }
    if (r.postP99 < r.postMedian || r.postMax < r.postP99)
        throw std::runtime_error("post figures out of order");
    if (r.searchByCase.empty()) throw std::runtime_error("no key search figures");
}

bool allTargetsMet(const std::vector<SizeResult>& results) {
    for (const SizeResult& r : results) {
        if (!(r.loadWarm.ours < r.loadWarm.sqlite &&
              r.loadWarm.ours <= kLoadRawAim * r.loadWarm.raw))
            return false;
        if (r.loadCold && !(r.loadCold->ours < r.loadCold->sqlite &&
                            r.loadCold->ours <= kLoadRawAim * r.loadCold->raw))
            return false;
        if (!(r.save.ours < r.save.sqlite && r.save.ours <= kSaveRawAim * r.save.raw)) return false;
        if (r.rssGrowthBytes > memoryLimit(r)) return false;
        if (r.postMedian > kPostMedianLimit || r.searchWorstMedian > kSearchLimit) return false;
    }
    return true;
}

std::string formatReport(const RunInfo& info, const std::vector<SizeResult>& results) {
    std::vector<Row> rows;
    for (const SizeResult& r : results) {
        rows.push_back(sidesRow("load, warm cache", r, r.loadWarm, kLoadRawAim, "raw read"));
        if (r.loadCold)
            rows.push_back(sidesRow("load, cold cache", r, *r.loadCold, kLoadRawAim, "raw read"));
        rows.push_back(sidesRow("save (synced)", r, r.save, kSaveRawAim, "raw write"));
        rows.push_back({"memory after load (peak during it)", count(r.entries),
                        mebibytes(r.rssGrowthBytes) + " (" + mebibytes(r.peakGrowthBytes) + ")", "",
                        "file " + mebibytes(r.fileBytes), "", ratio(r.rssGrowthBytes / r.fileBytes),
                        "≤ 1.3x file + 20 MiB (" + mebibytes(memoryLimit(r)) + ")",
                        verdict(r.rssGrowthBytes <= memoryLimit(r))});
        rows.push_back({"post, median (p99)", count(r.entries),
                        duration(r.postMedian) + " (" + duration(r.postP99) + ")", "", "", "", "",
                        "median ≤ 5 µs", verdict(r.postMedian <= kPostMedianLimit)});
        rows.push_back({"key search, worst case", count(r.entries), duration(r.searchWorstMedian),
                        "", "", "", "", "≤ 1 ms", verdict(r.searchWorstMedian <= kSearchLimit)});
    }

    std::ostringstream out;
    out << "| measure | entries | ours | SQLite | raw | ours/SQLite | ours/raw | target | result "
           "|\n"
        << "|---|--:|--:|--:|--:|--:|--:|---|---|\n";
    for (const Row& row : rows)
        out << "| " << row.measure << " | " << row.entries << " | " << row.ours << " | "
            << row.sqlite << " | " << row.raw << " | " << row.oursBySqlite << " | " << row.oursByRaw
            << " | " << row.target << " | " << row.result << " |\n";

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

    if (!results.empty()) {
        out << "\nKey search by text (median):\n\n| text |";
        for (const SizeResult& r : results) out << " " << count(r.entries) << " |";
        out << "\n|---|";
        for (size_t i = 0; i < results.size(); ++i) out << "--:|";
        out << "\n";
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
