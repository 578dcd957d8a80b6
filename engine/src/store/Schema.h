// The field definitions of a collection, kept exactly as a packet describes them so that a packet
// read back is written back with the same descriptors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "midas/dsintf.h"

namespace midas::store {

// Type codes of field descriptors and properties.
inline constexpr uint16_t kTypeText = 0x0049;
inline constexpr uint16_t kTypeBlob = 0x004B;
inline constexpr uint16_t kTypeInteger = 0x0002;

// A property of a field or of the whole collection. `width` is the byte width of the value for
// fixed-size types and the byte width of the length before the value for text and blob types.
struct Property {
    std::string name;
    uint16_t width = 0;
    uint16_t type = 0;
    std::string value;  // raw bytes, without the length of length-prefixed types

    bool LengthPrefixed() const { return type == kTypeText || type == kTypeBlob; }
};

struct FieldDef {
    std::string name;
    uint16_t lengthWidth = 0;  // byte width of a value's length in a record: 1, 2 or 4
    uint16_t type = 0;
    uint16_t attributes = 0;  // the word after the type code
    std::vector<Property> properties;

    // Derived from the above by Classify().
    FieldKind kind = FieldKind::Other;
    uint32_t size = 0;       // characters for String, 0 otherwise
    uint32_t maxLength = 0;  // longest value a record can hold

    bool IsString() const { return kind == FieldKind::String; }
};

struct Schema {
    std::vector<FieldDef> fields;
    std::vector<Property> properties;  // of the whole collection

    // Index of the field of that name (letter case ignored), or -1.
    int Find(const char* name) const;
};

// Fills kind, size and maxLength from the descriptor; throws EngineError(kBadPacket) when the
// descriptor is not one this engine can keep.
void Classify(FieldDef& field);

// Builds the descriptor of a field the store asks for; EngineError(kInvalidArgument) for
// definitions that cannot be written.
FieldDef FromDesc(const FieldDesc& desc);
FieldDesc ToDesc(const FieldDef& field);

// Checks a whole schema (at least one field, unique names, fits the binary header); throws.
void CheckSchema(const Schema& schema, Result code);

// Bytes of the header, descriptors and collection properties in the binary form.
size_t MetadataSize(const Schema& schema);

}  // namespace midas::store
