#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPixmapCache>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTableView>
#include <QTest>
#include <memory>

#include "style/AppStyle.h"

namespace {

struct BarCase {
    const char* name;
    Qt::Orientation orientation;
    QSize size;
    int value;  // of 0..1000, page step 50
    bool enabled;
};

void PrintTo(const BarCase& c, std::ostream* os) {
    *os << c.name;
}

QImage Paint(QStyle* style, const BarCase& c) {
    QScrollBar bar(c.orientation);
    bar.setStyle(style);
    bar.setRange(0, 1000);
    bar.setPageStep(50);
    bar.setValue(c.value);
    bar.setEnabled(c.enabled);
    bar.resize(c.size);
    return bar.grab().toImage();
}

class ScrollBarCacheTest : public ::testing::TestWithParam<BarCase> {};

// The cached pictures must give the very pixels that painting the bar directly gives, also the
// second time, when they come from the cache, and after the slider moved.
TEST_P(ScrollBarCacheTest, PaintsExactlyWhatTheStyleItselfPaints) {
    const BarCase& c = GetParam();
    std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
    style::AppStyle cached(QStyleFactory::create(QStringLiteral("Fusion")));
    QPixmapCache::clear();
    const QImage expected = Paint(plain.get(), c);
    EXPECT_EQ(Paint(&cached, c), expected) << "first painting";
    EXPECT_EQ(Paint(&cached, c), expected) << "from the cache";
    BarCase moved = c;
    moved.value = (c.value + 333) % 1001;
    EXPECT_EQ(Paint(&cached, moved), Paint(plain.get(), moved)) << "slider moved";
}

// A slider that moves along its groove is drawn from the two pictures made the first time.
TEST(ScrollBarCache, AMovingSliderPaintsNothingNew) {
    style::AppStyle cached(QStyleFactory::create(QStringLiteral("Fusion")));
    QPixmapCache::clear();
    Paint(&cached, BarCase{"first", Qt::Vertical, {16, 300}, 300, true});
    EXPECT_EQ(cached.partsPainted(), 2);
    for (int value = 320; value <= 700; value += 20)
        Paint(&cached, BarCase{"moved", Qt::Vertical, {16, 300}, value, true});
    EXPECT_EQ(cached.partsPainted(), 2);
    Paint(&cached, BarCase{"taller", Qt::Vertical, {16, 400}, 500, true});
    EXPECT_EQ(cached.partsPainted(), 3) << "a new groove, the slider's picture again";
    for (int i = 0; i < 3; ++i) Paint(&cached, BarCase{"top", Qt::Vertical, {16, 400}, 0, true});
    EXPECT_EQ(cached.partsPainted(), 4) << "a slider at the end: one picture of the whole bar";
}

// A bar marked opaque leaves nothing behind it unpainted: on a magenta backdrop, in each state
// it can be in, cached or painted directly.
TEST(ScrollBarCache, ABarMarkedOpaquePaintsEveryPixel) {
    style::AppStyle cached(QStyleFactory::create(QStringLiteral("Fusion")));
    const struct {
        const char* name;
        Qt::Orientation orientation;
        int value;
        bool enabled;
        bool pressed;  // the slider held down: painted directly
    } cases[] = {{"middle", Qt::Vertical, 500, true, false},
                 {"top", Qt::Vertical, 0, true, false},
                 {"bottom", Qt::Vertical, 1000, true, false},
                 {"disabled", Qt::Vertical, 300, false, false},
                 {"horizontal", Qt::Horizontal, 700, true, false},
                 {"pressed", Qt::Vertical, 500, true, true}};
    for (const auto& c : cases) {
        QScrollBar bar(c.orientation);
        bar.setStyle(&cached);
        bar.setRange(0, 1000);
        bar.setPageStep(50);
        bar.setValue(c.value);
        bar.setEnabled(c.enabled);
        bar.resize(c.orientation == Qt::Vertical ? QSize(16, 300) : QSize(300, 16));
        bar.ensurePolished();
        EXPECT_TRUE(bar.testAttribute(Qt::WA_OpaquePaintEvent)) << c.name;
        if (c.pressed) {
            QStyleOptionSlider option;
            option.initFrom(&bar);
            const QRect slider = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                             QStyle::SC_ScrollBarSlider, &bar);
            bar.show();
            QTest::mousePress(&bar, Qt::LeftButton, {}, slider.center());
            ASSERT_TRUE(bar.isSliderDown()) << c.name;
        }
        QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        int unpainted = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                unpainted += image.pixel(x, y) == QColor(Qt::magenta).rgba();
        EXPECT_EQ(unpainted, 0) << c.name;
        if (c.pressed) QTest::mouseRelease(&bar, Qt::LeftButton);
    }
}

// A see-through bar shows what lies behind it: it is not marked opaque, and one made see-through
// after it was marked is no longer marked once painted.
TEST(ScrollBarCache, ASeeThroughBarIsNotMarkedOpaque) {
    style::AppStyle cached(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette seeThrough;
    seeThrough.setColor(QPalette::Button, QColor(200, 200, 200, 100));
    QScrollBar before(Qt::Vertical);
    before.setPalette(seeThrough);
    before.setStyle(&cached);
    before.ensurePolished();
    EXPECT_FALSE(before.testAttribute(Qt::WA_OpaquePaintEvent));

    QScrollBar after(Qt::Vertical);
    after.setStyle(&cached);
    after.resize(16, 200);
    after.ensurePolished();
    ASSERT_TRUE(after.testAttribute(Qt::WA_OpaquePaintEvent));
    after.setPalette(seeThrough);
    after.grab();
    EXPECT_FALSE(after.testAttribute(Qt::WA_OpaquePaintEvent));
}

// Scrolling a list repaints its rows and its bar, not the frame of the list behind the bar.
TEST(ScrollBarCache, ScrollingDoesNotRepaintTheFrameBehindTheBar) {
    QStandardItemModel model(200, 1);
    QTableView view;
    view.setModel(&model);
    view.verticalHeader()->hide();  // as in the key list; its width would follow the row numbers
    view.resize(200, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } frame, bar;
    view.installEventFilter(&frame);
    view.verticalScrollBar()->installEventFilter(&bar);
    for (int row = 10; row <= 50; row += 10) {
        view.verticalScrollBar()->setValue(row);
        QApplication::processEvents();
    }
    EXPECT_GE(bar.paints, 5);
    EXPECT_EQ(frame.paints, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Bars, ScrollBarCacheTest,
    ::testing::Values(BarCase{"vertical_top", Qt::Vertical, {16, 300}, 0, true},
                      BarCase{"vertical_middle", Qt::Vertical, {16, 300}, 500, true},
                      BarCase{"vertical_bottom", Qt::Vertical, {16, 300}, 1000, true},
                      BarCase{"vertical_short", Qt::Vertical, {16, 40}, 400, true},
                      BarCase{"vertical_disabled", Qt::Vertical, {16, 200}, 300, false},
                      BarCase{"horizontal_left", Qt::Horizontal, {250, 16}, 0, true},
                      BarCase{"horizontal_middle", Qt::Horizontal, {250, 16}, 620, true},
                      BarCase{"horizontal_right", Qt::Horizontal, {250, 16}, 1000, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
