// The layout pass as the user sees it: a progress window with a Cancel button (Esc cancels too),
// and the windows kept responsive between records without repainting for every record.
#pragma once

#include <optional>

#include "report/PagePlan.h"
#include "report/Report.h"

class QWidget;

namespace report {

// Runs the layout pass of `report` with a progress window over `owner`. nullopt when the user
// stopped it. Store errors pass to the caller.
std::optional<PagePlan> LayOutWithProgress(Report& report, QWidget* owner);

// Pending events are processed at most this often during a walk.
inline constexpr int kEventIntervalMs = 40;

}  // namespace report
