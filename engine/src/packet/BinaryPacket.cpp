/*
 * Converts between a collection and the little-endian binary packet: a fixed header, the field
 * descriptors, the collection's properties, then the encoded records back to back. Reading turns
 * the metadata into a schema, builds a record codec from it and lets the codec measure each
 * record, because no overall record length is stored. Writing builds the metadata in a string and
 * passes the stored record bytes on unchanged. The two directions mirror each other, so a layout
 * change has to be made in both.
 */
#include "packet/BinaryPacket.h"

#include <cstring>
#include <string>

#include "packet/ByteReader.h"
#include "packet/ChunkWriter.h"
#include "store/EngineError.h"

namespace midas::packet {

namespace {

using store::FieldDef;
using store::Property;
using store::Schema;

constexpr uint32_t kVersion = 1;
// Signature 4, version 4, this length 4, field count 2, record count 4, kind 4 and metadata size 2
// bytes make 24.
constexpr uint32_t kHeaderSize = 24;
constexpr uint32_t kPacketKind = 3;

// The width is the value's own size for a fixed property, but the size of the length in front of
// it for a length-prefixed one: width 2 followed by 05 00 means five value bytes.
Property ReadProperty(ByteReader& in) {
    Property p;
    p.name = in.ShortText("a property name");
    if (p.name.empty()) Fail(kBadPacket, "a property has an empty name");
    p.width = in.U16("a property");
    p.type = in.U16("a property");
    size_t length = p.width;
    if (p.LengthPrefixed()) {
        if (p.width != 1 && p.width != 2 && p.width != 4)
            Fail(kBadPacket,
                 "property '" + p.name + "' has a length width of " + std::to_string(p.width));
        length = static_cast<size_t>(in.Unsigned(p.width, "a property value"));
    }
    const uint8_t* value = in.Take(length, "a property value");
    p.value.assign(reinterpret_cast<const char*>(value), length);
    return p;
}

std::vector<Property> ReadProperties(ByteReader& in) {
    const uint16_t count = in.U16("a property count");
    std::vector<Property> out;
    for (uint16_t i = 0; i < count; ++i) out.push_back(ReadProperty(in));
    return out;
}

FieldDef ReadField(ByteReader& in) {
    FieldDef f;
    f.name = in.ShortText("a field name");
    if (f.name.empty()) Fail(kBadPacket, "a field has an empty name");
    f.lengthWidth = in.U16("a field descriptor");
    f.type = in.U16("a field descriptor");
    f.attributes = in.U16("a field descriptor");
    f.properties = ReadProperties(in);
    store::Classify(f);
    return f;
}

void Put16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The length goes out as a single byte, so the text may have at most 255 characters.
void PutShortText(std::string& out, const std::string& text) {
    out.push_back(static_cast<char>(text.size()));
    out += text;
}

void PutProperties(std::string& out, const std::vector<Property>& properties) {
    Put16(out, static_cast<uint16_t>(properties.size()));
    for (const Property& p : properties) {
        PutShortText(out, p.name);
        Put16(out, p.width);
        Put16(out, p.type);
        if (p.LengthPrefixed()) {
            // Low byte first: a value of 300 bytes with width 2 gets the length 2C 01.
            for (uint16_t i = 0; i < p.width; ++i)
                out.push_back(static_cast<char>((p.value.size() >> (8 * i)) & 0xFF));
            out += p.value;
        } else {
            // No length is written here, so the value must hold exactly `width` bytes;
            // ReadProperty takes that many.
            out += p.value;
        }
    }
}

std::string Metadata(const Schema& schema, uint64_t recordCount) {
    // The size is needed before the descriptors are built, as it stands in the header ahead of
    // them. It must equal the length of the finished string, because ReadBinaryHeader compares it
    // with the offset its parsing reaches.
    const size_t size = store::MetadataSize(schema);
    std::string out;
    out.reserve(size);
    out.append(reinterpret_cast<const char*>(kSignature), 4);
    Put32(out, kVersion);
    Put32(out, kHeaderSize);
    Put16(out, static_cast<uint16_t>(schema.fields.size()));
    Put32(out, static_cast<uint32_t>(recordCount));
    Put32(out, kPacketKind);
    Put16(out, static_cast<uint16_t>(size));
    for (const FieldDef& f : schema.fields) {
        PutShortText(out, f.name);
        Put16(out, f.lengthWidth);
        Put16(out, f.type);
        Put16(out, f.attributes);
        // Field properties share the layout of the collection's, count first.
        std::string props;
        PutProperties(props, f.properties);
        out += props;
    }
    PutProperties(out, schema.properties);
    return out;
}

}  // namespace

BinaryHeader ReadBinaryHeader(const uint8_t* data, size_t size) {
    ByteReader in(data, size);
    if (std::memcmp(in.Take(4, "the signature"), kSignature, 4) != 0)
        Fail(kBadPacket, "the packet does not begin with 96 19 E0 BD");
    if (const uint32_t v = in.U32("the header"); v != kVersion)
        Fail(kBadPacket, "packet version " + std::to_string(v) + " is not supported");
    if (const uint32_t v = in.U32("the header"); v != kHeaderSize)
        Fail(kBadPacket, "a header length of " + std::to_string(v) + " is not supported");
    const uint16_t fieldCount = in.U16("the header");
    BinaryHeader header;
    header.recordCount = in.U32("the header");
    if (const uint32_t v = in.U32("the header"); v != kPacketKind)
        Fail(kBadPacket, "packet kind " + std::to_string(v) + " is not supported");
    const uint16_t metadataSize = in.U16("the header");
    if (fieldCount == 0) Fail(kBadPacket, "the packet defines no fields");

    Schema& schema = header.schema;
    for (uint16_t i = 0; i < fieldCount; ++i) schema.fields.push_back(ReadField(in));
    schema.properties = ReadProperties(in);
    if (in.offset() != metadataSize)
        Fail(kBadPacket, "the header gives the records' offset as " + std::to_string(metadataSize) +
                             " but the field descriptors end at " + std::to_string(in.offset()));
    store::CheckSchema(schema, kBadPacket);
    header.recordsAt = in.offset();
    return header;
}

void ReadBinary(const uint8_t* data, size_t size, store::Collection& target, IProgress* progress) {
    BinaryHeader header = ReadBinaryHeader(data, size);
    ByteReader in(data, size);
    in.Take(header.recordsAt, "the header");
    const uint32_t recordCount = header.recordCount;
    Schema schema = std::move(header.schema);

    const store::RecordCodec codec(schema);
    // A record needs at least its bitmap, so the bytes left bound the count: 100 bytes with 2-byte
    // bitmaps allow 50 records at most. The test comes before the loader is given the count, so
    // that a damaged header cannot ask for room for billions of records.
    if (recordCount > in.left() / codec.BitmapSize())
        Fail(kBadPacket, "the packet claims " + std::to_string(recordCount) +
                             " records but holds only " + std::to_string(in.left()) +
                             " bytes of records");
    store::Collection::Loader loader(target, std::move(schema), recordCount, in.left());
    constexpr uint32_t kProgressEvery = 4096;
    for (uint32_t i = 0; i < recordCount; ++i) {
        if (progress != nullptr && i % kProgressEvery == 0) progress->Step(i, recordCount);
        try {
            const size_t length = codec.Measure(in.here(), in.left());
            loader.Add(in.Take(length, "a record"), length);
        } catch (const EngineError& e) {
            Fail(kBadPacket, "record " + std::to_string(i + 1) + ": " + e.what());
        }
    }
    // Tested before Finish, so the load is completed only when the records use up the packet to
    // its last byte.
    if (in.left() != 0)
        Fail(kBadPacket, std::to_string(in.left()) + " bytes follow the last record");
    loader.Finish();
}

// The metadata is a local string and is copied, while records are only pointed at, so they must
// stay in place until Finish. Finish also sends whatever is still held back.
void WriteBinary(const store::Collection& collection, IByteSink& sink) {
    ChunkWriter out(sink);
    const std::string metadata = Metadata(collection.schema(), collection.Count());
    out.Append(metadata.data(), metadata.size());
    collection.ForEach(
        [&](std::string_view record) { out.AppendStable(record.data(), record.size()); });
    out.Finish();
}

}  // namespace midas::packet
