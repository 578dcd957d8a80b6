// The paint pass: draws one page of a plan. The preview, the printer and PDF all draw through it.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "report/PagePlan.h"
#include "report/Report.h"
#include "report/TextCache.h"

class QPainter;

namespace report {

class PageCanvas;
struct TextDrawing;

// What a thread that may not use the store paints from: the stored value of a data element for a
// record, read beforehand on the thread that owns the store, and the screen's picture resolution.
struct PaintValues {
    std::function<std::string_view(int64_t record, const Element& element)> value;
    double pictureDpi = 96.0;
    // A rich text drawn beforehand for the canvas, or null: then it is laid out.
    std::function<const TextDrawing*(int64_t record, const Element& element)> drawing;
};

// Draws page `index` of `plan` with `painter`, whose origin is the paper's top-left corner, at
// `pxPerMm` device pixels a millimetre. Values are read from the report's store by position, so
// the store must hold the records the plan was made from (the cursor does not move), or from
// `values` when given. Give every page of one output the same `texts` (kept for this plan only),
// so that a text split across pages is laid out once; without it each page lays out its own.
void PaintPage(const Report& report, const PagePlan& plan, int index, PageCanvas& canvas,
               double pxPerMm, TextCache* texts = nullptr, const PaintValues* values = nullptr);
// The same on an active painter, whose state is as it was afterwards.
void PaintPage(const Report& report, const PagePlan& plan, int index, QPainter& painter,
               double pxPerMm, TextCache* texts = nullptr, const PaintValues* values = nullptr);

// The screen resolution at which a picture's pixels are taken for its natural size.
double PictureDpi();

}  // namespace report
