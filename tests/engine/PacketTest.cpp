/*
 * Checks that a collection written as a packet, in binary or XML, loads back as the same
 * collection, and that a sink refusing bytes makes the write fail. Collections built from the
 * built-in fields or a hand-made schema go through the local Write into a string and through Read
 * into a fresh collection, then are compared by value or by writing them again. The parameterised
 * tests follow that path once for each form, while the plain ones pin exact bytes, the XML text,
 * its parsing and the base64 decoder.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Fixtures.h"
#include "packet/Base64.h"
#include "packet/Packet.h"
#include "store/Collection.h"
#include "store/EngineError.h"

namespace midas {
// Names the form in test output.
static void PrintTo(PacketForm form, std::ostream* os) {
    *os << (form == PacketForm::Binary ? "Binary" : "Xml");
}
}  // namespace midas

namespace {

using namespace enginetest;
using midas::FieldKind;
using midas::FieldValue;
using midas::PacketForm;
using midas::store::Collection;
using midas::store::Schema;

std::shared_ptr<const midas::order::KeyCollator> SharedCollator() {
    static auto collator = std::make_shared<const midas::order::KeyCollator>();
    return collator;
}

std::unique_ptr<Collection> BuiltIn() {
    auto c = std::make_unique<Collection>(SharedCollator());
    Schema schema;
    for (const auto& d : BuiltInFields()) schema.fields.push_back(midas::store::FromDesc(d));
    c->Create(std::move(schema));
    return c;
}

std::string Write(const Collection& c, PacketForm form) {
    StringSink sink;
    midas::packet::Write(c, form, sink);
    return sink.bytes;
}

// The collection is handed over without a schema, since its fields come from the packet. The size
// is passed along because binary bytes can contain zeros that would end a C string.
std::unique_ptr<Collection> Read(const std::string& bytes) {
    auto c = std::make_unique<Collection>(SharedCollator());
    midas::packet::Read(bytes.data(), bytes.size(), *c);
    return c;
}

TEST(BuiltInPacket, EmptyCollectionIsExactlyThe130Bytes) {
    EXPECT_EQ(Write(*BuiltIn(), PacketForm::Binary), BuiltInEmptyPacket());
}

TEST(BuiltInPacket, The130BytesLoadAsTheThreeFields) {
    const auto c = Read(BuiltInEmptyPacket());
    ASSERT_EQ(c->schema().fields.size(), 3u);
    const struct {
        const char* name;
        FieldKind kind;
        uint32_t size;
    } expected[] = {{"Kluce", FieldKind::String, 40},
                    {"Pokecy", FieldKind::FormattedMemo, 0},
                    {"Obrazky", FieldKind::Graphic, 0}};
    for (size_t i = 0; i < 3; ++i) {
        const midas::FieldDesc d = midas::store::ToDesc(c->schema().fields[i]);
        EXPECT_STREQ(d.name, expected[i].name);
        EXPECT_EQ(d.kind, expected[i].kind);
        EXPECT_EQ(d.size, expected[i].size);
    }
    EXPECT_EQ(c->Count(), 0u);
    EXPECT_EQ(c->KeyField(), 0);
}

// Every test below runs against both forms.
class PacketRoundTrip : public ::testing::TestWithParam<PacketForm> {};

TEST_P(PacketRoundTrip, EntryComesBackByteForByte) {
    const SampleEntry e = Sample();
    ASSERT_EQ(e.key.size(), 40u);
    auto c = BuiltIn();
    const FieldValue full[] = {Bytes(e.key), Bytes(e.rtf), Bytes(e.picture)};
    // An empty memo beside a null picture shows whether the form keeps the two apart. The key
    // holds a control character, which XML forbids, and a CR LF, which a parser would turn into a
    // plain line feed.
    const FieldValue sparse[] = {Bytes("\x01 ctrl\r\n"), Bytes(""), Null()};
    const FieldValue blank[] = {Null(), Null(), Bytes(std::string_view("\0\0\x80", 3))};
    c->Insert(full, 3, true);
    c->Insert(sparse, 3, true);
    c->Insert(blank, 3, true);

    const std::string first = Write(*c, GetParam());
    const auto back = Read(first);
    ASSERT_EQ(back->Count(), 3u);
    for (uint64_t r = 0; r < 3; ++r)
        for (uint32_t f = 0; f < 3; ++f) {
            // Rows are compared between the two collections and not with the arrays above, because
            // insertion sorts them by key. isNull is checked on its own, so that a null which came
            // back as an empty value is caught.
            const FieldValue a = c->Value(r, f), b = back->Value(r, f);
            EXPECT_EQ(a.isNull, b.isNull) << r << "," << f;
            EXPECT_EQ(AsString(a), AsString(b)) << r << "," << f;
        }
    EXPECT_EQ(Write(*back, GetParam()), first);
}

// Binary is the yardstick: the schema goes to binary, is read, written in the form under test,
// read again and written as binary once more. A descriptor detail lost in the XML form would
// change the last bytes.
TEST_P(PacketRoundTrip, UncommonDescriptorsSurvive) {
    Schema schema;
    const auto add = [&](const char* name, uint16_t width, uint16_t type,
                         std::vector<midas::store::Property> props) {
        midas::store::FieldDef f;
        f.name = name;
        f.lengthWidth = width;
        f.type = type;
        f.attributes = 0x0102;
        f.properties = std::move(props);
        // Called once the type and the properties are in place, since the kind depends on both:
        // Raw and Note share type 0x004B, yet SUBTYPE Text makes Note a Memo while Raw is a Blob.
        midas::store::Classify(f);
        schema.fields.push_back(f);
    };
    // WIDTH is little-endian: 0x2C + 0x01 * 256 = 44 + 256 = 300, the size expected below. The
    // name ends in a byte outside ASCII.
    add("Long\xE8", 2, 0x0049, {{"WIDTH", 2, 0x0002, std::string("\x2C\x01", 2)}});  // 300
    add("Odd", 2, 0x1234, {{"FLAGS", 3, 0x0007, std::string("\x01\x02\x03", 3)}});
    // The control characters in the field and property names cannot stand in XML 1.0 even as
    // references, so that form has to carry them in some other way.
    add("Raw\x01", 4, 0x004B, {{"C\x1Ftl", 1, 0x0049, std::string("x\0", 2)}});
    add("Note", 4, 0x004B,
        {{"SUBTYPE", 1, 0x0049, std::string("Text\0", 5)},
         {"BLOB", 2, 0x004B, std::string("\0\x01\xFF", 3)}});
    schema.properties = {{"LCID", 4, 0x0004, std::string("\x05\x04\x00\x00", 4)},
                         {"NAME", 1, 0x0049, std::string("Sb\xEDrka\0", 7)}};
    auto c = std::make_unique<Collection>(SharedCollator());
    c->Create(schema);
    const std::string longKey(300, 'k');
    const FieldValue v[] = {Bytes(longKey), Bytes(std::string_view("\x00\x01", 2)), Bytes("raw"),
                            Null()};
    c->Insert(v, 4, true);
    EXPECT_EQ(c->schema().fields[0].size, 300u);
    EXPECT_EQ(c->schema().fields[1].kind, FieldKind::Other);
    EXPECT_EQ(c->schema().fields[2].kind, FieldKind::Blob);
    EXPECT_EQ(c->schema().fields[3].kind, FieldKind::Memo);

    const std::string binary = Write(*c, PacketForm::Binary);
    const std::string other = Write(*Read(binary), GetParam());
    EXPECT_EQ(Write(*Read(other), PacketForm::Binary), binary);
}

TEST_P(PacketRoundTrip, RecordsOutOfOrderAreSortedOnLoad) {
    auto c = BuiltIn();
    // Without a key field the collection writes ch, d, h, c as inserted, which gives the reader
    // records it has to sort.
    c->SetKeyField(-1);  // keep arrival order
    for (const char* k : {"ch", "d", "h", "c"}) {
        const FieldValue v[] = {Bytes(k), Null(), Null()};
        c->Insert(v, 3, true);
    }
    const auto back = Read(Write(*c, GetParam()));
    std::string keys;
    for (uint64_t i = 0; i < back->Count(); ++i) keys += AsString(back->Value(i, 0)) + " ";
    // The collator places ch as a letter after h, hence c, d, h, ch; plain byte order would give
    // c, ch, d, h.
    EXPECT_EQ(keys, "c d h ch ");
}

// Tests defined with TEST_P further down are covered too, because googletest expands the
// parameters when it starts. The lambda's text becomes part of the test name, so it has to be
// unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Forms, PacketRoundTrip,
                         ::testing::Values(PacketForm::Binary, PacketForm::Xml),
                         [](const auto& info) {
                             return info.param == PacketForm::Binary ? "Binary" : "Xml";
                         });

// A sink that takes `budget` bytes and refuses the rest, like a full disk.
class FailingSink : public midas::IByteSink {
  public:
    explicit FailingSink(size_t budget) : budget_(budget) {}
    // A call is taken whole or not at all: with 129 left, a write of 130 bytes is refused and the
    // 129 remain, so a smaller write could still succeed afterwards. The writer therefore has to
    // heed the first refusal.
    bool Write(const void*, size_t size) override {
        if (size > budget_) return false;
        budget_ -= size;
        return true;
    }

  private:
    size_t budget_;
};

TEST_P(PacketRoundTrip, RefusedBytesFailTheWrite) {
    auto c = BuiltIn();
    const std::string big(5 << 20, 'r');  // larger than one write buffer
    for (const char* k : {"a", "b"}) {
        const FieldValue v[] = {Bytes(k), Bytes(big), Null()};
        c->Insert(v, 3, true);
    }
    const size_t whole = Write(*c, GetParam()).size();
    // A budget of zero refuses the first bytes, half the packet fails in the middle, and one byte
    // short of the whole fails only near the end, so the result of the last write to the sink has
    // to be checked too.
    for (const size_t budget : {size_t{0}, size_t{129}, whole / 2, whole - 1}) {
        FailingSink sink(budget);
        try {
            midas::packet::Write(*c, GetParam(), sink);
            ADD_FAILURE() << "a write with room for " << budget << " bytes passed";
        } catch (const midas::EngineError& e) {
            EXPECT_EQ(e.code(), midas::kWriteFailed);
        }
    }
    FailingSink enough(whole);
    EXPECT_NO_THROW(midas::packet::Write(*c, GetParam(), enough));
}

TEST(XmlPacket, IsUtf8TextThatDoesNotBeginWithTheSignature) {
    auto c = BuiltIn();
    const FieldValue v[] = {Bytes("\x8E"
                                  "luva"),
                            Bytes("{\\rtf1 x}"), Bytes("BM")};
    c->Insert(v, 3, true);
    const std::string xml = Write(*c, PacketForm::Xml);
    EXPECT_EQ(xml.rfind("<?xml", 0), 0u);
    EXPECT_NE(xml.find("\xC5\xBDluva"), std::string::npos);  // Ž in UTF-8
    EXPECT_NE(xml.find("{\\rtf1 x}"), std::string::npos);
    // The bytes 42 4D split into the sextets 16, 36 and 52, which are Q, k and 0, plus one padding
    // sign. The bracket after them shows that the value ends there.
    EXPECT_NE(xml.find("encoding=\"base64\">Qk0=<"), std::string::npos);
}

// Text in CDATA sections is text like any other: the whole value is read, in all its pieces.
TEST(XmlPacket, CdataSectionsAreReadWhole) {
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<packet version=\"1\"><fields>"
        "<field name=\"Kluce\" lengthWidth=\"1\" type=\"0x0049\" attributes=\"0\">"
        "<property name=\"WIDTH\" width=\"2\" type=\"0x0002\" int=\"40\"/></field>"
        "<field name=\"Pokecy\" lengthWidth=\"4\" type=\"0x004B\" attributes=\"0\"/>"
        "</fields><records><record>";
    const struct {
        const char* value;
        const char* expected;
    } cases[] = {
        {"<value><![CDATA[al]]>fa</value>", "alfa"},
        {"<value>a<![CDATA[<b>&amp;]]>c&lt;<![CDATA[]]></value>", "a<b>&amp;c<"},
        {"<value>al<!-- note -->fa</value>", "alfa"},
    };
    for (const auto& c : cases) {
        const auto back = Read(head + c.value + "<value>x</value></record></records></packet>\n");
        ASSERT_EQ(back->Count(), 1u) << c.value;
        EXPECT_EQ(AsString(back->Value(0, 0)), c.expected) << c.value;
    }
}

// Values of several MiB arrive from the parser in many pieces: a text of two-byte characters is
// converted piece by piece, a blob's base64 (its lines cutting through groups) is decoded as it
// comes, and both read back whole.
TEST(XmlPacket, HugeValuesArriveInPiecesAndReadWhole) {
    // The first string is the UTF-8 the parser sees, the second the Windows-1250 the collection
    // should hold: six bytes a line against four, so 1,800,000 against 1,200,000 in all.
    std::string text, stored;
    for (int i = 0; i < 300000; ++i) {
        // "čřa" and a line end: the parser breaks at lines.
        text +=
            "\xc4\x8d\xc5\x99"
            "a\n";
        stored +=
            "\xe8\xf8"
            "a\n";
    }
    std::string blob;
    for (int i = 0; i < 3 << 20; ++i) blob += static_cast<char>((i * 7) % 251);
    const std::string base64 = midas::packet::EncodeBase64(blob);
    std::string lines;
    // 75 is 18 groups of four and three characters more, so the first line ends inside a group and
    // the decoder has to carry those three over to the next line.
    for (size_t at = 0; at < base64.size(); at += 75) lines += base64.substr(at, 75) + "\n";
    const std::string packet =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<packet version=\"1\"><fields>"
        "<field name=\"Kluce\" lengthWidth=\"1\" type=\"0x0049\" attributes=\"0\">"
        "<property name=\"WIDTH\" width=\"2\" type=\"0x0002\" int=\"40\"/></field>"
        "<field name=\"Pokecy\" lengthWidth=\"4\" type=\"0x004B\" attributes=\"0\"/>"
        "<field name=\"Obrazky\" lengthWidth=\"4\" type=\"0x0048\" attributes=\"0\"/>"
        "</fields><records><record><value>k</value><value>" +
        text + "</value><value encoding=\"base64\">" + lines +
        "</value></record></records></packet>\n";
    const auto back = Read(packet);
    ASSERT_EQ(back->Count(), 1u);
    // EXPECT_TRUE keeps a failure from printing megabytes of both strings.
    EXPECT_TRUE(AsString(back->Value(0, 1)) == stored);
    EXPECT_TRUE(AsString(back->Value(0, 2)) == blob);
}

}  // namespace

namespace {

// Base64 of the XML form: whole groups, padding, white space anywhere, and what is refused.
TEST(XmlPacket, Base64DecodesGroupsPaddingAndSpaces) {
    // The refused texts are, in turn, a last group of three characters without padding, data after
    // a padding sign, a group that starts with padding, a character outside the alphabet, and a
    // further group after a padded one. Empty text is accepted as no bytes.
    const struct {
        const char* text;
        bool ok;
        const char* bytes;
    } cases[] = {
        {"QUJD", true, "ABC"},
        {"QUJDRA==", true, "ABCD"},
        {"QUJDREU=", true, "ABCDE"},
        {"QU JD\r\nRA ==", true, "ABCD"},
        {" QUJD", true, "ABC"},
        {"QUJDREVGR0g", false, ""},
        {"QQ=A", false, ""},
        {"QUJD=", false, ""},
        {"QUJD@UJD", false, ""},
        {"QQ==QUJD", false, ""},
        {"", true, ""},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(midas::packet::DecodeBase64(c.text, out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, c.bytes) << c.text;
        }
    }
}

}  // namespace
