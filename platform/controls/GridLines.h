// A table view's grid lines, painted as one-pixel rectangles.
//
// QTableView strokes each line with a one-pixel pen, which the rasterizer draws pixel by pixel: on
// the key list that was a tenth of every step's painting. Filling the same pixels is one span a
// line. A view that uses this sets its own grid pen to Qt::NoPen (so that it keeps the gaps
// between cells) and calls PaintGridLines after QTableView::paintEvent. Spanned cells are not
// covered: the view clips its lines around them.
#pragma once

#include <QColor>
#include <QRegion>

class QPainter;
class QTableView;

namespace controls {

// The lines QTableView draws for `region` of the viewport, in `colour`, in the same pixels.
void PaintGridLines(const QTableView& view, QPainter& painter, const QRegion& region,
                    const QColor& colour);

}  // namespace controls
