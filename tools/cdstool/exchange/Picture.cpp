/*
 * Converts between image files and stored picture values: on the way in a bitmap, as given or
 * converted, is put behind the picture header, on the way out the bitmap is taken from the value
 * and saved as PNG; an unreadable image gives an empty string.
 */
#include "Picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include "db/PictureValue.h"
#include "pictures/BitmapCodec.h"

namespace exchange {

std::string StoredPicture(std::string_view imageFile) {
    // fromRawData does not copy, so the caller's bytes must stay in place until the value is made.
    const QByteArray bytes = QByteArray::fromRawData(imageFile.data(), qsizetype(imageFile.size()));
    QByteArray bitmap;
    if (!pictures::decodeBitmap(bytes).isNull()) {
        bitmap = bytes;
    } else {
        bitmap = pictures::encodeBitmap(pictures::decodeImage(bytes));
        if (bitmap.isEmpty()) return {};
    }
    return db::MakePictureValue(std::string_view(bitmap.constData(), std::size_t(bitmap.size())));
}

std::string PngOfStoredPicture(std::string_view value) {
    std::string bitmap;
    try {
        bitmap = db::ReadPictureValue(value);
    } catch (const std::exception&) {
        return {};
    }
    const QImage image =
        pictures::decodeBitmap(QByteArray::fromRawData(bitmap.data(), qsizetype(bitmap.size())));
    if (image.isNull()) return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return {};
    return std::string(png.constData(), std::size_t(png.size()));
}

}  // namespace exchange
