/*
 * Converts between images and bitmap files, and checks a bitmap's header before Qt decodes it.
 * Input that begins with "BM" reaches the decoder only through bitmapSizeIsPlausible, whether it
 * comes by decodeBitmap or decodeImage. Failure shows as a null image or an empty byte array.
 */
#include "BitmapCodec.h"

#include <QBuffer>
#include <QImageReader>
#include <cstdlib>

namespace pictures {
namespace {

constexpr int kFileHeaderSize = 14;

// Does no bounds check of its own: the caller must know that `at + width` lies within the bytes.
// The bytes 36 00 00 00 read as 54.
quint32 ReadLe(const QByteArray& bytes, int at, int width) {
    quint32 v = 0;
    for (int k = 0; k < width; ++k) v |= quint32(quint8(bytes[at + k])) << (8 * k);
    return v;
}

}  // namespace

QByteArray encodeBitmap(const QImage& image) {
    QByteArray bytes;
    if (image.isNull()) return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed save may leave part of a file in the buffer, so it is emptied.
    if (!image.save(&buffer, "BMP")) bytes.clear();
    return bytes;
}

bool bitmapSizeIsPlausible(const QByteArray& file) {
    if (!file.startsWith("BM") || file.size() < kFileHeaderSize + 4) return false;
    // Where the pixels begin; an offset past the end would have the reader seek out of the file.
    const qint64 pixelOffset = ReadLe(file, 10, 4);
    const quint32 infoSize = ReadLe(file, kFileHeaderSize, 4);
    qint64 width = 0;
    qint64 height = 0;
    quint32 bitCount = 0;
    quint32 compression = 0;
    if (infoSize == 12 && file.size() >= kFileHeaderSize + 12) {  // the old core header
        width = ReadLe(file, 18, 2);
        height = ReadLe(file, 20, 2);
        bitCount = ReadLe(file, 24, 2);
    } else if (infoSize >= 40 && file.size() >= kFileHeaderSize + 40) {
        // A negative height marks rows stored from the top down. Widening to 64 bits before llabs
        // keeps the lowest 32-bit value from overflowing.
        width = std::llabs(qint64(qint32(ReadLe(file, 18, 4))));
        height = std::llabs(qint64(qint32(ReadLe(file, 22, 4))));
        bitCount = ReadLe(file, 28, 2);
        compression = ReadLe(file, 30, 4);
    } else {
        return false;
    }
    if (width == 0 || height == 0 || bitCount == 0 || bitCount > 32) return false;
    // Both factors are below 2³¹, so the products fit.
    if (width * height > kMaxBitmapBytes / 4) return false;
    const bool runLength = compression == 1 || compression == 2;
    if (pixelOffset >= file.size()) return false;
    // A run's count is a single byte, so the bound is 255 pixels per byte of file: 1000 bytes
    // allow at most 255000 pixels.
    if (runLength) return width * height <= qint64(file.size()) * 255;
    // Rows are padded to multiples of 4 bytes: 10 pixels of 24 bits need 30 bytes and take 32.
    const qint64 rowBytes = (width * bitCount + 31) / 32 * 4;
    return pixelOffset + rowBytes * height <= file.size();
}

namespace {

QImage Decode(const QByteArray& bytes, const char* format) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // Qt takes this limit in megabytes, hence the shift by 20.
    reader.setAllocationLimit(int(kMaxBitmapBytes >> 20));
    return reader.read();
}

}  // namespace

QImage decodeBitmap(const QByteArray& bitmapFile) {
    if (!bitmapSizeIsPlausible(bitmapFile)) return {};
    return Decode(bitmapFile, "BMP");
}

QImage decodeImage(const QByteArray& bytes) {
    // A bitmap goes through the checks of its header whatever the name of its format.
    if (bytes.startsWith("BM")) return decodeBitmap(bytes);
    // Without a format name, QImageReader works out the format from the content.
    return Decode(bytes, nullptr);
}

// A bitmap that decodes is handed back byte for byte; other images are decoded and encoded anew as
// a bitmap. `image` may be null.
QByteArray bitmapFileOf(const QByteArray& imageFile, QImage* image) {
    QImage decoded = decodeBitmap(imageFile);
    QByteArray file = imageFile;
    if (decoded.isNull()) {
        decoded = decodeImage(imageFile);
        file = encodeBitmap(decoded);
    }
    // The image and the file succeed or fail together: without a file the caller gets a null
    // image.
    if (image) *image = file.isEmpty() ? QImage() : decoded;
    return file;
}

}  // namespace pictures
