/*
 * Finds the rows and columns that each rectangle of the region crosses and fills a one-pixel strip
 * along an edge of each visible one. PaintGridLines cuts the rectangle to where the cells end,
 * SectionsOf turns it into a range of sections, and PaintArea and PaintOuterLines draw from that
 * range. The painter has to work in viewport coordinates, as positions come from the view's
 * viewport functions.
 */
#include "GridLines.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <algorithm>

namespace controls {
namespace {

// Inclusive ranges of visual indexes, the order on screen. They need logicalIndex() before a row
// or column is asked for its position or size, since the user may have moved sections.
struct Sections {
    int top, bottom, left, right;
};

// The first row that the view paints for `area`, down to `bottom`: with alternating colours and
// hidden rows it counts from the first row to keep the colours in step, and so starts higher.
int TopRow(const QTableView& view, const QRect& area, int bottom) {
    const QHeaderView& down = *view.verticalHeader();
    if (!view.alternatingRowColors() || !down.sectionsHidden())
        return down.visualIndexAt(area.top());
    int top = 0;
    // Adds up row heights until they pass the scroll offset. With rows of 20 and an offset of 50,
    // y runs 20, 40, 60 and the loop stops at row 2, which covers 40 to 59. The result depends on
    // the offset, not on area.top().
    for (int y = 0; ((y += down.sectionSize(top)) <= down.offset()) && (top < bottom); ++top) {
    }
    return top;
}

// The rows and columns the view walks for `area`, or nothing when it paints none.
bool SectionsOf(const QTableView& view, const QRect& area, Sections& s) {
    const QHeaderView& across = *view.horizontalHeader();
    const QHeaderView& down = *view.verticalHeader();
    s.left = across.visualIndexAt(area.left());
    s.right = across.visualIndexAt(area.right());
    // Right to left, the area's left edge lies over the later column. Swapping comes before the -1
    // checks, so that an edge outside the columns falls back to the proper end of the range.
    if (view.isRightToLeft()) std::swap(s.left, s.right);
    if (s.left == -1) s.left = 0;
    if (s.right == -1) s.right = across.count() - 1;
    s.bottom = down.visualIndexAt(area.bottom());
    if (s.bottom == -1) s.bottom = down.count() - 1;
    s.top = TopRow(view, area, s.bottom);
    return s.top != -1 && s.top <= s.bottom;
}

// The sections come by value: moving the bottom up here leaves the caller's range as it was for
// PaintOuterLines.
void PaintArea(const QTableView& view, QPainter& painter, const QRect& area, Sections s,
               const QColor& colour) {
    const QHeaderView& across = *view.horizontalHeader();
    const QHeaderView& down = *view.verticalHeader();
    while (down.isSectionHidden(down.logicalIndex(s.bottom))) --s.bottom;
    for (int visual = s.top; visual <= s.bottom; ++visual) {
        const int row = down.logicalIndex(visual);
        if (down.isSectionHidden(row)) continue;
        // The line takes the row's last pixel: a row at 40 with height 20 gets it at 59.
        const int y = view.rowViewportPosition(row) + view.rowHeight(row) - 1;
        painter.fillRect(QRect(area.left(), y, area.width(), 1), colour);
    }
    for (int visual = s.left; visual <= s.right; ++visual) {
        const int column = across.logicalIndex(visual);
        if (across.isSectionHidden(column)) continue;
        int x = view.columnViewportPosition(column);
        // Left to right, the line is on the column's right edge, so a column at 100 of width 50
        // gets it at 149; right to left it stays on the left edge, at 100.
        if (!view.isRightToLeft()) x += view.columnWidth(column) - 1;
        painter.fillRect(QRect(x, area.top(), 1, area.height()), colour);
    }
}

// With a hidden header, some styles want the outer line that the header would have drawn; the
// view draws it with its pen on whole pixel coordinates, and so does this.
void PaintOuterLines(const QTableView& view, QPainter& painter, const QRect& area,
                     const Sections& s, const QColor& colour) {
    QStyleOptionViewItem option;
    option.initFrom(&view);
    if (!view.style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, &view))
        return;
    const QHeaderView& across = *view.horizontalHeader();
    const QHeaderView& down = *view.verticalHeader();
    painter.save();
    painter.setPen(QPen(colour, 1, Qt::SolidLine));
    if (across.isHidden()) {
        const int row = down.logicalIndex(s.top);
        // Only a row that starts exactly at the area's top has its outer edge there; with any
        // other the area begins inside the row.
        if (!down.isSectionHidden(row) && view.rowViewportPosition(row) == area.top())
            painter.drawLine(area.left(), area.top(), area.right(), area.top());
    }
    if (down.isHidden()) {
        const int column = across.logicalIndex(s.left);
        if (!across.isSectionHidden(column)) {
            int x = view.columnViewportPosition(column);
            if (!view.isLeftToRight()) x += view.columnWidth(s.left) - 1;
            if (view.isLeftToRight() ? x == area.left() : x == area.right())
                painter.drawLine(x, area.top(), x, area.bottom());
        }
    }
    painter.restore();
}

}  // namespace

void PaintGridLines(const QTableView& view, QPainter& painter, const QRegion& region,
                    const QColor& colour) {
    const QHeaderView& across = *view.horizontalHeader();
    const QHeaderView& down = *view.verticalHeader();
    if (across.count() == 0 || down.count() == 0 || !view.itemDelegate()) return;
    const bool rightToLeft = view.isRightToLeft();
    // Left to right this is the last pixel of the columns: length 300 and offset 40 give 259.
    // Right to left it is the width they still take up, 260, which in a viewport 400 wide puts
    // their left end at 140.
    const int lastX = across.length() - across.offset() - (rightToLeft ? 0 : 1);
    const int lastY = down.length() - down.offset() - 1;
    for (QRect area : region) {
        area.setBottom(std::min(area.bottom(), lastY));
        if (rightToLeft)
            area.setLeft(std::max(area.left(), view.viewport()->width() - lastX));
        else
            area.setRight(std::min(area.right(), lastX));
        Sections sections;
        // An area wholly beyond the last row or column has become invalid by the cuts above and
        // gets no lines.
        if (!area.isValid() || !SectionsOf(view, area, sections)) continue;
        PaintArea(view, painter, area, sections, colour);
        PaintOuterLines(view, painter, area, sections, colour);
    }
}

}  // namespace controls
