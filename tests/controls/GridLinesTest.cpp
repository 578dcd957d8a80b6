/*
 * Checks, pixel by pixel, that grid lines painted by PaintGridLines look the same as the ones
 * QTableView draws itself. Each case sets up two tables alike, one with the view's own pen and one
 * with that pen off and the lines added after the normal painting, and compares the grabbed
 * images. A third table without lines guards against a comparison that would pass because no line
 * was in sight.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTableView>
#include <memory>

#include "controls/GridLines.h"

namespace {

// A table that paints its lines with PaintGridLines, as the key list does.
class FilledLines : public QTableView {
  protected:
    // The base class paints the cells first and the lines go on top. The test sets this view's
    // grid style to NoPen, so a line that shows here comes from PaintGridLines.
    void paintEvent(QPaintEvent* event) override {
        QTableView::paintEvent(event);
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        // The hint returns the colour as an int. The cast keeps its bits and fromRgba keeps the
        // alpha, which the translucent case depends on.
        const auto colour =
            static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this));
        // Opened only after the base paintEvent has returned, since a widget can have just one
        // active painter at a time.
        QPainter painter(viewport());
        controls::PaintGridLines(*this, painter, event->region(), QColor::fromRgba(colour));
    }
};

// Fusion, asking for the outer lines of hidden headers.
class OuterLinesStyle : public QProxyStyle {
  public:
    // The proxy takes ownership of the style it wraps.
    OuterLinesStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_Table_AlwaysDrawLeftTopGridLines) return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

// The defaults describe a plain, unscrolled view, so a case names only what sets it apart.
struct GridCase {
    const char* name;
    int rows, columns;
    QSize size;
    int firstRow = 0;       // scrolled to
    int across = 0;         // pixels scrolled to the right
    bool rowHeader = true;  // vertical header shown
    bool columnHeader = true;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    bool alternateWithHiddenRow = false;
    QRect part = QRect();      // only this part painted; empty: all of it
    bool translucent = false;  // a grid colour with alpha: where lines cross it is blended twice
    bool outerLines = false;
};

void PrintTo(const GridCase& c, std::ostream* os) {
    *os << c.name;
}

// Brings a view into the state of the case and grabs it. Both views have to go through here,
// because a difference in set-up would show up as a difference in lines.
QImage Paint(QTableView& view, QStyle& style, QStandardItemModel& model, const GridCase& c) {
    view.setStyle(&style);
    // The style takes the grid colour from the palette, so an alpha of 120 in the Window colour
    // makes the lines translucent.
    if (c.translucent) {
        QPalette palette = view.palette();
        palette.setColor(QPalette::Window, QColor(40, 90, 200, 120));
        view.setPalette(palette);
    }
    view.setLayoutDirection(c.direction);
    view.setModel(&model);
    // Makes the horizontal value a pixel count, so that a column can be cut in the middle.
    view.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.verticalHeader()->setVisible(c.rowHeader);
    view.horizontalHeader()->setVisible(c.columnHeader);
    if (c.alternateWithHiddenRow) {
        view.setAlternatingRowColors(true);
        view.setRowHidden(2, true);
    }
    // The view is laid out and counts as visible, but no window appears on the screen.
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(c.size);
    view.show();
    // The scroll bars get their ranges from the layout. A value set before it would be cut to a
    // range that is not known yet.
    QApplication::processEvents();
    view.verticalScrollBar()->setValue(c.firstRow);
    view.horizontalScrollBar()->setValue(c.across);
    QApplication::processEvents();
    // Grabbing a part limits the paint event's region to it, which tests that lines are placed
    // correctly in a partial repaint.
    return (c.part.isEmpty() ? view.grab() : view.grab(c.part)).toImage();
}

class GridLinesTest : public ::testing::TestWithParam<GridCase> {};

// The lines land on the pixels the view's own pen gives them, in colour and place, for every part
// of the view that is painted.
TEST_P(GridLinesTest, FillsThePixelsThePenDraws) {
    const GridCase& c = GetParam();
    QStandardItemModel model(c.rows, c.columns);
    for (int row = 0; row < c.rows; ++row)
        for (int column = 0; column < c.columns; ++column)
            model.setData(model.index(row, column), QStringLiteral("r%1 c%2").arg(row).arg(column));
    // Declared before the views so that it outlives them: setStyle does not take ownership.
    std::unique_ptr<QStyle> style;
    if (c.outerLines)
        style = std::make_unique<OuterLinesStyle>();
    else
        style.reset(QStyleFactory::create(QStringLiteral("Fusion")));
    QTableView stroked;
    FilledLines filled;
    filled.setGridStyle(Qt::NoPen);
    const QImage expected = Paint(stroked, *style, model, c);
    const QImage actual = Paint(filled, *style, model, c);
    // Stops here on a size mismatch, which would otherwise be reported only as unequal images.
    ASSERT_EQ(actual.size(), expected.size());
    EXPECT_TRUE(actual == expected);
    // The test has to see lines at all: a plain view without them differs.
    QTableView bare;
    bare.setShowGrid(false);
    // A low part can lie between two lines, like the one 6 pixels high, and would then look the
    // same with the grid off. The part 95 pixels high is checked.
    if (c.part.isEmpty() || c.part.height() > 30) {
        EXPECT_FALSE(Paint(bare, *style, model, c) == expected);
    }
}

// The name of a case becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Views, GridLinesTest,
    ::testing::Values(
        GridCase{.name = "rows_beyond_the_bottom", .rows = 40, .columns = 1, .size = {220, 300}},
        GridCase{.name = "fewer_rows_than_room", .rows = 3, .columns = 2, .size = {260, 300}},
        GridCase{.name = "scrolled_down_and_across",
                 .rows = 60,
                 .columns = 4,
                 .size = {200, 260},
                 .firstRow = 17,
                 .across = 45},
        GridCase{.name = "headers_hidden",
                 .rows = 30,
                 .columns = 3,
                 .size = {240, 200},
                 .firstRow = 5,
                 .rowHeader = false,
                 .columnHeader = false},
        GridCase{.name = "right_to_left",
                 .rows = 30,
                 .columns = 3,
                 .size = {230, 220},
                 .firstRow = 2,
                 .across = 30,
                 .direction = Qt::RightToLeft},
        GridCase{.name = "alternating_with_a_hidden_row",
                 .rows = 30,
                 .columns = 2,
                 .size = {240, 260},
                 .firstRow = 4,
                 .alternateWithHiddenRow = true},
        GridCase{.name = "a_part_across_rows",
                 .rows = 40,
                 .columns = 3,
                 .size = {260, 300},
                 .part = QRect(30, 41, 120, 95)},
        GridCase{.name = "a_part_inside_one_cell",
                 .rows = 40,
                 .columns = 3,
                 .size = {260, 300},
                 .part = QRect(60, 50, 20, 6)},
        GridCase{.name = "translucent_lines",
                 .rows = 30,
                 .columns = 3,
                 .size = {240, 220},
                 .across = 10,
                 .translucent = true},
        GridCase{.name = "outer_lines_of_hidden_headers",
                 .rows = 30,
                 .columns = 2,
                 .size = {240, 220},
                 .rowHeader = false,
                 .columnHeader = false,
                 .outerLines = true},
        GridCase{.name = "outer_lines_right_to_left",
                 .rows = 30,
                 .columns = 2,
                 .size = {240, 220},
                 .rowHeader = false,
                 .columnHeader = false,
                 .direction = Qt::RightToLeft,
                 .outerLines = true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
