/*
 * Splits a page count into consecutive ranges of nearly equal size.
 */
#include "report/PdfParts.h"

#include <algorithm>
#include <cstdint>

namespace report {

std::vector<int> PartStarts(int pages, int leastPages) {
    const int parts = std::clamp(pages / std::max(1, leastPages), 1, kMostParts);
    std::vector<int> starts;
    for (int i = 0; i < parts; ++i)
        starts.push_back(static_cast<int>(static_cast<int64_t>(pages) * i / parts));
    return starts;
}

}  // namespace report
