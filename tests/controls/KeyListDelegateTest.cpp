/*
 * Compares, pixel for pixel, rows painted by controls::KeyListDelegate with the same rows painted
 * by a plain QStyledItemDelegate. Equal pixels alone would not show which of the two ways a row
 * took, so the tests also read rowsPaintedHere(), which tells whether the delegate painted the row
 * itself or left it to the style. The parameterised cases and the Windows style test render one
 * row into an image through PaintRow. The last test grabs a whole view instead, so that row
 * positions, grid and selection take part.
 */
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTableView>
#include <cmath>
#include <memory>

#include "controls/KeyListDelegate.h"
#include "style/AppStyle.h"

namespace {

// A table set up as the key list, with the option it gives each row at hand.
class View : public QTableView {
  public:
    // A table view wraps words unless told otherwise, and wrapped text would be laid out over more
    // lines instead of being cut short at the column's edge.
    View() { setWordWrap(false); }

    // The view is never shown, so the given state replaces whatever the view filled in; that is
    // how a row can be painted as active or focused without a real window. The rectangle starts at
    // 0,0 to match an image of just the row's size.
    QStyleOptionViewItem optionFor(QStyle::State state) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = QRect(0, 0, columnWidth(0), rowHeight(0));
        option.state = state;
        return option;
    }
};

// One row to paint and whether the delegate is expected to paint it itself. The text and alignment
// go into the model, the state into the style option.
struct RowCase {
    const char* name;
    QString text;
    int width;  // 0: just wide enough for the text and its margins, -1: a pixel less
    QStyle::State state;
    Qt::Alignment alignment;
    bool paintedHere;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RowCase; without it a failure would print the struct's raw bytes.
void PrintTo(const RowCase& c, std::ostream* os) {
    *os << c.name;
}

const QStyle::State kActive = QStyle::State_Enabled | QStyle::State_Active;

// The factory hands over a style without an owner, and a widget does not take ownership of the
// style set on it, so the caller must keep this pointer longer than the views.
std::unique_ptr<QStyle> Fusion() {
    return std::unique_ptr<QStyle>(QStyleFactory::create(QStringLiteral("Fusion")));
}

// The advance is rounded up so that a fraction of a pixel still fits, and the margin counts on
// both sides. With an advance of 80.3 and a metric of 2, the margin is 3 and the width 81 + 6 =
// 87.
int JustWideEnough(const QTableView& view, const QString& text) {
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    return int(std::ceil(QFontMetricsF(view.font()).horizontalAdvance(text))) + 2 * margin;
}

// The row painted by `delegate` on a window's opaque background.
QImage PaintRow(View& view, const QAbstractItemDelegate& delegate, const QModelIndex& index,
                QStyle::State state) {
    const QStyleOptionViewItem option = view.optionFor(state);
    QImage image(option.rect.size(), QImage::Format_RGB32);
    // A new QImage has uninitialised pixels; without the fill, two equal paintings could still
    // compare as different.
    image.fill(view.palette().color(QPalette::Base));
    QPainter painter(&image);
    delegate.paint(&painter, option, index);
    return image;
}

class KeyListDelegateTest : public ::testing::TestWithParam<RowCase> {};

// Under Fusion, directly or behind the application's proxy, every row gets the style's own pixels,
// and the rows the shortcut covers are painted by it.
TEST_P(KeyListDelegateTest, PaintsExactlyWhatTheStylePaints) {
    const RowCase& c = GetParam();
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), c.text);
    model.setData(model.index(0, 0), int(c.alignment), Qt::TextAlignmentRole);
    std::unique_ptr<QStyle> fusion = Fusion();
    style::AppStyle proxied(QStyleFactory::create(QStringLiteral("Fusion")));
    // Both styles are declared outside the loop because each view only borrows its style.
    for (QStyle* style : {static_cast<QStyle*>(fusion.get()), static_cast<QStyle*>(&proxied)}) {
        View view;
        view.setStyle(style);
        view.setModel(&model);
        // A positive width is used as it is; 0 gives the exact fit and -1 one pixel less. The
        // style must be set before this, since the margin is read from it.
        view.setColumnWidth(0, c.width > 0 ? c.width : JustWideEnough(view, c.text) + c.width);
        // A new delegate for each style starts the count again, so one painted row gives exactly 1
        // or 0.
        controls::KeyListDelegate shortcut;
        QStyledItemDelegate plain;
        const QModelIndex index = model.index(0, 0);
        EXPECT_EQ(PaintRow(view, shortcut, index, c.state), PaintRow(view, plain, index, c.state))
            << (style == fusion.get() ? "Fusion" : "behind a proxy");
        EXPECT_EQ(shortcut.rowsPaintedHere(), c.paintedHere ? 1 : 0);
    }
}

