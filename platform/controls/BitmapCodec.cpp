/*
 * Converts through Qt's own BMP support, with empty bytes for a failed save and a null image for
 * data not starting with "BM".
 */
#include "BitmapCodec.h"

#include <QBuffer>

namespace controls {

QByteArray encodeBitmap(const QImage& image) {
    QByteArray bytes;
    if (image.isNull()) return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP")) bytes.clear();
    return bytes;
}

QImage decodeBitmap(const QByteArray& bitmapFile) {
    if (!bitmapFile.startsWith("BM")) return {};
    return QImage::fromData(bitmapFile, "BMP");
}

}  // namespace controls
