/*
 * Checks how picture values are read and written: a bitmap, optionally preceded by an eight-byte
 * header. The reader is run over values with a matching header, a mismatching one and none at all.
 * The writer's result is compared byte for byte and then read back.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "db/DbError.h"
#include "db/PictureValue.h"

namespace {

// Puts the three numbers together with the lowest byte first, whatever the byte order of the
// machine. Header(1, 0x0100, 4) gives the bytes 01 00 00 01 04 00 00 00.
std::string Header(uint16_t count, uint16_t type, uint32_t size) {
    std::string h;
    for (int k = 0; k < 2; ++k) h += static_cast<char>((count >> (8 * k)) & 0xFF);
    for (int k = 0; k < 2; ++k) h += static_cast<char>((type >> (8 * k)) & 0xFF);
    for (int k = 0; k < 4; ++k) h += static_cast<char>((size >> (8 * k)) & 0xFF);
    return h;
}

TEST(DbPictureValue, ReadsWithOrWithoutTheHeader) {
    const std::string bmp = dbtest::SmallBitmap();
    const auto n = static_cast<uint32_t>(bmp.size());
    struct Case {
        const char* name;
        std::string value;
        std::string expected;  // "" with `fails`: "Bitmap image is not valid"
        bool fails;
    };
    // A header counts only if count, type and size all match. Otherwise its bytes are taken as
    // part of the picture, and since the value then does not start with BM, it is refused.
    const Case cases[] = {
        {"zero length is no picture", "", "", false},
        {"bitmap without header", bmp, bmp, false},
        {"valid header", Header(1, 0x0100, n) + bmp, bmp, false},
        {"wrong count: whole value, not BM", Header(2, 0x0100, n) + bmp, "", true},
        {"wrong type: whole value, not BM", Header(1, 0x0200, n) + bmp, "", true},
        {"size off by one: whole value", Header(1, 0x0100, n + 1) + bmp, "", true},
        {"header with nothing valid after", Header(1, 0x0100, 4) + "ABCD", "", true},
        {"not a bitmap", "GIF89a", "", true},
        {"one byte", "B", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fails) {
            try {
                db::ReadPictureValue(c.value);
                ADD_FAILURE() << "no error";
            } catch (const db::DbError& e) {
                EXPECT_STREQ(e.what(), "Bitmap image is not valid");
                EXPECT_EQ(e.code(), db::ErrorCode::InvalidBitmap);
            }
        } else {
            EXPECT_EQ(db::ReadPictureValue(c.value), c.expected);
        }
    }
}

TEST(DbPictureValue, WriterAddsTheHeaderAndRefusesNonBitmaps) {
    const std::string bmp = dbtest::SmallBitmap();
    const std::string value = db::MakePictureValue(bmp);
    EXPECT_EQ(value, Header(1, 0x0100, static_cast<uint32_t>(bmp.size())) + bmp);
    EXPECT_EQ(db::ReadPictureValue(value), bmp);
    EXPECT_THROW(db::MakePictureValue("\x89PNG\r\n"), db::DbError);
    // Not symmetrical with reading: an empty value reads as no picture, but an empty picture
    // cannot be written.
    EXPECT_THROW(db::MakePictureValue(""), db::DbError);
}

}  // namespace
