/*
 * Converts between a collection and the XML packet, with text as Windows-1250 bytes inside and
 * UTF-8 outside. Reading parses the whole document with pugixml, builds the schema, encodes each
 * record through the record codec and hands the bytes to a loader only after all records have been
 * checked. Writing streams the elements through XmlOut into a ChunkWriter, taking values out of
 * the stored records with the collection's codec. Values go out in readable form where XML can
 * carry them, otherwise as hex or base64, and the reading half accepts each of these.
 */
#include "packet/XmlPacket.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <pugixml.hpp>
#include <string>

#include "packet/Base64.h"
#include "packet/ChunkWriter.h"
#include "store/EngineError.h"
#include "text/Cp1250.h"

namespace midas::packet {

namespace {

using store::FieldDef;
using store::Property;
using store::Schema;

constexpr char kHex[] = "0123456789ABCDEF";

// ---- small conversions

std::string Hex(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        // The cast matters where char is signed: a byte from 0x80 up would be negative and index
        // outside the table.
        out += kHex[static_cast<uint8_t>(c) >> 4];
        out += kHex[static_cast<uint8_t>(c) & 15];
    }
    return out;
}

std::string Word(uint16_t v) {
    std::string out = "0x";
    // Always four digits, so 73 becomes 0x0049; Number reads the prefix back as hex.
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 15];
    return out;
}

// Text that XML can carry as it is: no control characters but tab, line feed and carriage return.
bool XmlSafe(std::string_view bytes, bool allowBreaks) {
    for (const char c : bytes) {
        // Seen as unsigned, the Windows-1250 characters from 0x80 up pass; as signed values they
        // would look like control characters.
        const auto b = static_cast<uint8_t>(c);
        if (b >= 0x20) continue;
        if (!allowBreaks || (b != '\t' && b != '\n' && b != '\r')) return false;
    }
    return true;
}

bool IsTextKind(FieldKind kind) {
    return kind == FieldKind::String || kind == FieldKind::Memo || kind == FieldKind::FormattedMemo;
}

[[noreturn]] void Bad(const std::string& message) {
    Fail(kBadPacket, "XML packet: " + message);
}

std::string FromUtf8(const char* utf8, const std::string& what) {
    std::string out;
    char32_t bad = 0;
    if (!text::Cp1250::Get().FromUtf8(utf8, out, bad)) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(bad));
        Bad(what + " holds the character " + code + ", which Windows-1250 cannot store");
    }
    return out;
}

// Reads a decimal or 0x-prefixed attribute and demands that the whole text be used: "0x1F" gives
// 31, while "12a" stops at the 'a' and is refused. A missing attribute is an error, not zero.
// Callers pass the largest value their target type holds, which makes their narrowing casts
// lossless.
uint64_t Number(const pugi::xml_node& node, const char* name, uint64_t max) {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a) Bad(std::string("<") + node.name() + "> lacks the attribute " + name);
    const char* text = a.value();
    const size_t length = std::strlen(text);
    uint64_t v = 0;
    std::from_chars_result r{};
    if (length > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        r = std::from_chars(text + 2, text + length, v, 16);
    else
        r = std::from_chars(text, text + length, v, 10);
    if (r.ec != std::errc() || r.ptr != text + length || length == 0 || v > max)
        Bad(std::string("attribute ") + name + "=\"" + text + "\" is not a number up to " +
            std::to_string(max));
    return v;
}

std::string Unhex(const char* text, const std::string& what) {
    const size_t n = std::strlen(text);
    if (n % 2 != 0) Bad(what + " has an odd number of hex digits");
    std::string out(n / 2, '\0');
    for (size_t i = 0; i < n; i += 2) {
        unsigned v = 0;
        const auto r = std::from_chars(text + i, text + i + 2, v, 16);
        // The end pointer is compared too, because "1G" converts its first digit without an error.
        if (r.ec != std::errc() || r.ptr != text + i + 2) Bad(what + " is not hex");
        out[i / 2] = static_cast<char>(v);
    }
    return out;
}

// ---- writing
//
// The XML form is written as a stream, record by record, so a large collection needs no document
// in memory. Carriage returns, tabs and line feeds in attributes, and carriage returns in text,
// are written as character references so that no XML reader normalises them away.

class XmlOut {
  public:
    explicit XmlOut(ChunkWriter& out) : out_(out) {}

