/*
 * Packs field values into the record layout and finds them again, using widths, length limits and
 * a bitmap size taken once from the schema. Bytes from a packet go through Measure, which checks
 * each step against the bytes left; Encode and Value check nothing and rely on valid input. Encode
 * needs a buffer of at least the size that EncodedSize gives for the same values.
 */
#include "store/RecordCodec.h"

#include <cstring>
#include <string>

#include "store/EngineError.h"

namespace midas::store {

namespace {

inline uint32_t ReadLength(const uint8_t* p, uint8_t width) {
    switch (width) {
        case 1:
            return p[0];
        case 2:
            return static_cast<uint32_t>(p[0] | (p[1] << 8));
        default:
            return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                   (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
}

inline void WriteLength(uint8_t* p, uint8_t width, uint32_t value) {
    for (uint8_t i = 0; i < width; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Field 10, for example, is bit 2 of byte 1.
inline bool IsNull(const uint8_t* bitmap, uint32_t field) {
    return (bitmap[field >> 3] >> (field & 7)) & 1;
}

}  // namespace

RecordCodec::RecordCodec(const Schema& schema) {
    for (const FieldDef& f : schema.fields) {
        widths_.push_back(static_cast<uint8_t>(f.lengthWidth));
        maxLengths_.push_back(f.maxLength);
    }
    // Rounded up to whole bytes: 8 fields take 1 byte, 9 take 2.
    bitmapSize_ = (widths_.size() + 7) / 8;
}

size_t RecordCodec::Measure(const uint8_t* p, size_t avail) const {
    if (avail < bitmapSize_) Fail(kBadPacket, "a record is cut short");
    size_t at = bitmapSize_;
    const uint32_t n = FieldCount();
    for (uint32_t i = 0; i < n; ++i) {
        if (IsNull(p, i)) continue;
        const uint8_t w = widths_[i];
        // Comparing with what is left keeps the offset from passing avail, so the unsigned
        // subtraction never wraps.
        if (avail - at < w) Fail(kBadPacket, "a record is cut short");
        const uint32_t length = ReadLength(p + at, w);
        at += w;
        if (length > maxLengths_[i])
            Fail(kBadPacket,
                 "a value of " + std::to_string(length) + " bytes is longer than its field allows");
        if (avail - at < length) Fail(kBadPacket, "a value runs past the end of the packet");
        at += length;
    }
    // Bits past the last field are reserved; a set one means bytes this engine does not know.
    if (n % 8 != 0 && (p[bitmapSize_ - 1] >> (n % 8)) != 0)
        Fail(kBadPacket, "a record has null flags for fields that do not exist");
    return at;
}

size_t RecordCodec::EncodedSize(const FieldValue* values) const {
    size_t size = bitmapSize_;
    for (uint32_t i = 0; i < FieldCount(); ++i)
        if (!values[i].isNull) size += widths_[i] + values[i].size;
    return size;
}

void RecordCodec::Encode(const FieldValue* values, uint8_t* out) const {
    // The loop only sets bits, so the bitmap must start at zero; this also leaves the bits past
    // the last field clear, as Measure demands.
    std::memset(out, 0, bitmapSize_);
    size_t at = bitmapSize_;
    for (uint32_t i = 0; i < FieldCount(); ++i) {
        if (values[i].isNull) {
            out[i >> 3] |= static_cast<uint8_t>(1u << (i & 7));
            continue;
        }
        WriteLength(out + at, widths_[i], values[i].size);
        at += widths_[i];
        // An empty value still has its length of 0 written, which keeps it distinct from null; its
        // data pointer is not used.
        if (values[i].size) std::memcpy(out + at, values[i].data, values[i].size);
        at += values[i].size;
    }
}

// Walks over the earlier fields, so the cost grows with the field's index. The result points into
// the record and is valid only as long as those bytes are.
FieldValue RecordCodec::Value(const uint8_t* record, uint32_t field) const {
    size_t at = bitmapSize_;
    for (uint32_t i = 0; i < field; ++i) {
        if (IsNull(record, i)) continue;
        at += widths_[i] + ReadLength(record + at, widths_[i]);
    }
    if (IsNull(record, field)) return {nullptr, 0, true};
    const uint32_t length = ReadLength(record + at, widths_[field]);
    return {record + at + widths_[field], length, false};
}

}  // namespace midas::store
