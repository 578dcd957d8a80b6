// The quick XML path against expat alone: the same events, faults and collections for every
// document, in any pieces, and the whole of what packets are written in read without expat.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "XmlDifferential.h"

namespace enginetest {
namespace {

using midas::FieldValue;

// Goes through the real collection and writer, so the caller gets the packet text as it would be
// saved, with the records in key order and not in the order passed.
std::string WrittenXml(const std::vector<std::vector<FieldValue>>& records) {
    const auto collator = std::make_shared<const midas::order::KeyCollator>();
    midas::store::Collection c(collator);
    midas::store::Schema schema;
    for (const auto& d : BuiltInFields()) schema.fields.push_back(midas::store::FromDesc(d));
    c.Create(std::move(schema));
    for (const auto& r : records) c.Insert(r.data(), static_cast<uint32_t>(r.size()), true);
    midas::StringSink sink;
    midas::packet::Write(c, midas::PacketForm::Xml, sink);
    return sink.bytes;
}

// A packet as the writer writes it, with a place marked "@" where the cases put something.
std::string Packet(const std::string& inRecord = "", const std::string& afterRoot = "") {
    // The first argument lands between the x and the y of the second value, so an ampersand and a
    // blank give "x& y", and there is text on both sides of whatever interrupts it. The second
    // follows the final line end, outside the root element.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<packet version=\"1\">\n  <fields>\n"
           "    <field name=\"Kluce\" lengthWidth=\"1\" type=\"0x0049\" attributes=\"0x0000\">\n"
           "      <property name=\"WIDTH\" width=\"2\" type=\"0x0002\" int=\"40\" />\n"
           "    </field>\n"
           "    <field name=\"Pokecy\" lengthWidth=\"4\" type=\"0x004B\" attributes=\"0x0000\" />\n"
           "  </fields>\n  <records>\n    <record>\n      <value>kůň &lt;&amp;&gt;&#13;\n</value>\n"
           "      <value>x" +
           inRecord + "y</value>\n    </record>\n  </records>\n</packet>\n" + afterRoot;
}

// Expat's outcome on the same bytes is the expected one, so a case states no events or fault of
// its own, just whether the quick path should get through alone.
struct Case {
    const char* name;
    std::string xml;
    bool quick;  // the quick path reads it all
};

// 300 elements open on one line.
std::string Nested() {
    // The elements are left open, and the forbidden reference starts at byte 300 * 4 + 4 = 1204,
    // after the deepest of them. Expat has taken over by then, and the fault still has to be
    // reported as if it had read from the start.
    std::string xml;
    for (int i = 0; i < 300; ++i) xml += "<e" + std::to_string(i % 7) + ">";
    xml += "text&#0;";
    return xml;
}

// A false flag does not mean malformed: a comment, a colon in a name or a carriage return is legal
// XML that is left to expat. "element in a value" is true because such nesting is a fault for the
// builder and not for the parser.
std::vector<Case> Cases() {
    return {
        {"as written", Packet(), true},
        {"no declaration", "<a b='1'>t</a>", true},
        {"short declaration", "<?xml version=\"1.0\"?><a/>", true},
        {"blanks around =, tabs and lines in attributes", "<a  b = \"1\t2\n3\"\n c='\"'\t/>", true},
        {"references", "<a x=\"&lt;&#9;&#x10FFFF;&apos;\">&#65;&#x20AC;&quot;&apos;&gt;</a>", true},
        {"characters of every length",
         "<a b=\"\xC2\x80\xE2\x82\xAC\">\xC5\xBE\xF0\x9F\x98\x80\x7F</a>", true},
        {"brackets", "<a>] ]] ]>]]]</a>", true},
        {"names", "<A_b.c-1 _x='1'/>", true},
        {"element named from xml on", "<xml-a><xmlb/></xml-a>", true},
        {"white space around the root", "\n<a/>\n\t \n", true},
        // Outside the subset: expat reads on from there, and decides.
        {"comment", Packet("<!-- c -->"), false},
        {"processing instruction", Packet("<?pi x?>"), false},
        {"CDATA", Packet("<![CDATA[<&]]>"), false},
        {"CDATA cut", Packet("<![CDATA[<&"), false},
        {"document type", "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",
         false},
        {"other encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><a>\xBE</a>", false},
        {"standalone", "<?xml version=\"1.0\" standalone=\"yes\"?><a/>", false},
        {"declaration not at the start", Packet("<?xml version=\"1.0\"?>"), false},
        {"bad UTF-8", Packet("\xC3("), false},
        {"overlong UTF-8", Packet("\xC0\xAF"), false},
        {"surrogate", Packet("\xED\xA0\x80"), false},
        {"U+FFFE", Packet("\xEF\xBF\xBE"), false},
        {"cut character at the end", "<a>\xC5", false},
        {"control character", Packet("\x01"), false},
        {"control character after multi-byte ones",
         "<a>\xC5\xBE\xE2\x82\xAC\xF0\x9F\x98\x80\x01</a>", false},
        {"control character in an attribute", "<a b=\"\x02\"/>", false},
        {"forbidden reference", Packet("&#0;"), false},
        {"forbidden reference in an attribute", "<a b=\"&#xFFFE;\"/>", false},
        {"reference too large", Packet("&#x110000;"), false},
        {"long reference", Packet("&#00000000065;"), false},
        {"upper-case X reference", Packet("&#X41;"), false},
        {"unknown entity", Packet("&nbsp;"), false},
        {"bare ampersand", Packet("& "), false},
        {"]]> in text", Packet("a]]>b"), false},
        {"carriage return", Packet("a\r\nb"), false},
        {"carriage return in an attribute", "<a b=\"1\r2\"/>", false},
        {"carriage return between tags", "<a>\r\n<b/></a>", false},
        {"mismatched tags", Packet("<b></c>"), false},
        {"end tag first", "</a>", false},
        {"element in a value", Packet("<b x='1'/>"), true},
        {"duplicate attribute", "<a b='1' b='2'/>", false},
        {"attributes without a blank", "<a b='1'c='2'/>", false},
        {"xmlns attribute", "<a xmlns='urn:x'/>", false},
        {"colon in a name", "<a:b/>", false},
        {"non-ASCII name", "<\xC5\xBE/>", false},
        {"< in an attribute", "<a b='<'/>", false},
        {"unquoted attribute", "<a b=1/>", false},
        {"/ without >", "<a/ >", false},
        {"space after <", "< a/>", false},
        {"junk after the root", Packet("", "x"), false},
        {"second root", Packet("", "<packet/>"), false},
        {"junk right after an empty root", "<d/>=", false},
        {"comment after the root", Packet("", "<!-- c -->"), false},
        {"text before the root", "x<a/>", false},
        {"unclosed root", "<a>\n  <b>text", false},
        {"unclosed tag", "<a>\n  <b x='1", false},
        {"unclosed reference", "<a>&amp", false},
        {"nothing", "", false},
        {"white space only", " \n ", false},
        {"deeper than the scanner goes", Nested(), false},
    };
}

TEST(XmlQuick, GivesExpatsEventsAndFaultsInAnyPieces) {
    for (const Case& c : Cases()) {
        const std::string& xml = c.xml;
        // Size 0 stands for the document in one piece; the small sizes split tags, references and
        // multi-byte characters between calls.
        for (const size_t piece : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{7}}) {
            const std::vector<size_t> cuts = xmldiff::Pieces(xml.size(), piece);
            const xmldiff::Reading expat = xmldiff::Events(xml, cuts, false);
            const xmldiff::Reading quick = xmldiff::Events(xml, cuts, true);
            EXPECT_EQ(quick.result, expat.result) << c.name << ", pieces of " << piece;
            EXPECT_EQ(quick.error, expat.error) << c.name << ", pieces of " << piece;
            // The two comparisons above would also hold if the quick path left everything to
            // expat. This one fixes which documents it finishes itself, and that the answer does
            // not depend on the size of the pieces.
            EXPECT_EQ(quick.quick, c.quick) << c.name << ", pieces of " << piece;
        }
    }
}

// Each document cut in two at every byte: a construct cut anywhere is completed, and expat takes
// over at the right place whichever piece the cut lies in.
TEST(XmlQuick, AnyCutInTwoGivesExpatsOutcome) {
    for (const Case& c : Cases()) {
        const std::string& xml = c.xml;
        // Both parts hold at least one byte, so the empty document has no cut to try and is
        // covered by the test above alone.
        for (size_t cut = 1; cut < xml.size(); ++cut) {
            const xmldiff::Reading expat = xmldiff::Events(xml, {cut}, false);
            const xmldiff::Reading quick = xmldiff::Events(xml, {cut}, true);
            // ASSERT ends the test at the first difference, as one mishandled construct could
            // otherwise be reported again for hundreds of cuts.
            ASSERT_EQ(quick.result, expat.result) << c.name << ", cut at " << cut;
            ASSERT_EQ(quick.error, expat.error) << c.name << ", cut at " << cut;
        }
    }
}

// The builder's own faults (too deep, a value holding an element, a character Windows-1250
// lacks, bad base64) come at the same place with the same message on both paths.
TEST(XmlQuick, BuildsWhatExpatBuilds) {
    // The elements are never closed: the builder is to refuse the depth before the end is reached,
    // and both paths have to stop at the same element.
    std::string deep = "<packet version=\"1\">";
    for (int i = 0; i < 70; ++i) deep += "<x>";
    // The comment before the z hands over to expat inside a value, where the x already read has to
    // join with what follows to give xzy. The comment after the root hands over once the records
    // are complete. The reference to U+4E2D is well-formed and fails only when converted to
    // Windows-1250.
    const std::string tables[] = {
        Packet(),
        Packet("&#x4E2D;"),
        Packet("<b/>"),
        Packet("<!-- -->z"),
        deep,
        "<packet version=\"2\"/>",
        Packet("", "<!-- after -->"),
    };
    for (const std::string& xml : tables) {
        for (const size_t piece : {size_t{0}, size_t{1}, size_t{5}}) {
            const std::vector<size_t> cuts = xmldiff::Pieces(xml.size(), piece);
            const xmldiff::Reading expat = xmldiff::Collection(xml, cuts, false);
            const xmldiff::Reading quick = xmldiff::Collection(xml, cuts, true);
            // Which path finished the document is not asserted here, since those with a comment
            // are meant to end in expat.
            EXPECT_EQ(quick.error, expat.error) << xml;
            EXPECT_TRUE(quick.result == expat.result) << xml;
        }
    }
}

// What the writer writes, every kind of value, never needs expat.
TEST(XmlQuick, WrittenPacketsAreReadWithoutExpat) {
    const SampleEntry e = Sample();
    // Cases shows that a raw carriage return or a raw "]]>" in text sends a document to expat, so
    // the quick flag checked below also proves that the writer puts down neither as it is. The
    // bytes 0x81, 0x83, 0x88, 0x90 and 0x98 have no character in Windows-1250 and still have to be
    // written in a way the quick path reads.
    const std::string xml =
        WrittenXml({{Bytes(e.key), Bytes(e.rtf), Bytes(e.picture)},
                    {Bytes("\x01 ctrl\r\n\t<&>\"'"), Bytes(""), Null()},
                    {Bytes("\x81\x83\x88\x90\x98 \x8A\x9E"), Bytes("a]]>b\r\n"), Bytes("")}});
    for (const size_t piece : {size_t{0}, size_t{1}, size_t{100}}) {
        const std::vector<size_t> cuts = xmldiff::Pieces(xml.size(), piece);
        const xmldiff::Reading quick = xmldiff::Collection(xml, cuts, true);
        EXPECT_TRUE(quick.quick) << quick.error;
        EXPECT_TRUE(quick.result == xmldiff::Collection(xml, cuts, false).result);
    }
}

// The XML seeds of the packet fuzz targets, whole and in pieces.
TEST(XmlQuick, FuzzSeedsGiveExpatsOutcome) {
    // Counts files and not readings, so that folders which are empty or hold no XML cannot let the
    // test pass with nothing compared.
    size_t seen = 0;
    for (const char* folder : {ZB_PACKET_CORPUS, ZB_XML_QUICK_CORPUS}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), {});
            // Without this character there is no markup to compare, so such seeds are skipped. A
            // binary packet that happens to contain the byte is still read, and the two paths have
            // to agree on it too.
            if (bytes.find('<') == std::string::npos) continue;
            const std::string name = entry.path().filename().string();
            for (const size_t piece : {size_t{0}, size_t{3}, size_t{4096}}) {
                const std::vector<size_t> cuts = xmldiff::Pieces(bytes.size(), piece);
                // Events compares the parsers by themselves and the call below compares the
                // collections built from them, so a failure shows at which of the two levels the
                // difference begins.
                EXPECT_TRUE(xmldiff::Same(xmldiff::Events(bytes, cuts, true),
                                          xmldiff::Events(bytes, cuts, false)))
                    << name << ", pieces of " << piece;
                EXPECT_TRUE(xmldiff::Same(xmldiff::Collection(bytes, cuts, true),
                                          xmldiff::Collection(bytes, cuts, false)))
                    << name << ", pieces of " << piece;
            }
            ++seen;
        }
    }
    EXPECT_GT(seen, 10u);
}

}  // namespace
}  // namespace enginetest
