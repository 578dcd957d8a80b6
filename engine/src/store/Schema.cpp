/*
 * Derives what a field is from its packet descriptor, builds descriptors for requested fields and
 * checks a whole schema. FromDesc fills in only the descriptor and then runs Classify over it, so
 * a created field gets its kind, size and maxLength by the same rules as one read from a packet.
 * CheckSchema looks at names, counts and encoded size but does not classify, so Classify has to
 * run on the fields as well.
 */
#include "store/Schema.h"

#include <cstring>

#include "store/EngineError.h"
#include "text/Cp1250.h"

namespace midas::store {

namespace {

constexpr size_t kHeaderSize = 24;

// Folding maps one byte to one byte, so names of different length cannot match and the size test
// may come first.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    const auto& cp = text::cp1250::GetTable();
    for (size_t i = 0; i < a.size(); ++i)
        if (cp.Fold(static_cast<uint8_t>(a[i])) != cp.Fold(static_cast<uint8_t>(b[i])))
            return false;
    return true;
}

// The first of several equal names wins. The pointer leads into field.properties and is lost when
// that vector changes.
const Property* FindProperty(const FieldDef& field, const char* name) {
    for (const Property& p : field.properties)
        if (SameName(p.name, name)) return &p;
    return nullptr;
}

// Walks from the last byte down, so the first ends up lowest: 2C 01 gives 0x012C, 300. No bytes
// give 0, which Classify rejects as a width.
uint64_t LittleEndian(const std::string& bytes) {
    uint64_t v = 0;
    for (size_t i = bytes.size(); i-- > 0;) v = (v << 8) | static_cast<uint8_t>(bytes[i]);
    return v;
}

// Drops at most one closing zero byte, the one TextProperty adds, so Classify matches a subtype
// stored with or without it.
std::string TextValue(const Property& p) {
    std::string v = p.value;
    if (!v.empty() && v.back() == '\0') v.pop_back();
    return v;
}

Property TextProperty(const char* name, const char* value) {
    return {name, 2, kTypeText, std::string(value, std::strlen(value) + 1)};
}

// A fixed-size value fills p.width bytes itself, so a two-byte WIDTH takes 1 + 5 + 4 + 2 = 12; a
// length-prefixed value comes after a length of p.width bytes.
size_t PropertySize(const Property& p) {
    return 1 + p.name.size() + 4 + p.width + (p.LengthPrefixed() ? p.value.size() : 0);
}

}  // namespace

int Schema::Find(const char* name) const {
    for (size_t i = 0; i < fields.size(); ++i)
        if (SameName(fields[i].name, name)) return static_cast<int>(i);
    return -1;
}

void Classify(FieldDef& field) {
    const std::string where = "field '" + field.name + "': ";
    if (field.lengthWidth != 1 && field.lengthWidth != 2 && field.lengthWidth != 4)
        Fail(kBadPacket, where + "value length width " + std::to_string(field.lengthWidth) +
                             " is not 1, 2 or 4");
    // Four bytes are a case of their own because shifting a 32-bit 1 by 32 is undefined.
    field.maxLength = field.lengthWidth == 4 ? 0xFFFFFFFFu : (1u << (8 * field.lengthWidth)) - 1;
    field.size = 0;
    if (field.type == kTypeText) {
        field.kind = FieldKind::String;
        field.size = field.maxLength;
        // Without a fixed-size WIDTH the field keeps the limit of its length bytes. A width of 300
        // passes with two length bytes but fails with one, whose limit is 255.
        if (const Property* width = FindProperty(field, "WIDTH");
            width && !width->LengthPrefixed()) {
            const uint64_t w = LittleEndian(width->value);
            if (w == 0 || w > field.maxLength)
                Fail(kBadPacket, where + "width " + std::to_string(w) + " does not fit");
            field.size = static_cast<uint32_t>(w);
            field.maxLength = field.size;
        }
    } else if (field.type == kTypeBlob) {
        const Property* subtype = FindProperty(field, "SUBTYPE");
        const std::string name = subtype && subtype->LengthPrefixed() ? TextValue(*subtype) : "";
        // Subtypes match by exact case, unlike property names; a missing or unknown one gives
        // Blob.
        field.kind = name == "Formatted"  ? FieldKind::FormattedMemo
                     : name == "Graphics" ? FieldKind::Graphic
                     : name == "Text"     ? FieldKind::Memo
                                          : FieldKind::Blob;
    } else {
        field.kind = FieldKind::Other;
    }
}

