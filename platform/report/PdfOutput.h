// Writing a planned report as a PDF file through the paint pass.
#pragma once

#include <QString>
#include <functional>

#include "report/PagePlan.h"
#include "report/Report.h"
#include "report/WorkerThreads.h"

namespace report {

// Called with the pages written so far and the plan's page count: before the first page, now and
// then while pages are written, and with all of them once they are written; returns false to
// stop.
using PageProgress = std::function<bool(int done, int total)>;

// How the pages are written: painted on `threads` worker threads (kSpareCores: see WorkerThreads;
// 0: on the calling thread alone), each taking the next part of at least `leastPagesPerPart`
// consecutive pages. The file's pages, text, pictures and fonts are the same for any number of
// threads; a plan too short for two parts is written on the calling thread.
struct PdfWriting {
    unsigned threads = kSpareCores;
    int leastPagesPerPart = 48;
};

// Writes every page of `plan` to `fileName` (A4 portrait as the report's page settings say),
// replacing the file only once the whole document is written; the document is named `name` (the
// plan's title when empty). Returns false when `progress` stopped it: then nothing was written,
// an existing file is as it was and no temporary file is left. Throws std::runtime_error with a
// clear message when the file cannot be written. A plan without pages is the caller's to refuse.
// The store must not change while the pages are written.
bool WritePdf(const Report& report, const PagePlan& plan, const QString& fileName,
              const QString& name = {}, const PageProgress& progress = {},
              const PdfWriting& writing = {});

}  // namespace report
