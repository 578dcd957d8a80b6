/*
 * Turns a collection into the XML form of a packet: fields and properties first, then the records
 * one after another, passed to the sink through a ChunkWriter. WriteXml drives it, while
 * WriteName, WriteProperty and WriteValue look at the stored bytes and pick a notation XML can
 * carry, with hex or base64 for the rest. The bytes are tested before their conversion to UTF-8,
 * so hex and base64 hold them as stored. XmlOut escapes what goes through Text or Attribute; Raw
 * escapes nothing and is for markup and strings that need no escaping.
 */
#include "packet/XmlPacket.h"

#include <charconv>
#include <cstdio>
#include <cstring>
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
        // A plain char may be signed, and a byte from 0x80 on would then give a negative index;
        // 0xE1 gives E, then 1.
        out += kHex[static_cast<uint8_t>(c) >> 4];
        out += kHex[static_cast<uint8_t>(c) & 15];
    }
    return out;
}

std::string Word(uint16_t v) {
    std::string out = "0x";
    // Starts at the top four bits, so there are four digits with leading zeros: 75 gives 0x004B.
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 15];
    return out;
}

// Text that XML can carry as it is: no control characters but tab, line feed and carriage return.
bool XmlSafe(std::string_view bytes, bool allowBreaks) {
    for (const char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        if (b >= 0x20) continue;
        if (!allowBreaks || (b != '\t' && b != '\n' && b != '\r')) return false;
    }
    return true;
}

bool IsTextKind(FieldKind kind) {
    return kind == FieldKind::String || kind == FieldKind::Memo || kind == FieldKind::FormattedMemo;
}

// ---- writing
//
// The XML form is written as a stream, record by record, so a large collection needs no document
// in memory. Carriage returns, tabs and line feeds in attributes, and carriage returns in text,
// are written as character references so that no XML reader normalises them away.

class XmlOut {
  public:
    explicit XmlOut(ChunkWriter& out) : out_(out) {}

    XmlOut& Raw(std::string_view s) {
        out_.Append(s.data(), s.size());
        return *this;
    }
    XmlOut& Text(std::string_view utf8, bool attribute) {
        // from marks the start of the run not yet written, which goes out whole when a character
        // needs replacing: a&b is written as a, the entity, and b after the loop.
        size_t from = 0;
        for (size_t i = 0; i < utf8.size(); ++i) {
            const char c = utf8[i];
            const char* entity = nullptr;
            // Room for a two-digit reference, five characters and the terminator; entity may point
            // here, so it must be used before this pass of the loop ends.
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
                    // Without the cast, bytes of multi-byte characters could be negative and be
                    // taken for control characters.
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

// XML cannot carry most control characters, not even as references: a name holding one is
// written in hex.
void WriteName(XmlOut& out, const std::string& name) {
    if (XmlSafe(name, true))
        out.Attribute("name", text::cp1250::ToUtf8(name));
    else
        out.Attribute("nameHex", Hex(name));
}

void WriteProperty(XmlOut& out, const Property& p, const char* indent) {
    out.Raw(indent).Raw("<property");
    WriteName(out, p.name);
    out.Attribute("width", std::to_string(p.width));
    out.Attribute("type", Word(p.type));
    const std::string_view v = p.value;
    // The text form drops the terminator, so it takes values whose one NUL is the last byte. A
    // second NUL, a missing one, an empty value or a line break sends a length-prefixed value to
    // hex.
    if (p.LengthPrefixed() && !v.empty() && v.back() == '\0' && v.find('\0') == v.size() - 1 &&
        XmlSafe(v.substr(0, v.size() - 1), false)) {
        out.Attribute("text", text::cp1250::ToUtf8(v.substr(0, v.size() - 1)));
    } else if (!p.LengthPrefixed() &&
               (p.width == 1 || p.width == 2 || p.width == 4 || p.width == 8)) {
        uint64_t n = 0;
        // Goes from the last byte to the first, so the value is little-endian and unsigned: 2C 01
        // gives 1, then 1 * 256 + 44 = 300.
        for (size_t i = v.size(); i-- > 0;) n = (n << 8) | static_cast<uint8_t>(v[i]);
        out.Attribute("int", std::to_string(n));
    } else {
        out.Attribute("hex", Hex(v));
    }
    out.Raw(" />\n");
}

void WriteValue(XmlOut& out, const FieldDef& field, const FieldValue& value) {
    // Null has its own mark, which keeps it apart from a value of no bytes, written as an empty
    // element.
    if (value.isNull) {
        out.Raw("      <value null=\"true\" />\n");
        return;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(value.data), value.size);
    if (bytes.empty()) {
        out.Raw("      <value />\n");
    } else if (IsTextKind(field.kind) && XmlSafe(bytes, true)) {
        out.Raw("      <value>").Text(text::cp1250::ToUtf8(bytes), false).Raw("</value>\n");
    } else {
        // Also takes text with control characters that XML cannot carry.
        out.Raw("      <value encoding=\"base64\">").Raw(EncodeBase64(bytes)).Raw("</value>\n");
    }
}

}  // namespace

void WriteXml(const store::Collection& collection, IByteSink& sink) {
    const Schema& schema = collection.schema();
    ChunkWriter chunks(sink);
    XmlOut out(chunks);
    out.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<packet version=\"1\">\n  <fields>\n");
    for (const FieldDef& f : schema.fields) {
        out.Raw("    <field");
        WriteName(out, f.name);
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
        // A value carries no name: its place in the record is what ties it to the field list
        // written above.
        for (uint32_t i = 0; i < codec.FieldCount(); ++i)
            WriteValue(out, schema.fields[i], codec.Value(p, i));
        out.Raw("    </record>\n");
    });
    out.Raw("  </records>\n</packet>\n");
    chunks.Finish();
}

}  // namespace midas::packet
