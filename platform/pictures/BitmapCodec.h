// Windows bitmap files in and out of QImage. The store keeps pictures as bitmap files only.
#pragma once

#include <QByteArray>
#include <QImage>

namespace pictures {

// A complete bitmap file ("BM" header, information header, colour table, pixels) of `image`.
// Empty for a null image.
QByteArray encodeBitmap(const QImage& image);

// Whether the picture that a bitmap file's header claims can come from a file of its size: the
// pixels must begin inside the file, the rows of an uncompressed bitmap must all be there after
// that offset, a run-length coded one may at most stand 255
// pixels for each of its bytes, and no picture may need more than kMaxBitmapBytes decoded. A
// header of a few bytes that claims gigabytes is thus turned away before anything is allocated.
bool bitmapSizeIsPlausible(const QByteArray& bitmapFile);

// Decoded pictures are never larger than this (width × height × 4 bytes).
inline constexpr qint64 kMaxBitmapBytes = qint64(256) << 20;

// The image of a bitmap file; a null image when the bytes are not a bitmap Qt can read or the
// picture is implausible (see bitmapSizeIsPlausible).
QImage decodeBitmap(const QByteArray& bitmapFile);

// The image in any format Qt reads (what another program put on the clipboard); a null image when
// it cannot be read or would need more than kMaxBitmapBytes decoded.
QImage decodeImage(const QByteArray& bytes);

// The bitmap file that a paste stores for an image file in any format: a bitmap that can be shown
// is kept byte for byte, any other image Qt reads is converted to a bitmap. Empty when the bytes
// are no image that can be shown; `image`, when given, receives the decoded picture.
QByteArray bitmapFileOf(const QByteArray& imageFile, QImage* image = nullptr);

}  // namespace pictures
