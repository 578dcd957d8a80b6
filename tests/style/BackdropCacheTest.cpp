#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>
#include <memory>

#include "style/AppStyle.h"

namespace {

// A backdrop whose every pixel differs from its neighbours, so that a frame blended into it shows
// any pixel taken from the wrong place.
QImage Backdrop(int shift) {
    QImage image(140, 40, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y,
                           qRgb((x * 7 + shift) % 256, (y * 13 + shift) % 256, (x + y) % 256));
    return image;
}

QStyleOptionFrame LineEditFrame(QStyle::State state) {
    QStyleOptionFrame option;
    option.rect = QRect(5, 4, 121, 21);
    option.state = state;
    option.lineWidth = 2;
    return option;
}

QImage Draw(const QStyle& style, const QStyleOptionFrame& option, int shift,
            const QRect& clip = QRect()) {
    QImage image = Backdrop(shift);
    QPainter painter(&image);
    if (!clip.isNull()) painter.setClipRect(clip);
    style.drawPrimitive(QStyle::PE_FrameLineEdit, &option, &painter);
    return image;
}

const QStyle::State kStates[] = {
    QStyle::State_Enabled, QStyle::State_Enabled | QStyle::State_HasFocus, QStyle::State_None};

// Drawn again over the same pixels, the kept picture gives the style's own pixels; over other
// pixels the style draws.
TEST(BackdropCache, GivesTheStylesPixelsAndOnlyOverTheSameBackdrop) {
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    style::AppStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    int reused = 0;
    for (const QStyle::State state : kStates) {
        const QStyleOptionFrame option = LineEditFrame(state);
        const QImage expected = Draw(*fusion, option, 0);
        EXPECT_TRUE(Draw(style, option, 0) == expected) << "first drawing";
        EXPECT_TRUE(Draw(style, option, 0) == expected) << "from the kept picture";
        EXPECT_EQ(style.lineEditFramesReused(), ++reused);
        EXPECT_TRUE(Draw(style, option, 9) == Draw(*fusion, option, 9)) << "another backdrop";
        EXPECT_EQ(style.lineEditFramesReused(), reused);
    }
}

// A drawing that a clip cuts short keeps nothing; a kept picture drawn through a clip gives what
// the style gives through it.
TEST(BackdropCache, ClipsKeepNothingAndAreRespected) {
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    style::AppStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    const QStyleOptionFrame option = LineEditFrame(QStyle::State_Enabled);
    const QRect clip(20, 0, 30, 40);
    EXPECT_TRUE(Draw(style, option, 0, clip) == Draw(*fusion, option, 0, clip));
    Draw(style, option, 0, clip);
    EXPECT_EQ(style.lineEditFramesReused(), 0);
    Draw(style, option, 0);
    EXPECT_TRUE(Draw(style, option, 0, clip) == Draw(*fusion, option, 0, clip));
    EXPECT_EQ(style.lineEditFramesReused(), 1);
}

// Typing into a line edit in a window repaints it whole each time: its frame comes from the kept
// picture.
TEST(BackdropCache, TypingIntoALineEditReusesItsFrame) {
    auto* style = dynamic_cast<style::AppStyle*>(QApplication::style());
    ASSERT_TRUE(style) << "the application's style";
    QLineEdit edit;
    edit.resize(121, 21);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    edit.setFocus();
    QApplication::processEvents();
    const int before = style->lineEditFramesReused();
    for (const QChar key : QStringLiteral("abcd")) {
        QTest::keyClick(&edit, key.toLatin1());
        QApplication::processEvents();
    }
    EXPECT_GE(style->lineEditFramesReused(), before + 3);
}

}  // namespace