    // Writes without escaping, so it is meant for markup and for content that cannot contain
    // special characters. The bytes are copied at once, which lets callers pass temporaries.
    XmlOut& Raw(std::string_view s) {
        out_.Append(s.data(), s.size());
        return *this;
    }
    // Sends the stretches between special characters whole; `from` marks the start of the part not
    // yet sent. "a<b" goes out as "a", "&lt;" and "b".
    XmlOut& Text(std::string_view utf8, bool attribute) {
        size_t from = 0;
        for (size_t i = 0; i < utf8.size(); ++i) {
            const char c = utf8[i];
            const char* entity = nullptr;
            // Declared outside the switch because `entity` may point into it until Raw has copied
            // it. The longest content, "&#31;", takes six bytes with its terminator.
            char reference[8];
            switch (c) {
                case '&':
                    entity = "&amp;";
                    break;
                case '<':
                    entity = "&lt;";
                    break;
                case '>':
                    entity = "&gt;";
                    break;
                case '"':
                    entity = attribute ? "&quot;" : nullptr;
                    break;
                default:
                    if (static_cast<uint8_t>(c) < 0x20 && (attribute || c == '\r')) {
                        std::snprintf(reference, sizeof reference, "&#%d;", c);
                        entity = reference;
                    }
            }
            if (!entity) continue;
            Raw(utf8.substr(from, i - from)).Raw(entity);
            from = i + 1;
        }
        return Raw(utf8.substr(from));
    }
    XmlOut& Attribute(const char* name, std::string_view utf8) {
        return Raw(" ").Raw(name).Raw("=\"").Text(utf8, true).Raw("\"");
    }

  private:
    ChunkWriter& out_;
};

void WriteProperty(XmlOut& out, const Property& p, const char* indent) {
    const auto& cp = text::Cp1250::Get();
    out.Raw(indent).Raw("<property");
    out.Attribute("name", cp.ToUtf8(p.name));
    out.Attribute("width", std::to_string(p.width));
    out.Attribute("type", Word(p.type));
    const std::string_view v = p.value;
    // The text form drops the final zero byte and ReadProperty puts it back, so it is used only
    // when the sole zero byte is the last one: "AB\0" becomes text="AB", but "A\0B\0" goes out as
    // hex.
    if (p.LengthPrefixed() && !v.empty() && v.back() == '\0' && v.find('\0') == v.size() - 1 &&
        XmlSafe(v.substr(0, v.size() - 1), false)) {
        out.Attribute("text", cp.ToUtf8(v.substr(0, v.size() - 1)));
    } else if (!p.LengthPrefixed() &&
               (p.width == 1 || p.width == 2 || p.width == 4 || p.width == 8)) {
        uint64_t n = 0;
        // Starts from the last byte, as the value is stored low byte first: 10 27 becomes 0x2710,
        // written as 10000.
        for (size_t i = v.size(); i-- > 0;) n = (n << 8) | static_cast<uint8_t>(v[i]);
        out.Attribute("int", std::to_string(n));
    } else {
        out.Attribute("hex", Hex(v));
    }
    out.Raw(" />\n");
}

void WriteValue(XmlOut& out, const FieldDef& field, const FieldValue& value) {
    if (value.isNull) {
        out.Raw("      <value null=\"true\" />\n");
        return;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(value.data), value.size);
    // An empty value gets an element of its own without the null attribute, so that ReadValue can
    // tell it from a null.
    if (bytes.empty()) {
        out.Raw("      <value />\n");
    } else if (IsTextKind(field.kind) && XmlSafe(bytes, true)) {
        out.Raw("      <value>").Text(text::Cp1250::Get().ToUtf8(bytes), false).Raw("</value>\n");
    } else {
        out.Raw("      <value encoding=\"base64\">").Raw(EncodeBase64(bytes)).Raw("</value>\n");
    }
}

// ---- reading

