// The import readers and the export writers on bytes: the edges of each format.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QGuiApplication>
#include <sstream>

#include "Csv.h"
#include "Description.h"
#include "Gzip.h"
#include "HtmlText.h"
#include "Names.h"
#include "Pango.h"
#include "StarDict.h"
#include "Tsv.h"
#include "richtext/PlainText.h"

namespace exchange {
namespace {

// Whether the RTF holds the control word `word` (not a longer word that begins with it).
bool HasWord(const std::string& rtf, const std::string& word) {
    // Each search resumes one character after the last hit, so a longer word that begins with the
    // wanted one does not hide a later match.
    for (std::size_t at = rtf.find(word); at != std::string::npos; at = rtf.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        // A digit, space or backslash may follow the word: \b is found in \b0, but not in \blue0,
        // where the next character is a letter. The cast is needed because isalpha is undefined
        // for the negative values that bytes above 0x7F may have as char.
        if (end == rtf.size() || !std::isalpha(static_cast<unsigned char>(rtf[end]))) return true;
    }
    return false;
}

// Drains a source the way an import does: Next finds an item, Prepare completes it, and only then
// is it copied. One Item serves the whole run, so a reader that left an old field in place would
// show up in the next result.
std::vector<Item> ReadAll(ItemSource& source) {
    std::vector<Item> items;
    Item item;
    while (source.Next(item)) {
        source.Prepare(item);
        items.push_back(item);
    }
    return items;
}

std::vector<Item> Tsv(const std::string& bytes) {
    std::istringstream in(bytes);
    TsvReader reader(in);
    return ReadAll(reader);
}

std::vector<Item> Csv(const std::string& bytes) {
    std::istringstream in(bytes);
    CsvReader reader(in);
    return ReadAll(reader);
}

TEST(Tsv, FieldsEscapesAndLineProblems) {
    const auto items =
        Tsv("a\tone\\ntwo\\tx\\\\y\\q\r\n\nb\ttext\tpic.png\nonly a key\n\xff\tbad\nc\td\te\tf\n");
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].where, "line 1");
    EXPECT_EQ(items[0].text, "one\ntwo\tx\\y\\q");
    EXPECT_EQ(items[1].where, "line 3");
    EXPECT_EQ(items[1].picture, "pic.png");
    EXPECT_NE(items[2].problem.find("1 field(s)"), std::string::npos);
    EXPECT_EQ(items[3].problem, "the line is not UTF-8");
    EXPECT_NE(items[4].problem.find("4 field(s)"), std::string::npos);
}

TEST(Tsv, EscapeRoundTrip) {
    // The text holds a real line feed and also a backslash followed by n. The writer must double
    // the backslash, or the second would read back as a line feed too.
    const std::string text = "back\\slash\n\ttab \\n literal";
    EXPECT_EQ(UnescapeTsvField(EscapeTsvField(text)), text);
}

TEST(Tsv, OverlongLineIsSkippedAndTheNextOneRead) {
    const std::string bytes = "k\t" + std::string(kMaxLineBytes + 10, 'x') + "\nnext\tok\n";
    const auto items = Tsv(bytes);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_NE(items[0].problem.find("longer than 64 MiB"), std::string::npos);
    EXPECT_EQ(items[1].key, "next");
    EXPECT_EQ(items[1].where, "line 2");
}

TEST(Csv, QuotingHeaderAndLineNumbers) {
    const auto items =
        Csv("Key,Description,Picture\r\n"
            "a,\"one, \"\"two\"\"\r\nthree\"\r\n"
            "b,plain,p.png\n"
            "\"c\"x,bad\n"
            "d\n"
            "e,\"open");
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].key, "a");
    EXPECT_EQ(items[0].text, "one, \"two\"\nthree");
    EXPECT_EQ(items[0].where, "line 2");
    EXPECT_EQ(items[1].where, "line 4");
    EXPECT_EQ(items[1].picture, "p.png");
    EXPECT_EQ(items[2].problem, "text follows a quoted field's closing quote");
    EXPECT_NE(items[3].problem.find("1 field(s)"), std::string::npos);
    EXPECT_EQ(items[4].problem, "a quoted field has no closing quote");
}

TEST(Csv, HeaderOnlyInTheFirstRow) {
    // The first row is not a header and counts as data, so the header words in the second row are
    // an ordinary record.
    const auto items = Csv("a,b\nkey,description\n");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].key, "key");
}

TEST(Csv, WriterOutputReadsBack) {
    std::ostringstream out;
    // The comma, the quotes and the line feed each have to be quoted to survive. The empty picture
    // is still a third column, which the reader accepts.
    WriteCsvRow(out, "k,1", "say \"hi\"\nbye", "");
    WriteCsvRow(out, "plain", "text", "p.png");
    const auto items = Csv(out.str());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].key, "k,1");
    EXPECT_EQ(items[0].text, "say \"hi\"\nbye");
    EXPECT_EQ(items[1].picture, "p.png");
}

