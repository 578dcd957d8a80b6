// The layout pass: walks the report's store from its first record to its end and plans the pages.
//
// Each move is the store's own (First, then Next until Eof), so a pending edit is resolved first
// and every move sends the store's after-scroll notification; the cursor is left on the last
// record with Eof set. After a detail or child band was placed or passed over, the band's
// after-print event runs with the cursor still on the record.
//
// Page rules: a page begins with the page header (on page 1 only with options.firstPageHeader);
// a band that does not fit above the page footer goes to the next page, except a band taller than
// the whole body, which is placed where it stands; a growing rich text continues across pages,
// split at a line's bottom; the page footer sits directly above the bottom margin, on the last
// page only with options.lastPageFooter. An empty store gives one page with the header, the detail
// band with empty values and the footer when options.printIfEmpty, else no page.
//
// Store errors pass to the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "report/PagePlan.h"
#include "report/Report.h"
#include "report/TextDrawing.h"
#include "report/WorkerThreads.h"

namespace report {

// Called between records with the records walked so far and the store's record count; returns
// false to stop the pass.
using Progress = std::function<bool(int64_t done, int64_t total)>;

// Takes each page as soon as the pass has planned it whole, for a writer that works in the same
// pass; the plan is the same with one as without.
class PageSink {
  public:
    // The growing texts of one page drawn beforehand, by record and element.
    using Drawings =
        std::vector<std::tuple<int64_t, const Element*, std::shared_ptr<const TextDrawing>>>;

    virtual ~PageSink() = default;
    // Draws each growing text as it is measured, or null.
    virtual const TextDrawer* Drawer() const = 0;
    // Page `index` of `plan` is planned and stays as it is; the store is on the page's last record.
    virtual void PageDone(const PagePlan& plan, int index, Drawings drawings) = 0;
};

// The plan of `report`'s pages, or nullopt when `progress` stopped the pass. The texts are
// measured ahead on `measuringThreads` threads (the plan is the same for any number, 0 included);
// the after-print events must not change them. A `sink` gets each page as it is planned.
std::optional<PagePlan> LayOut(Report& report, const Progress& progress = {},
                               unsigned measuringThreads = kSpareCores, PageSink* sink = nullptr);

}  // namespace report
