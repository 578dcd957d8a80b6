#include <gtest/gtest.h>

#include <QFrame>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTextEdit>
#include <memory>

#include "style/AppStyle.h"

namespace {

struct FrameCase {
    const char* name;
    QSize size;
    QColor window;  // the palette's window colour, from which Fusion takes the frame's
    bool filled;    // drawn as filled lines; otherwise left to the style
};

void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.name;
}

// The frame drawn by `style` on a backdrop of another colour, through a painter that clips it.
QImage PaintFrame(const QStyle& style, const FrameCase& c) {
    QStyleOptionFrame option;
    option.rect = QRect(QPoint(3, 2), c.size);
    option.palette.setColor(QPalette::Window, c.window);
    option.state = QStyle::State_Enabled | QStyle::State_Sunken;
    option.frameShape = QFrame::StyledPanel;
    QImage image(c.size + QSize(8, 6), QImage::Format_RGB32);
    image.fill(QColor(30, 160, 90));
    QPainter painter(&image);
    painter.setClipRect(QRect(0, 0, image.width(), image.height() - 2));
    style.drawPrimitive(QStyle::PE_Frame, &option, &painter);
    return image;
}

class FrameOutlineTest : public ::testing::TestWithParam<FrameCase> {};

// The same pixels as the style's own frame, and only where the style's frame is a plain opaque
// outline.
TEST_P(FrameOutlineTest, DrawsThePixelsOfTheStylesFrame) {
    const FrameCase& c = GetParam();
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    style::AppStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    EXPECT_TRUE(PaintFrame(style, c) == PaintFrame(*fusion, c));
    EXPECT_EQ(style.framesFilled(), c.filled ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FrameOutlineTest,
    ::testing::Values(FrameCase{"key_list", {249, 494}, QColor(239, 239, 239), true},
                      FrameCase{"smallest", {4, 4}, QColor(239, 239, 239), true},
                      FrameCase{"flat", {300, 5}, QColor(20, 40, 60), true},
                      FrameCase{"dark", {120, 80}, QColor(35, 35, 38), true},
                      FrameCase{"too_small_to_probe", {3, 40}, QColor(239, 239, 239), false},
                      FrameCase{"see_through", {120, 80}, QColor(200, 200, 200, 90), false}),
    [](const auto& info) { return std::string(info.param.name); });

// Whole widgets with such a frame look the same, and a painter that blends or turns keeps the
// style's own drawing.
TEST(FrameOutline, WidgetsLookTheSameAndUnusualPaintersAreLeftToTheStyle) {
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    style::AppStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    auto grab = [](QStyle& s) {
        QTextEdit edit;
        edit.setStyle(&s);
        edit.setPlainText(QStringLiteral("text"));
        edit.resize(200, 120);
        return edit.grab().toImage();
    };
    EXPECT_TRUE(grab(style) == grab(*fusion));
    EXPECT_GE(style.framesFilled(), 1);

    const int before = style.framesFilled();
    QStyleOptionFrame option;
    option.rect = QRect(2, 2, 60, 40);
    QImage image(70, 50, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setOpacity(0.5);
    style.drawPrimitive(QStyle::PE_Frame, &option, &painter);
    painter.setOpacity(1.0);
    painter.setRenderHint(QPainter::Antialiasing);
    style.drawPrimitive(QStyle::PE_Frame, &option, &painter);
    EXPECT_EQ(style.framesFilled(), before);
}

}  // namespace
