/*
 * Runs findText over a table of searches, most of them in one shared text, and compares the index
 * it returns. Each row sets the range, letter case and whole-word options, so a new rule needs
 * only a new row.
 */
#include <gtest/gtest.h>

#include "textfind/TextFind.h"

namespace {

struct FindCase {
    const char* name;
    QString text;
    QString what;
    int start;
    // Counted from start. A negative length reaches to the end of the text, and one that is too
    // long is cut there.
    int length;
    bool matchCase;
    bool wholeWord;
    // An index into the whole text, not relative to start: a search from 1 expects 6. No match
    // gives -1.
    int expected;
};

// Names the row in test output.
void PrintTo(const FindCase& c, std::ostream* os) {
    *os << c.name;
}

class TextFindTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(TextFindTest, FindsTheFirstOccurrenceInsideTheRange) {
    const FindCase& c = GetParam();
    EXPECT_EQ(textfind::findText(c.text, c.what, c.start, c.length, {c.matchCase, c.wholeWord}),
              c.expected);
}

// Indexes used below: "Pes" at 0, "pesan" at 6, "PES" at 13, the line break at 17 and "Kůň" at 18,
// 21 characters in all.
const QString kText = QStringLiteral("Pes a pesan, PES.\nKůň");

// A match must lie wholly inside the range: "pesan" at 6 is found with length 5 but not with 4.
// For whole words the underscore counts as a letter, so in "xpes pes_ pes" the matches at 1 and 5
// are passed over and 10 is returned.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextFindTest,
    ::testing::Values(
        FindCase{"ignores_case", kText, "pes", 0, 21, false, false, 0},
        FindCase{"match_case", kText, "pes", 0, 21, true, false, 6},
        FindCase{"match_case_none", kText, "pES", 0, 21, true, false, -1},
        FindCase{"after_start", kText, "pes", 1, 20, false, false, 6},
        FindCase{"whole_word_skips_inside", kText, "pes", 1, 20, false, true, 13},
        FindCase{"whole_word_at_end", kText, QStringLiteral("kůň"), 0, 21, false, true, 18},
        FindCase{"accented_case", kText, QStringLiteral("KŮŇ"), 0, 21, false, false, 18},
        FindCase{"match_must_fit_range", kText, "pesan", 6, 4, false, false, -1},
        FindCase{"range_exactly_fits", kText, "pesan", 6, 5, false, false, 6},
        FindCase{"across_paragraph", kText, ".\nK", 0, 21, false, false, 16},
        FindCase{"length_past_end", kText, QStringLiteral("kůň"), 10, 1000, false, false, 18},
        FindCase{"negative_length_to_end", kText, "PES", 7, -1, true, false, 13},
        FindCase{"start_past_end", kText, "pes", 50, 5, false, false, -1},
        FindCase{"negative_start", kText, "pes", -1, 5, false, false, -1},
        FindCase{"empty_text_to_find", kText, "", 0, 21, false, false, -1},
        FindCase{"empty_range", kText, "pes", 3, 0, false, false, -1},
        FindCase{"word_left_boundary", "xpes pes_ pes", "pes", 0, 13, false, true, 10},
        FindCase{"literal_specials", "a*b'c\\d", "*b'c\\", 0, 7, false, false, 1}),
    [](const ::testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

}  // namespace