FieldDef FromDesc(const FieldDesc& desc) {
    const size_t nameLength = strnlen(desc.name, sizeof desc.name);
    // A name that fills the array has no closing zero byte.
    if (nameLength == 0 || nameLength == sizeof desc.name)
        Fail(kInvalidArgument, "a field name must have 1 to 255 characters");
    FieldDef f;
    f.name.assign(desc.name, nameLength);
    switch (desc.kind) {
        case FieldKind::String:
            if (desc.size == 0 || desc.size > 0xFFFF)
                Fail(kInvalidArgument,
                     "field '" + f.name + "': a text width must be 1 to 65535 characters");
            // Size 300 needs two length bytes and is stored as 2C 01, which Classify reads back as
            // 300.
            f.lengthWidth = desc.size <= 0xFF ? 1 : 2;
            f.type = kTypeText;
            f.properties.push_back({"WIDTH", 2, kTypeInteger,
                                    std::string{static_cast<char>(desc.size & 0xFF),
                                                static_cast<char>(desc.size >> 8)}});
            break;
        case FieldKind::FormattedMemo:
        case FieldKind::Graphic:
        case FieldKind::Memo:
        case FieldKind::Blob:
            f.lengthWidth = 4;
            f.type = kTypeBlob;
            if (desc.kind == FieldKind::FormattedMemo)
                f.properties.push_back(TextProperty("SUBTYPE", "Formatted"));
            if (desc.kind == FieldKind::Graphic)
                f.properties.push_back(TextProperty("SUBTYPE", "Graphics"));
            if (desc.kind == FieldKind::Memo)
                f.properties.push_back(TextProperty("SUBTYPE", "Text"));
            break;
        default:
            Fail(kInvalidArgument, "field '" + f.name + "': this kind of field cannot be created");
    }
    Classify(f);
    return f;
}

FieldDesc ToDesc(const FieldDef& field) {
    FieldDesc d{};
    // The name must be shorter than d.name, since a zero byte follows it.
    std::memcpy(d.name, field.name.data(), field.name.size());
    d.name[field.name.size()] = '\0';
    d.kind = field.kind;
    d.size = field.kind == FieldKind::String ? field.size : 0;
    return d;
}

void CheckSchema(const Schema& schema, Result code) {
    const auto checkName = [&](const std::string& name, const char* what) {
        if (name.empty() || name.size() > 255 || name.find('\0') != std::string::npos)
            Fail(code,
                 std::string("a ") + what + " name must have 1 to 255 characters and no zero byte");
    };
    const auto checkProperties = [&](const std::vector<Property>& properties) {
        if (properties.size() > 0xFFFF) Fail(code, "too many properties");
        for (const Property& p : properties) checkName(p.name, "property");
    };
    if (schema.fields.empty()) Fail(kNoFields, "a collection needs at least one field");
    if (schema.fields.size() > 0xFFFF) Fail(code, "too many fields");
    checkProperties(schema.properties);
    for (size_t i = 0; i < schema.fields.size(); ++i) {
        const FieldDef& f = schema.fields[i];
        checkName(f.name, "field");
        checkProperties(f.properties);
        // Compares each name with those before it, ignoring case, so ID and id clash. Property
        // names may repeat.
        for (size_t j = 0; j < i; ++j)
            if (SameName(schema.fields[j].name, f.name))
                Fail(code, "two fields are named '" + f.name + "'");
    }
    if (MetadataSize(schema) > 0xFFFF) Fail(code, "the field definitions are too large");
}

// A lone text field ID with a two-byte WIDTH gives 26 + (1 + 2 + 8) + 12 = 49.
size_t MetadataSize(const Schema& schema) {
    size_t size = kHeaderSize + 2;
    for (const FieldDef& f : schema.fields) {
        size += 1 + f.name.size() + 8;
        for (const Property& p : f.properties) size += PropertySize(p);
    }
    for (const Property& p : schema.properties) size += PropertySize(p);
    return size;
}

}  // namespace midas::store