// The cases just_fits and a_pixel_too_narrow share one text and differ by a single pixel of width,
// which pins the limit from both sides. Text that is too wide, has a line break or is empty is
// left to the style.
INSTANTIATE_TEST_SUITE_P(
    Rows, KeyListDelegateTest,
    ::testing::Values(
        RowCase{"plain", QStringLiteral("abc"), 120, kActive, Qt::AlignLeft | Qt::AlignVCenter,
                true},
        RowCase{"diacritics_selected", QStringLiteral("Žluťoučký kůň úpěl"), 160,
                kActive | QStyle::State_Selected, Qt::AlignLeft | Qt::AlignVCenter, true},
        RowCase{"selected_without_focus_window", QStringLiteral("Ďábelské ódy"), 120,
                QStyle::State_Enabled | QStyle::State_Selected, Qt::AlignLeft | Qt::AlignVCenter,
                true},
        RowCase{"current_with_focus", QStringLiteral("klíč"), 120,
                kActive | QStyle::State_Selected | QStyle::State_HasFocus,
                Qt::AlignLeft | Qt::AlignVCenter, true},
        RowCase{"disabled", QStringLiteral("klíč"), 120, QStyle::State_None,
                Qt::AlignLeft | Qt::AlignVCenter, true},
        RowCase{"right_aligned", QStringLiteral("vpravo"), 120, kActive,
                Qt::AlignRight | Qt::AlignVCenter, true},
        RowCase{"centred_at_top", QStringLiteral("nahoře"), 120, kActive,
                Qt::AlignHCenter | Qt::AlignTop, true},
        RowCase{"just_fits", QStringLiteral("WWWWWWWW"), 0, kActive,
                Qt::AlignLeft | Qt::AlignVCenter, true},
        RowCase{"a_pixel_too_narrow", QStringLiteral("WWWWWWWW"), -1, kActive,
                Qt::AlignLeft | Qt::AlignVCenter, false},
        RowCase{"cut_short_by_the_style", QStringLiteral("a key far wider than its column"), 60,
                kActive | QStyle::State_Selected, Qt::AlignLeft | Qt::AlignVCenter, false},
        RowCase{"several_lines", QStringLiteral("one\ntwo"), 120, kActive,
                Qt::AlignLeft | Qt::AlignVCenter, false},
        RowCase{"empty", QString(), 120, kActive | QStyle::State_Selected,
                Qt::AlignLeft | Qt::AlignVCenter, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Another style keeps painting its rows itself.
TEST(KeyListDelegate, LeavesOtherStylesToThemselves) {
    std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
    // The factory returns null for a style it does not know, so the test stops here before using
    // it.
    ASSERT_TRUE(windows);
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), QStringLiteral("abc"));
    View view;
    view.setStyle(windows.get());
    view.setModel(&model);
    controls::KeyListDelegate shortcut;
    QStyledItemDelegate plain;
    const QModelIndex index = model.index(0, 0);
    EXPECT_EQ(PaintRow(view, shortcut, index, kActive), PaintRow(view, plain, index, kActive));
    EXPECT_EQ(shortcut.rowsPaintedHere(), 0);
}

// A whole list, grid lines and the selected row included, as the window shows it.
TEST(KeyListDelegate, AWholeListLooksTheSame) {
    QStandardItemModel model(30, 1);
    for (int row = 0; row < 30; ++row)
        model.setData(model.index(row, 0), QStringLiteral("Klíč číslo %1 ěščřžýáíé").arg(row * 7));
    std::unique_ptr<QStyle> fusion = Fusion();
    // Each call builds a fresh view, so both pictures start from the same scroll position and
    // selection. The view does not take ownership of the delegate, which lets the callers pass
    // objects on the stack.
    auto grab = [&](QAbstractItemDelegate* delegate) {
        View view;
        view.setStyle(fusion.get());
        view.setModel(&model);
        view.setItemDelegate(delegate);
        view.setColumnWidth(0, 140);
        view.resize(180, 240);
        view.selectRow(4);
        return view.grab().toImage();
    };
    controls::KeyListDelegate shortcut;
    QStyledItemDelegate plain;
    EXPECT_EQ(grab(&shortcut), grab(&plain));
    // Only the rows in view are painted, and their number depends on the font's row height, hence
    // a lower bound and not an exact count.
    EXPECT_GT(shortcut.rowsPaintedHere(), 5);
}

}  // namespace
