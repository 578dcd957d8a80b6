// Bitmap headers that claim more than their file can hold are turned away before decoding.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "pictures/BitmapCodec.h"

namespace {

QByteArray Encoded(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return pictures::encodeBitmap(image);
}

// Writes the low byte first over `width` bytes from `at`. The array comes by value, so the
// caller's copy keeps its header. Negative values go in as two's complement: -3 in four bytes is
// FD FF FF FF.
QByteArray WithLe(QByteArray bytes, int at, qint64 value, int width) {
    for (int k = 0; k < width; ++k) bytes[at + k] = char((value >> (8 * k)) & 0xFF);
    return bytes;
}

struct Claim {
    const char* name;
    QByteArray file;
    bool plausible;
};

TEST(BitmapCodec, HeadersClaimingMoreThanTheFileAreTurnedAway) {
    // The header fields changed below are, by byte offset: 10 where the pixels begin, 14 the size
    // of the information header, 18 the width, 22 the height, 28 the bits per pixel and 30 the
    // compression.
    const QByteArray good = Encoded(5, 3);
    ASSERT_TRUE(good.startsWith("BM"));
    QByteArray rle = WithLe(WithLe(good, 30, 1, 4), 28, 8, 2);  // 8-bit run-length coded
    // A negative height means rows stored from the top, so -3 is as good as 3. For run-length
    // coding the limit is 255 pixels a byte: 1000 by 1000 pixels would need at least 3922 bytes,
    // far more than this small file has, while 100 by 100 need 40.
    const Claim claims[] = {
        {"what the codec writes", good, true},
        {"top-down rows", WithLe(good, 22, -3, 4), true},
        {"gigabytes of pixels", WithLe(WithLe(good, 18, 50000, 4), 22, 50000, 4), false},
        {"more rows than the file holds", WithLe(good, 22, 4000, 4), false},
        {"a row wider than the file", WithLe(good, 18, 1 << 30, 4), false},
        {"the most negative height", WithLe(good, 22, qint64(INT32_MIN), 4), false},
        {"run-length coding beyond 255 pixels a byte",
         WithLe(WithLe(rle, 18, 1000, 4), 22, 1000, 4), false},
        {"run-length coding within 255 pixels a byte", WithLe(WithLe(rle, 18, 100, 4), 22, 100, 4),
         true},
        {"pixels beginning past the end", WithLe(good, 10, good.size() + 4096, 4), false},
        {"rows running past the end from their offset", WithLe(good, 10, 60, 4), false},
        {"no width", WithLe(good, 18, 0, 4), false},
        {"40 bits a pixel", WithLe(good, 28, 40, 2), false},
        {"an unknown information header", WithLe(good, 14, 20, 4), false},
        {"cut inside the information header", good.left(30), false},
        {"not a bitmap", QByteArray("GIF89a") + good.mid(6), false},
    };
    for (const Claim& c : claims) {
        EXPECT_EQ(pictures::bitmapSizeIsPlausible(c.file), c.plausible) << c.name;
        // Decoding must refuse whatever the check refuses. Plausible rows are not decoded here,
        // since a header may pass the check without its pixels making a picture.
        if (!c.plausible) {
            EXPECT_TRUE(pictures::decodeBitmap(c.file).isNull()) << c.name;
        }
    }
    EXPECT_EQ(pictures::decodeBitmap(good).size(), QSize(5, 3));
}

TEST(BitmapCodec, EveryCutOfABitmapDecodesOrIsRefused) {
    const QByteArray good = Encoded(7, 4);
    // Takes each length from 0 to one byte short of the file. A cut may still decode, but then at
    // the full size, never as a smaller picture.
    for (int n = 0; n < good.size(); ++n) {
        const QImage image = pictures::decodeBitmap(good.left(n));
        if (!image.isNull()) {
            EXPECT_EQ(image.size(), QSize(7, 4)) << n;
        }
    }
}

// cdstool stores a picture file as the editor's paste stores the same image.
TEST(BitmapCodec, AnImageFileIsStoredAsAPasteStoresIt) {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    QImage decoded;
    const QByteArray stored = pictures::bitmapFileOf(png, &decoded);
    EXPECT_EQ(stored, pictures::encodeBitmap(pictures::decodeImage(png)));
    // Pixel (2, 1) is the last of a 3 by 2 image, so swapped or shifted rows would show.
    EXPECT_EQ(pictures::decodeBitmap(stored).pixel(2, 1), image.pixel(2, 1));
    EXPECT_EQ(decoded.size(), QSize(3, 2));

    const QByteArray bitmap = Encoded(4, 4);
    EXPECT_EQ(pictures::bitmapFileOf(bitmap), bitmap) << "a bitmap is kept byte for byte";
    // The third one is a real bitmap whose pixels are said to begin one byte past its end, so a
    // right signature is not enough to be kept.
    for (const QByteArray& junk :
         {QByteArray("GIF89a junk"), png.left(20), WithLe(bitmap, 10, bitmap.size() + 1, 4)}) {
        EXPECT_TRUE(pictures::bitmapFileOf(junk, &decoded).isEmpty());
        // `decoded` still held the 3 by 2 image before the first round, so this shows that a
        // failed call clears it.
        EXPECT_TRUE(decoded.isNull());
    }
}

}  // namespace
