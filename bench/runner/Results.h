// Figures of one collection size, and the table that compares them with SQLite, the raw file
// cost and the targets.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace bench {

struct Sides {
    double ours = 0;
    double sqlite = 0;
    double raw = 0;
    double rawTouched = 0;  // loads only: the read into memory touched before (0: not measured)
};

// The same collection in the XML form: measured, with no target of its own.
struct XmlResult {
    double fileBytes = 0;
    double save = 0;     // SaveToFile in the XML form
    double load = 0;     // LoadFromFile of it, warm cache
    double rawRead = 0;  // read of the XML file into fresh memory, warm cache
    double rssGrowthBytes = 0, peakGrowthBytes = 0;
};

struct SizeResult {
    size_t entries = 0;
    size_t repetitions = 0;      // runs of each load and save, of which the median is shown
    double fileBytes = 0;        // the .cds file
    double sqliteFileBytes = 0;  // the same rows in SQLite
    double postAllSeconds = 0;   // building the collection by Append/Post, one entry at a time
    Sides loadWarm;
    std::optional<Sides> loadCold;
    Sides save;
    double rssGrowthBytes = 0;
    double peakGrowthBytes = 0;
    double sqliteRssGrowthBytes = 0, sqlitePeakGrowthBytes = 0;  // SQLite's load
    double rawPeakGrowthBytes = 0;                               // the raw read's buffer
    std::optional<XmlResult> xml;
    double postMedian = 0, postP99 = 0, postMax = 0;
    double searchWorstMedian = 0, searchWorstSingle = 0;
    std::vector<std::pair<std::string, double>> searchByCase;
    double checkedEntries = 0;
};

struct RunInfo {
    std::string machine;  // cores, memory, processor
    std::string sqliteVersion;
    double firstTouchBefore = 0, firstTouchAfter = 0;  // seconds per fresh 4 KiB page
    size_t repetitions = 0;
    size_t largeRepetitions = 0;  // at 1 000 000 entries and more
    size_t posts = 0;
    bool coldPossible = false;
    std::string loadBefore, loadAfter;  // /proc/loadavg: other work on the machine skews figures
    std::vector<std::string> skipped;   // sizes left out, with the reason
};

// The whole report in Markdown: one table of figures, ratios and PASS/MISS, then the details.
std::string formatReport(const RunInfo& info, const std::vector<SizeResult>& results);

// Throws when a figure cannot be right (a time that is not positive, an empty file, no memory
// growth after a load, nothing checked): the runner then fails instead of printing it.
void checkSane(const SizeResult& result);

// Whether every target was met (the aims included).
bool allTargetsMet(const std::vector<SizeResult>& results);

}  // namespace bench
