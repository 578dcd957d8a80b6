/*
 * Pins the byte format of a value file from both sides, writing and parsing. A 12-byte header
 * holds the magic, then type and data length as 32-bit little-endian numbers, and the data
 * follows. Parsing yields either a StoredValue or a ValueFileError, so each test checks which one
 * it holds before reading it.
 */
#include <gtest/gtest.h>

#include <string>

#include "registry/ValueFile.h"

using namespace std::string_literals;
using registry::ParseValueFile;
using registry::StoredValue;
using registry::ValueFileError;

TEST(ValueFile, LayoutIsMagicTypeLengthData) {
    // The s suffix keeps the zeros inside the literals; the length 3 counts the data's trailing
    // zero.
    EXPECT_EQ(registry::SerializeValueFile(1, "ab\0"s), "ZBRV\x01\0\0\0\x03\0\0\0ab\0"s);
    // Four different bytes in the type reveal their order: the lowest, 01, comes first.
    EXPECT_EQ(registry::SerializeValueFile(0x04030201, ""), "ZBRV\x01\x02\x03\x04\0\0\0\0"s);
}

TEST(ValueFile, RoundTripKeepsTypeAndEveryByte) {
    std::string data;
    for (int b = 0; b < 256; ++b) data += static_cast<char>(b);
    const auto parsed = ParseValueFile(registry::SerializeValueFile(3, data));
    const auto* value = std::get_if<StoredValue>(&parsed);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->type, 3u);
    EXPECT_EQ(value->data, data);
}

TEST(ValueFile, RejectsMalformedBytes) {
    // The cut header has 11 bytes, one too few. In the last row, 12 + 0xffffffff would wrap to 11
    // in 32 bits.
    const struct {
        const char* name;
        std::string bytes;
        ValueFileError error;
    } cases[] = {
        {"empty", "", ValueFileError::TooShort},
        {"header cut short", "ZBRV\x01\0\0\0\x03\0\0"s, ValueFileError::TooShort},
        {"wrong magic", "ZBRW\x01\0\0\0\0\0\0\0"s, ValueFileError::BadMagic},
        {"data shorter than length", "ZBRV\x01\0\0\0\x05\0\0\0abc"s,
         ValueFileError::LengthMismatch},
        {"data longer than length", "ZBRV\x01\0\0\0\x01\0\0\0abc"s, ValueFileError::LengthMismatch},
        {"length near 4 GiB", "ZBRV\x01\0\0\0\xff\xff\xff\xff"s, ValueFileError::LengthMismatch},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseValueFile(c.bytes);
        const auto* error = std::get_if<ValueFileError>(&parsed);
        ASSERT_NE(error, nullptr) << c.name;
        EXPECT_EQ(*error, c.error) << c.name;
    }
}