// One index entry: the word, a NUL, then the offset and the size as 32-bit big-endian numbers. An
// offset of 26 becomes the bytes 00 00 00 1A.
std::string Idx(const std::string& word, uint32_t offset, uint32_t size) {
    std::string out = word + '\0';
    for (uint32_t v : {offset, size})
        for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xFF);
    return out;
}

// It has no sametypesequence line, so in the data each field starts with its own type letter. It
// ends with a line feed so that a test can append further lines.
const std::string kIfo = "StarDict's dict ifo file\nversion=2.4.2\nwordcount=2\n";

TEST(StarDict, TypedFieldsWithoutSameTypeSequence) {
    // m: plain text; W: sized binary (skipped); g: Pango markup.
    const std::string data1 = std::string("mfirst\0W\0\0\0\2xyg<b>bold</b>\0", 26);
    // The explicit lengths keep the NULs inside the strings, where a plain literal would end at
    // the first. These 6 bytes include the closing NUL, while the 26 above (7 for m, 7 for W, 12
    // for g) stop right after the closing tag, so that last field ends with its record.
    const std::string data2 = std::string("mline\0", 6);
    const std::string idx = Idx("alfa", 0, uint32_t(data1.size())) +
                            Idx("beta", uint32_t(data1.size()), uint32_t(data2.size()));
    StarDictReader reader(kIfo, idx, data1 + data2);
    const auto items = ReadAll(reader);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].key, "alfa");
    // One Pango field makes the whole item Pango: the plain field joins it as markup, separated by
    // a br, and the binary W field leaves no trace. The second word has only an m field and stays
    // plain.
    EXPECT_EQ(items[0].kind, TextKind::Pango);
    EXPECT_EQ(items[0].text, "first<br><b>bold</b>");
    EXPECT_EQ(items[1].kind, TextKind::Plain);
    EXPECT_EQ(items[1].text, "line");
}

TEST(StarDict, SameTypeSequenceLastFieldTakesTheRest) {
    // The nine bytes are five for the t field, its NUL, and three for m. As the last of the
    // sequence, m has no terminator and runs to the end of the record.
    StarDictReader reader(kIfo + "sametypesequence=tm\n", Idx("w", 0, 9),
                          std::string("[fon]\0abc", 9));
    const auto items = ReadAll(reader);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, "[fon]\nabc");
}

TEST(StarDict, BadOffsetsAndBadFilesAreSourceErrors) {
    // A wrong ifo is refused by the constructor already, while the index entries below are checked
    // only when Next reaches them.
    EXPECT_THROW(StarDictReader("not a dictionary\n", "", ""), SourceError);
    StarDictReader pastEnd(kIfo, Idx("w", 4, 10), "short");
    Item item;
    EXPECT_THROW(pastEnd.Next(item), SourceError);
    // The offset and size add up to 0x100000010, which 32 bits would cut down to 0x10. The entry
    // must be refused all the same.
    StarDictReader wraps(kIfo, Idx("w", 0xFFFFFFF0u, 0x20), "short");
    EXPECT_THROW(wraps.Next(item), SourceError);
    // After the word and its NUL only two of the eight number bytes are left.
    StarDictReader cut(kIfo, std::string("word\0\0\0", 7), "data");
    EXPECT_THROW(cut.Next(item), SourceError);
}

std::string Gzip(const std::string& data) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // Short or incompressible input grows when packed. The 128 spare bytes leave room for that, so
    // a single deflate call can finish; the string is then cut to the bytes really written.
    std::string out(data.size() + 128, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TEST(Gzip, MembersLimitsAndDamage) {
    // Two gzip members in a row unpack to one text. The limit counts unpacked bytes: in the next
    // check 1000 of them exceed 999, although they pack into far fewer.
    EXPECT_EQ(Gunzip(Gzip("one ") + Gzip("two"), 100), "one two");
    EXPECT_THROW(Gunzip(Gzip(std::string(1000, 'a')), 999), SourceError);
    const std::string packed = Gzip("some text to pack");
    EXPECT_THROW(Gunzip(packed.substr(0, packed.size() / 2), 100), SourceError);
    EXPECT_THROW(Gunzip("plain bytes", 100), SourceError);
}

TEST(Pango, SpansBecomeStyledHtml) {
    EXPECT_EQ(PangoToHtml("<span foreground=\"red\" weight=\"bold\">x</span>\ny"),
              "<span style=\"color:red;font-weight:bold;\">x</span><br>y");
    // A value that would end the style attribute is dropped.
    EXPECT_EQ(PangoToHtml("<span foreground='a\"onload=x'>z</span>"), "<span style=\"\">z</span>");
    EXPECT_EQ(PangoToHtml("a < b"), "a &lt; b");
}

class Descriptions : public ::testing::Test {
  protected:
    // The application is made once, unless there is one already, and is left alive for later
    // tests. Qt keeps using argc and argv for as long as the application lives, which is why they
    // are static.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
    }
};

