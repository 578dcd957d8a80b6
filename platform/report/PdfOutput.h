// Writing a planned report as a PDF file through the paint pass.
#pragma once

#include <QString>
#include <functional>

#include "report/PagePlan.h"
#include "report/Report.h"

namespace report {

// Called before each page is written, with the pages written so far and the plan's page count,
// and once more when all are written; returns false to stop.
using PageProgress = std::function<bool(int done, int total)>;

// Writes every page of `plan` to `fileName` (A4 portrait as the report's page settings say),
// replacing the file only once the whole document is written; the document is named `name` (the
// plan's title when empty). Returns false when `progress` stopped it: then nothing was written
// and an existing file is as it was. Throws std::runtime_error with a clear message when the
// file cannot be written. A plan without pages is the caller's to refuse.
bool WritePdf(const Report& report, const PagePlan& plan, const QString& fileName,
              const QString& name = {}, const PageProgress& progress = {});

}  // namespace report
