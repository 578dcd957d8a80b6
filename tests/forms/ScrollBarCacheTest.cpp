/*
 * Compares scroll bars painted through forms::ScrollBarCache with the same bars painted by a plain
 * Fusion style, and counts the pictures the cache had to make. Paint renders one BarCase into an
 * image through whichever style it is given. QPixmapCache is shared by the whole application, so
 * both tests clear it first; otherwise pictures left by an earlier test could be reused here.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmapCache>
#include <QScrollBar>
#include <QStyleFactory>
#include <memory>

#include "forms/ScrollBarCache.h"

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
    // A widget does not take ownership of its style, so one style can serve many bars but must
    // outlive each of them.
    bar.setStyle(style);
    // The range has to come before the value: a value of 500 set first would be cut to the default
    // maximum of 99.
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
    forms::ScrollBarCache cached(QStyleFactory::create(QStringLiteral("Fusion")));
    QPixmapCache::clear();
    const QImage expected = Paint(plain.get(), c);
    EXPECT_EQ(Paint(&cached, c), expected) << "first painting";
    EXPECT_EQ(Paint(&cached, c), expected) << "from the cache";
    BarCase moved = c;
    // The modulus keeps the value within 0..1000: 500 becomes 833, and 1000 wraps round to 332.
    moved.value = (c.value + 333) % 1001;
    EXPECT_EQ(Paint(&cached, moved), Paint(plain.get(), moved)) << "slider moved";
}

// A slider that moves along its groove is drawn from the two pictures made the first time.
TEST(ScrollBarCache, AMovingSliderPaintsNothingNew) {
    forms::ScrollBarCache cached(QStyleFactory::create(QStringLiteral("Fusion")));
    QPixmapCache::clear();
    Paint(&cached, BarCase{"first", Qt::Vertical, {16, 300}, 300, true});
    EXPECT_EQ(cached.partsPainted(), 2);
    // Twenty positions, all clear of both ends, where the slider would be painted as part of a
    // whole bar.
    for (int value = 320; value <= 700; value += 20)
        Paint(&cached, BarCase{"moved", Qt::Vertical, {16, 300}, value, true});
    EXPECT_EQ(cached.partsPainted(), 2);
    Paint(&cached, BarCase{"taller", Qt::Vertical, {16, 400}, 500, true});
    EXPECT_EQ(cached.partsPainted(), 3) << "a new groove, the slider's picture again";
    // The count only adds up, so three paintings that raise it from 3 to 4 mean that the last two
    // came from the cache.
    for (int i = 0; i < 3; ++i) Paint(&cached, BarCase{"top", Qt::Vertical, {16, 400}, 0, true});
    EXPECT_EQ(cached.partsPainted(), 4) << "a slider at the end: one picture of the whole bar";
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