Property ReadProperty(const pugi::xml_node& node) {
    Property p;
    p.name = FromUtf8(node.attribute("name").value(), "a property name");
    // The binary form stores the length of a name in one byte, hence the limit of 255.
    if (p.name.empty() || p.name.size() > 255) Bad("a property name must have 1 to 255 characters");
    p.width = static_cast<uint16_t>(Number(node, "width", 0xFFFF));
    p.type = static_cast<uint16_t>(Number(node, "type", 0xFFFF));
    const std::string what = "property '" + p.name + "'";
    if (p.LengthPrefixed() && p.width != 1 && p.width != 2 && p.width != 4)
        Bad(what + " has a length width of " + std::to_string(p.width));
    // An attribute counts only if it suits the kind of property: "text" on a fixed-width property
    // is passed over and "hex" is tried instead. When nothing suits, the property is refused.
    if (const pugi::xml_attribute text = node.attribute("text"); text && p.LengthPrefixed()) {
        p.value = FromUtf8(text.value(), what);
        p.value.push_back('\0');
    } else if (node.attribute("int") && !p.LengthPrefixed() && p.width <= 8) {
        // Width 8 is handled apart because shifting a 64-bit one by 64 is undefined. Width 2 gives
        // 65535.
        const uint64_t max = p.width == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * p.width)) - 1;
        uint64_t n = Number(node, "int", max);
        // Splits the number low byte first, the reverse of WriteProperty: 10000 with width 2 gives
        // 10 27.
        for (uint16_t i = 0; i < p.width; ++i, n >>= 8)
            p.value.push_back(static_cast<char>(n & 0xFF));
    } else if (const pugi::xml_attribute hex = node.attribute("hex")) {
        p.value = Unhex(hex.value(), what);
        if (!p.LengthPrefixed() && p.value.size() != p.width)
            Bad(what + " needs exactly " + std::to_string(p.width) + " bytes");
    } else {
        Bad(what + " has no value that fits its type");
    }
    // The length must fit its prefix: width 1 allows 255 bytes, counting the zero byte added to
    // text.
    if (p.LengthPrefixed() && p.width < 4 && p.value.size() >= (size_t{1} << (8 * p.width)))
        Bad(what + " is too long for its length width");
    return p;
}

std::vector<Property> ReadProperties(const pugi::xml_node& parent) {
    std::vector<Property> out;
    // A missing parent arrives here as a null node, which has no children in pugixml, so an absent
    // <properties> simply gives an empty list.
    for (const pugi::xml_node& p : parent.children("property")) out.push_back(ReadProperty(p));
    return out;
}

Schema ReadSchema(const pugi::xml_node& root) {
    Schema schema;
    for (const pugi::xml_node& node : root.child("fields").children("field")) {
        FieldDef f;
        f.name = FromUtf8(node.attribute("name").value(), "a field name");
        f.lengthWidth = static_cast<uint16_t>(Number(node, "lengthWidth", 0xFFFF));
        f.type = static_cast<uint16_t>(Number(node, "type", 0xFFFF));
        f.attributes = static_cast<uint16_t>(Number(node, "attributes", 0xFFFF));
        f.properties = ReadProperties(node);
        // Runs after the raw descriptor values and the properties are set, in the same order as in
        // the binary reader.
        store::Classify(f);
        schema.fields.push_back(std::move(f));
    }
    schema.properties = ReadProperties(root.child("properties"));
    if (schema.fields.empty()) Bad("the packet defines no fields");
    store::CheckSchema(schema, kBadPacket);
    return schema;
}

std::string ReadValue(const pugi::xml_node& node, bool& isNull, const std::string& what) {
    const pugi::xml_attribute null = node.attribute("null");
    isNull = null && null.as_bool();
    if (isNull) return {};
    // child_value gives an empty string when the element has no text, so <value /> reads as empty
    // and not as null.
    const char* text = node.child_value();
    const pugi::xml_attribute encoding = node.attribute("encoding");
    if (!encoding) return FromUtf8(text, what);
    if (std::strcmp(encoding.value(), "base64") != 0)
        Bad(what + " has the unknown encoding '" + encoding.value() + "'");
    std::string bytes;
    if (!DecodeBase64(text, bytes)) Bad(what + " is not valid base64");
    return bytes;
}

}  // namespace

