// The long steps of a report as the user sees them: a progress window with "Zrušit" (Esc cancels
// too) over the layout pass and over the writing of pages, the windows kept responsive and
// repainted meanwhile without work for every record or page.
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "report/PagePlan.h"
#include "report/PdfOutput.h"
#include "report/Report.h"

class QWidget;

namespace report {

// Runs the layout pass of `report` with a progress window over `owner`. nullopt when the user
// stopped it. Store errors pass to the caller.
std::optional<PagePlan> LayOutWithProgress(Report& report, QWidget* owner);

// Runs `write` (printing or a PDF) with a progress window captioned `caption` over `owner` that
// shows the page being written; the progress `write` is given returns false once the user stopped
// it. Returns what `write` returns. Errors pass to the caller.
bool WritePagesWithProgress(QWidget* owner, const QString& caption,
                            const std::function<bool(const PageProgress&)>& write);

// Pending events are processed at most this often during a walk.
inline constexpr int kEventIntervalMs = 40;

}  // namespace report
