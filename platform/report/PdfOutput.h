// Writing a planned report as a PDF file through the paint pass.
#pragma once

#include <QString>

#include "report/PagePlan.h"
#include "report/Report.h"

namespace report {

// Writes every page of `plan` to `fileName` (A4 portrait as the report's page settings say),
// replacing the file only once the whole document is written. Throws std::runtime_error with a
// clear message when the file cannot be written. A plan without pages is the caller's to refuse.
void WritePdf(const Report& report, const PagePlan& plan, const QString& fileName);

}  // namespace report
