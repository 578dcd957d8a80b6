/*
 * Checks which wrap mode a QTextDocument has after a description was read into it. The tests give
 * a document a default text option, call ReadDescription and look at the mode left behind. A word
 * longer than kLongestWrappedWord turns wrapping at word boundaries into wrapping anywhere, and a
 * later description with short words turns it back. Documents that started with another mode keep
 * it. LongestWord, which measures words, has a test of its own.
 */
#include <gtest/gtest.h>

#include <QTextDocument>
#include <QTextOption>
#include <string>

#include "richtext/DocumentReader.h"
#include "richtext/PlainText.h"
#include "richtext/QtString.h"
#include "richtext/WrapMode.h"

namespace {

using richtext::kLongestWrappedWord;

QTextOption::WrapMode WrapOf(const QTextDocument& document) {
    return document.defaultTextOption().wrapMode();
}

// A view's document: wrapped at word boundaries, or anywhere where that is cheaper.
QTextOption ViewOption() {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

TEST(WrapMode, LongestWordCountsUpToABlank) {
    EXPECT_EQ(richtext::LongestWord(u""), 0u);
    // The words are 2, 3, 1, 2 and 4 long: a tab, a line feed and U+2028 end a word just as a
    // space does.
    EXPECT_EQ(richtext::LongestWord(u"ab cde\tf\ngh\u2028ijkl"), 4u);
    EXPECT_EQ(richtext::LongestWord(u"a\u00A0b"), 1u);  // a no-break space still lets Qt break
}

// Nested groups with a letter in each make one word as long as the groups: laid out at word
// boundaries it cost the square of its length.
TEST(WrapMode, ALongWordMakesTheViewWrapAnywhereAndTheNextDescriptionUndoesIt) {
    // One unit is 2997 bytes with 999 letters, so the megabyte takes 350 of them: 349650 letters
    // without a blank. With the outer group the nesting is 1000 deep.
    std::string unit;
    for (int i = 0; i < 999; ++i) unit += "{x";
    unit += std::string(999, '}');
    std::string nested = "{\\rtf1 ";
    while (nested.size() < (1 << 20)) nested += unit;
    nested += "}";

    QTextDocument document;
    document.setDefaultTextOption(ViewOption());
    richtext::ReadDescription(document, nested);
    EXPECT_EQ(WrapOf(document), QTextOption::WrapAnywhere);
    EXPECT_GT(richtext::LongestWord(document.toPlainText().toStdU16String()), 300000u);
    EXPECT_EQ(document.toPlainText(), richtext::ToQString(richtext::PlainTextUtf16(nested)));

    // The same document again: it now stands at WrapAnywhere and has to find its way back from
    // there.
    richtext::ReadDescription(document, "{\\rtf1 short words\\par only}");
    EXPECT_EQ(WrapOf(document), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

TEST(WrapMode, TheLimitHoldsForRtfAndPlainTextAlike) {
    const std::string atLimit(kLongestWrappedWord, 'a');
    const std::string overLimit(kLongestWrappedWord + 1, 'a');
    // A word at the limit is still allowed, one letter more is not. The end of bold does not split
    // a word, so the limit in bold plus b is one too many. A paragraph end does split it, so two
    // words at the limit are fine.
    struct Case {
        std::string bytes;
        QTextOption::WrapMode wrap;
    } cases[] = {
        {"{\\rtf1 " + atLimit + " b}", QTextOption::WrapAtWordBoundaryOrAnywhere},
        {"{\\rtf1 " + overLimit + " b}", QTextOption::WrapAnywhere},
        {"{\\rtf1 \\b " + atLimit + "\\b0 b}", QTextOption::WrapAnywhere},
        {"{\\rtf1 " + atLimit + "\\par " + atLimit + "}",
         QTextOption::WrapAtWordBoundaryOrAnywhere},
        {"{\\rtf1 a\\par b " + overLimit + "\\par c}", QTextOption::WrapAnywhere},
        {atLimit + "\r\n" + atLimit, QTextOption::WrapAtWordBoundaryOrAnywhere},
        {"x " + overLimit, QTextOption::WrapAnywhere},
    };
    for (const Case& c : cases) {
        QTextDocument document;
        document.setDefaultTextOption(ViewOption());
        richtext::ReadDescription(document, c.bytes);
        EXPECT_EQ(WrapOf(document), c.wrap) << c.bytes.substr(0, 12) << " of " << c.bytes.size();
    }
}

TEST(WrapMode, DocumentsWrappedOtherwiseKeepTheirWrapping) {
    for (const auto wrap : {QTextOption::NoWrap, QTextOption::WordWrap, QTextOption::ManualWrap}) {
        QTextDocument document;
        QTextOption option;
        option.setWrapMode(wrap);
        document.setDefaultTextOption(option);
        // Twice the limit, which would switch a document wrapped at word boundaries or anywhere.
        richtext::ReadDescription(document, std::string(kLongestWrappedWord * 2, 'a'));
        EXPECT_EQ(WrapOf(document), wrap);
    }
}

}  // namespace