TEST_F(Descriptions, HtmlKeepsFormattingThroughTheRtfWriter) {
    const std::string rtf = StoredDescription(
        "<p><b>tučně</b> <i>šikmo</i> <u>pod</u> <span style=\"color:#00ff00;font-size:20pt\">"
        "zelená</span><br>řádek</p><p>další</p>",
        TextKind::Guess);
    ASSERT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    // RTF counts font sizes in half points, so 20pt becomes \fs40. The colour is checked as the
    // entry of the colour table, and br must give \line rather than a new paragraph.
    for (const char* word : {"\\b", "\\i", "\\ul", "\\fs40", "\\red0\\green255\\blue0", "\\line"})
        EXPECT_TRUE(HasWord(rtf, word)) << word << " in " << rtf;
    EXPECT_EQ(richtext::PlainTextUtf8(rtf), "tučně šikmo pod zelená\nřádek\ndalší");
}

TEST_F(Descriptions, PlainTextMarkdownAndRtf) {
    EXPECT_EQ(richtext::PlainTextUtf8(StoredDescription("a\nb ž", TextKind::Guess)), "a\nb ž");
    const std::string md = StoredDescription("# Nadpis\n\n**tučně** text", TextKind::Markdown);
    EXPECT_TRUE(HasWord(md, "\\b")) << md;
    EXPECT_EQ(richtext::PlainTextUtf8(md), "Nadpis\ntučně text");
    // RTF typed into a UTF-8 file goes back to Windows-1250 bytes.
    EXPECT_EQ(StoredDescription("{\\rtf1 ž}", TextKind::Guess), "{\\rtf1 \x9e}");
    // An empty description stays empty and does not become an RTF document without text.
    EXPECT_EQ(StoredDescription("", TextKind::Guess), "");
}

TEST_F(Descriptions, DeepNestingEndsWithoutACrash) {
    // Each > opens another block quote in Markdown, which makes 200000 levels.
    const std::string md(200000, '>');
    EXPECT_NO_THROW(StoredDescription(md + " x", TextKind::Markdown));
    std::string list;
    // Every item is indented two spaces more than the one before, so the list nests ever deeper.
    for (int i = 0; i < 3000; ++i) list += std::string(2 * i, ' ') + "- x\n";
    EXPECT_NO_THROW(StoredDescription(list, TextKind::Markdown));
    // Qt's HTML reader slows with the square of the depth and of the elements it nests: such
    // HTML is refused, not read for minutes.
    std::string html;
    // Forty thousand elements are opened and none is closed. The Pango check below shows that
    // markup turned into HTML meets the same limit.
    for (int i = 0; i < 20000; ++i) html += "<b><i>";
    EXPECT_THROW(StoredDescription(html + "deep", TextKind::Html), DescriptionError);
    EXPECT_THROW(StoredDescription("<span size='9'>" + html, TextKind::Pango), DescriptionError);
    std::string ok;
    for (int i = 0; i < kMaxHtmlDepth; ++i) ok += "<span>";
    // The spans use up the allowed depth exactly. The 500 rounds after them are accepted, so
    // unclosed li and p, and br and img, which have no content, must not count as further levels.
    for (int i = 0; i < 500; ++i) ok += "<li>x<br><p>y<img src=a />";
    EXPECT_NE(richtext::PlainTextUtf8(StoredDescription(ok + "deep", TextKind::Html)).find("deep"),
              std::string::npos);
    // Grows the accepted text by list items until the element count first passes its limit, so it
    // is the number of elements that gets it refused.
    std::string many = ok;
    while (ShapeOf(many).elements <= kMaxHtmlElements) many += "<li>x";
    EXPECT_THROW(StoredDescription(many, TextKind::Html), DescriptionError);
}

TEST(HtmlText, RunsBecomeTagsAndTextIsEscaped) {
    // The bytes e8 and e9 are č and é in Windows-1250. Of the two spaces after \b0 the first ends
    // the control word and the second is text, which is why a space follows the closing b tag.
    const std::string html = DescriptionHtml(
        "{\\rtf1\\ansi{\\colortbl ;\\red255\\green0\\blue0;}\\qc\\b tu\\'e8n\\'e9\\b0  "
        "\\cf1 <red>\\cf0\\line x\\par}");
    EXPECT_EQ(html,
              "<p style=\"text-align:center\"><b>tučné</b> <span style=\"color:#ff0000;\">"
              "&lt;red&gt;</span><br>x</p>");
    EXPECT_EQ(DescriptionHtml("plain <b>\r\nline"), "<p>plain &lt;b&gt;</p><p>line</p>");
}

TEST(Names, SafeAndUnique) {
    std::set<std::string> taken;
    // The set carries over from call to call. Names that differ only in case collide, also beyond
    // ASCII: Žába makes žába the second. Both \"..\" and the empty name turn into an underscore,
    // so the later one gets a number.
    EXPECT_EQ(UniqueFileName("a/b:c?", taken), "a_b_c_");
    EXPECT_EQ(UniqueFileName("Žába", taken), "Žába");
    EXPECT_EQ(UniqueFileName("žába", taken), "žába (2)");
    EXPECT_EQ(UniqueFileName("..", taken), "_");
    EXPECT_EQ(UniqueFileName("", taken), "_ (2)");
}

}  // namespace
}  // namespace exchange
