// Any bytes as a picture field's value, as the picture control reads it: the header taken off,
// the bitmap decoded. A bitmap that decodes must stay within the size its file can justify, and
// must write and read back as the same picture.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "QtFuzzSupport.h"
#include "db/DbError.h"
#include "db/PictureValue.h"
#include "pictures/BitmapCodec.h"

namespace {

[[noreturn]] void Crash(const char* what) {
    std::fprintf(stderr, "picture_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qtfuzz::StartApplication();
    const std::string_view value(reinterpret_cast<const char*>(data), size);
    std::string bitmap;
    try {
        bitmap = db::ReadPictureValue(value);
    } catch (const db::DbError& e) {
        if (std::string(e.what()) != "Bitmap image is not valid") Crash("another error");
        return 0;
    }
    if (value.empty() != bitmap.empty()) Crash("a picture read as none, or none as a picture");
    if (bitmap.empty()) return 0;
    if (db::ReadPictureValue(db::MakePictureValue(bitmap)) != bitmap) Crash("header round trip");

    const QByteArray file(bitmap.data(), static_cast<qsizetype>(bitmap.size()));
    const QImage image = pictures::decodeBitmap(file);
    if (image.isNull()) return 0;
    if (!pictures::bitmapSizeIsPlausible(file)) Crash("an implausible bitmap decoded");
    if (qint64(image.width()) * image.height() * 4 > pictures::kMaxBitmapBytes)
        Crash("a decoded picture over the limit");
    const QByteArray written = pictures::encodeBitmap(image);
    const QImage again = pictures::decodeBitmap(written);
    if (again.size() != image.size()) Crash("a written bitmap reads back at another size");
    return 0;
}
