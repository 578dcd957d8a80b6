// Windows bitmap files in and out of QImage. The store keeps pictures as bitmap files only.
#pragma once

#include <QByteArray>
#include <QImage>

namespace controls {

// A complete bitmap file ("BM" header, information header, colour table, pixels) of `image`.
// Empty for a null image.
QByteArray encodeBitmap(const QImage& image);

// The image of a bitmap file; a null image when the bytes are not a bitmap Qt can read.
QImage decodeBitmap(const QByteArray& bitmapFile);

}  // namespace controls
