// The banner in its own proportions at any width, and the pictures at twice the size.
#include <QIcon>
#include <QLabel>

#include "EditorFixture.h"
#include "SharpPictures.h"

namespace {

QImage Rgb(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGB32);
}

// How many pixels of two images of one size differ (the -1 of another size).
int Differing(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

}  // namespace

// The fixture's application object: pictures need one.
class BannerTest : public EditorTest {};

TEST_F(BannerTest, LetteringKeepsItsProportionsAndTheEdgesFillTheStrip) {
    const QImage banner = Rgb(QImage(QStringLiteral(":/zemboria/banner.png")));
    const QImage banner2x = Rgb(QImage(QStringLiteral(":/zemboria/banner@2x.png")));
    ASSERT_EQ(banner.size(), QSize(519, 37));
    ASSERT_EQ(banner2x.size(), QSize(1038, 74)) << "the banner at twice the size";

    const struct {
        QSize strip;
        double ratio;
        const QImage& picture;
    } cases[] = {{{1200, 37}, 1, banner}, {{544, 37}, 2, banner2x}, {{519, 37}, 1, banner}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strip.width() * c.ratio);
        const QImage strip = Rgb(zemboria::BannerFor(c.strip, c.ratio));
        ASSERT_EQ(strip.size(), c.strip * c.ratio);
        const int left = (strip.width() - c.picture.width()) / 2;
        EXPECT_EQ(Differing(strip.copy(left, 0, c.picture.width(), c.picture.height()), c.picture),
                  0)
            << "the picture unscaled, centred";
        const int mid = strip.height() / 2;
        EXPECT_EQ(strip.pixel(0, mid), c.picture.pixel(0, mid));
        EXPECT_EQ(strip.pixel(strip.width() - 1, mid), c.picture.pixel(c.picture.width() - 1, mid));
    }

    // Narrower than the picture: the whole picture, smaller, in its proportions.
    const QImage narrow = Rgb(zemboria::BannerFor({300, 37}, 1));
    ASSERT_EQ(narrow.size(), QSize(300, 37));
    // 519 x 37 at 300 wide is 21 high: 8 rows of the picture's top edge above it.
    EXPECT_EQ(narrow.pixel(150, 0), narrow.pixel(150, 7)) << "above it the picture's top row";
    EXPECT_NE(narrow.pixel(12, 18), banner.pixel(0, 18)) << "the lettering starts at the left";
}

TEST_F(BannerTest, IconAtTwiceTheSizeIsTheSharpOne) {
    const QImage icon2x = zemboria::SharpIcon(QStringLiteral(":/zemboria/zemboria.png"))
                              .pixmap(QSize(32, 32), 2.0)
                              .toImage()
                              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(icon2x.size(), QSize(64, 64));
    EXPECT_EQ(Differing(icon2x, QImage(QStringLiteral(":/zemboria/zemboria@2x.png"))
                                    .convertToFormat(QImage::Format_ARGB32_Premultiplied)),
              0);
}

TEST_F(EditorTest, MaximisedWindowDoesNotStretchTheBannersLettering) {
    Start();
    form().resize(1200, form().height());
    QCoreApplication::processEvents();
    QLabel& banner = *form().ui.Image1;
    ASSERT_EQ(banner.width(), 1200);
    const QImage shown = Rgb(banner.grab().toImage());
    const QImage picture = Rgb(QImage(QStringLiteral(":/zemboria/banner.png")));
    EXPECT_EQ(Differing(shown.copy((1200 - 519) / 2, (shown.height() - 37) / 2, 519, 37), picture),
              0);
}
