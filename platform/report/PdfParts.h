// The pages of one report painted on several threads at once, into separate PDF files.
#pragma once

#include <QString>
#include <vector>

#include "report/PagePlan.h"
#include "report/PdfOutput.h"
#include "report/Report.h"

namespace report {

// The first page of each part when `pages` pages are split into parts of at least `leastPages`
// pages (at most kMostParts of them), as even as can be. The split depends on nothing else.
std::vector<int> PartStarts(int pages, int leastPages);
inline constexpr int kMostParts = 64;

// Paints the pages of `plan` into `files` (named `title`), file i holding the pages from
// `starts[i]` up to the next start, on `threads` worker threads, each taking the next part not
// taken yet. `progress` is called on the calling thread with the pages painted so far, now and
// then and once with all; returns false when it stopped the painting. The store must not change
// meanwhile. Throws std::runtime_error when a part cannot be written.
bool WritePdfParts(const Report& report, const PagePlan& plan, const QString& title,
                   const std::vector<int>& starts, const std::vector<QString>& files,
                   unsigned threads, const PageProgress& progress);

}  // namespace report
