// A report laid out and written as a PDF in one pass, for when nothing is to be shown first: each
// growing text is laid out once, drawn by the thread that measures it, and each page is painted
// on a writer thread as soon as the pass has planned it.
#pragma once

#include <QString>
#include <optional>

#include "report/LayoutPass.h"
#include "report/PagePlan.h"
#include "report/Report.h"

namespace report {

// Lays out `report` and writes its pages to `fileName` as WritePdf does (named `name`, or the
// report's title when empty), replacing the file only once the whole document is written. Returns
// the plan, or nullopt when `progress` stopped the pass; a plan without pages, or a stop, writes
// nothing and leaves an existing file as it was. Throws std::runtime_error with a clear message
// when the file cannot be written; store errors pass to the caller.
std::optional<PagePlan> LayOutAsPdf(Report& report, const QString& fileName,
                                    const QString& name = {}, const Progress& progress = {});

}  // namespace report