void ReadXml(const uint8_t* data, size_t size, store::Collection& target) {
    pugi::xml_document doc;
    // Line ends and white space in attributes are kept as they stand, since converting them would
    // change stored values. parse_ws_pcdata_single keeps text made only of white space when it is
    // the sole child, so a value of two spaces is not lost.
    const unsigned options =
        (pugi::parse_default & ~pugi::parse_eol & ~pugi::parse_wconv_attribute) |
        pugi::parse_ws_pcdata_single;
    const pugi::xml_parse_result parsed = doc.load_buffer(data, size, options, pugi::encoding_utf8);
    if (!parsed)
        Bad(std::string(parsed.description()) + " at offset " + std::to_string(parsed.offset));
    const pugi::xml_node root = doc.child("packet");
    if (!root) Bad("the root element is not <packet>");
    if (Number(root, "version", 0xFFFFFFFF) != 1) Bad("only version 1 is supported");

    Schema schema = ReadSchema(root);
    const store::RecordCodec codec(schema);
    const uint32_t fieldCount = codec.FieldCount();

    // Records are encoded into one buffer first: the loader copies from it as from a binary packet.
    std::string encoded;
    // Each entry is the offset just past one record, which is also where the next begins. Offsets
    // stay valid when `encoded` grows and moves; pointers into it would not.
    std::vector<size_t> ends;
    // `values` owns the bytes of the current record and `refs` points into them; both are reused
    // for the next record.
    std::vector<std::string> values(fieldCount);
    std::vector<FieldValue> refs(fieldCount);
    for (const pugi::xml_node& record : root.child("records").children("record")) {
        const std::string where = "record " + std::to_string(ends.size() + 1);
        uint32_t i = 0;
        for (const pugi::xml_node& node : record.children("value")) {
            // Must come before the index is used, as the vectors have exactly `fieldCount`
            // elements.
            if (i == fieldCount) Bad(where + " has more values than there are fields");
            const FieldDef& field = schema.fields[i];
            bool isNull = false;
            values[i] = ReadValue(node, isNull, where + ", field '" + field.name + "'");
            if (values[i].size() > field.maxLength)
                Bad(where + ", field '" + field.name +
                    "': the value is longer than the field allows");
            refs[i] = {reinterpret_cast<const uint8_t*>(values[i].data()),
                       static_cast<uint32_t>(values[i].size()), isNull};
            ++i;
        }
        // A short record has to stop here, since the remaining entries of `refs` would still
        // describe the previous record's values.
        if (i != fieldCount) Bad(where + " has fewer values than there are fields");
        if (ends.size() == 0xFFFFFFFFu) Bad("too many records");
        const size_t at = encoded.size();
        // The old size is saved first because it is where this record starts. The address is taken
        // only after the resize, which may move the buffer.
        encoded.resize(at + codec.EncodedSize(refs.data()));
        codec.Encode(refs.data(), reinterpret_cast<uint8_t*>(encoded.data()) + at);
        ends.push_back(encoded.size());
    }

    // Created only now that each record has passed its checks and both the count and the total
    // size are known. The schema is moved away here, so nothing below may use its fields.
    store::Collection::Loader loader(target, std::move(schema), ends.size(), encoded.size());
    size_t begin = 0;
    for (const size_t end : ends) {
        loader.Add(reinterpret_cast<const uint8_t*>(encoded.data()) + begin, end - begin);
        begin = end;
    }
    loader.Finish();
}

void WriteXml(const store::Collection& collection, IByteSink& sink) {
    const auto& cp = text::Cp1250::Get();
    const Schema& schema = collection.schema();
    ChunkWriter chunks(sink);
    XmlOut out(chunks);
    out.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<packet version=\"1\">\n  <fields>\n");
    for (const FieldDef& f : schema.fields) {
        out.Raw("    <field");
        out.Attribute("name", cp.ToUtf8(f.name));
        out.Attribute("lengthWidth", std::to_string(f.lengthWidth));
        out.Attribute("type", Word(f.type));
        out.Attribute("attributes", Word(f.attributes));
        if (f.properties.empty()) {
            out.Raw(" />\n");
            continue;
        }
        out.Raw(">\n");
        for (const Property& p : f.properties) WriteProperty(out, p, "      ");
        out.Raw("    </field>\n");
    }
    out.Raw("  </fields>\n");
    // The element is left out when there are no properties; ReadSchema takes its absence as an
    // empty list.
    if (!schema.properties.empty()) {
        out.Raw("  <properties>\n");
        for (const Property& p : schema.properties) WriteProperty(out, p, "    ");
        out.Raw("  </properties>\n");
    }
    out.Raw("  <records>\n");
    const store::RecordCodec& codec = collection.codec();
    collection.ForEach([&](std::string_view bytes) {
        out.Raw("    <record>\n");
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
        // Values are written in field order and without names, so position alone ties a value to
        // its field when ReadXml counts them off.
        for (uint32_t i = 0; i < codec.FieldCount(); ++i)
            WriteValue(out, schema.fields[i], codec.Value(p, i));
        out.Raw("    </record>\n");
    });
    out.Raw("  </records>\n</packet>\n");
    // Sends what is still in the buffer; without it the end of the document would be lost.
    chunks.Finish();
}

}  // namespace midas::packet
