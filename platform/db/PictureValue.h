// The value of a picture field: an optional 8-byte picture header, then a Windows bitmap file.
//
//   offset 0  u16 count, always 1
//   offset 2  u16 picture type, always 0x0100
//   offset 4  u32 number of bytes after the header
//   offset 8  the bitmap file, beginning with "BM"
//
// All numbers little-endian.
#pragma once

#include <string>
#include <string_view>

namespace db {

// Whether `bytes` begins like a Windows bitmap file ("BM").
bool IsBitmapFile(std::string_view bytes);

// The bitmap file held in a picture value. The header is skipped only when the value is at least
// 8 bytes long and its count, type and size all match; otherwise the whole value is the bitmap.
// A value of zero length gives an empty result (no picture). Anything else that does not begin
// with "BM": DbError InvalidBitmap "Bitmap image is not valid".
std::string ReadPictureValue(std::string_view value);

// The picture value for a bitmap file: the header followed by the file.
// DbError InvalidBitmap "Bitmap image is not valid" when `bitmapFile` does not begin with "BM".
std::string MakePictureValue(std::string_view bitmapFile);

}  // namespace db
