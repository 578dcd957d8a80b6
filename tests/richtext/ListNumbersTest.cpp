/*
 * Checks the numbers put before list paragraphs, from the format of a single number up to the
 * counters of whole lists. A list holds the level definitions, an override refers to a list by its
 * id, and paragraphs ask for their number by override and level. Next changes the counters, so the
 * order of the calls within a test is part of what it checks. Old-style numbering goes through
 * another Next, which is told whether the paragraph before was numbered too.
 */
#include <gtest/gtest.h>

#include "richtext/ListNumbers.h"

namespace {

using richtext::FormatNumber;
using richtext::ListNumbers;
using richtext::NumberStyle;
using namespace std::string_literals;

// Letters repeat after Z: 28 is the second letter in the second round, so "bb". 781 would take 31
// letters and comes out in digits, as do 0 and 4000, which Roman numerals do not cover here.
TEST(ListNumbers, FormatsNumbersAndFallsBackToDecimal) {
    const struct {
        int n;
        NumberStyle style;
        std::u16string text;
    } cases[] = {
        {4, NumberStyle::UpperRoman, u"IV"},     {1994, NumberStyle::LowerRoman, u"mcmxciv"},
        {0, NumberStyle::UpperRoman, u"0"},      {4000, NumberStyle::LowerRoman, u"4000"},
        {1, NumberStyle::UpperLetter, u"A"},     {28, NumberStyle::LowerLetter, u"bb"},
        {781, NumberStyle::UpperLetter, u"781"}, {7, NumberStyle::DecimalZero, u"07"},
        {12, NumberStyle::DecimalZero, u"12"},   {5, NumberStyle::None, u""},
        {-3, NumberStyle::Decimal, u"-3"},       {2147483647, NumberStyle::Decimal, u"2147483647"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.n, c.style), c.text) << c.n;
    EXPECT_EQ(richtext::StyleOfLevelFormat(3), NumberStyle::UpperLetter);
    EXPECT_EQ(richtext::StyleOfLevelFormat(23), NumberStyle::None);
    EXPECT_EQ(richtext::StyleOfLevelFormat(57), NumberStyle::Decimal);
}

TEST(ListNumbers, CountsEachOverrideOnItsOwnAndRestartsDeeperLevels) {
    ListNumbers lists;
    richtext::ListDefinition list{3, {}};
    // In a level's text the characters \0, \1 and \2 stand for the current number of that level;
    // the s suffix keeps the \0 from ending the string. The second number is the level's first
    // value, the last what follows the text: 0 a tab, 1 a blank, 2 nothing.
    list.levels.push_back({NumberStyle::Decimal, 1, u"\0."s, 0});
    list.levels.push_back({NumberStyle::LowerLetter, 1, u"\0.\1)"s, 1});
    list.levels.push_back({NumberStyle::UpperRoman, 5, u"[\2]"s, 2});
    lists.AddList(list);
    lists.AddOverride(1, 3);
    lists.AddOverride(2, 3);
    lists.AddOverride(4, 99);  // no such list

    EXPECT_TRUE(lists.Knows(1));
    EXPECT_FALSE(lists.Knows(4));
    EXPECT_FALSE(lists.Knows(7));
    EXPECT_EQ(lists.Next(1, 0), u"1.\t");
    EXPECT_EQ(lists.Next(1, 1), u"1.a) ");
    EXPECT_EQ(lists.Next(1, 2), u"[V]");
    EXPECT_EQ(lists.Next(1, 2), u"[VI]");
    EXPECT_EQ(lists.Next(1, 1), u"1.b) ");
    EXPECT_EQ(lists.Next(1, 2), u"[V]");   // started anew under a new parent
    EXPECT_EQ(lists.Next(2, 0), u"1.\t");  // another override of the same list
    EXPECT_EQ(lists.Next(1, 0), u"2.\t");
    // Level 1 had reached b; the new number 2 above it starts it at a again.
    EXPECT_EQ(lists.Next(1, 1), u"2.a) ");
    EXPECT_EQ(lists.Next(1, 5), u"");  // no such level
    EXPECT_EQ(lists.Next(4, 0), u"");
}

TEST(ListNumbers, LongNumbersAreCut) {
    ListNumbers lists;
    richtext::ListDefinition list{1, {}};
    // 702 is 26 * 27, so it is written as 27 Zs; twenty placeholders make 540 of them before the
    // cut.
    list.levels.push_back({NumberStyle::UpperLetter, 702, std::u16string(20, u'\0'), 2});
    lists.AddList(list);
    lists.AddOverride(1, 1);
    EXPECT_EQ(lists.Next(1, 0), std::u16string(richtext::kMaxNumberLength, u'Z'));

    richtext::OldStyleNumbering numbering;
    numbering.on = true;
    numbering.before = std::u16string(100, u'x');
    // The tab is added after the cut and does not count towards the limit.
    EXPECT_EQ(lists.Next(numbering, false),
              std::u16string(richtext::kMaxNumberLength, u'x') + u"\t");
}

TEST(ListNumbers, OldStyleNumberingContinuesOnlyFromTheParagraphBefore) {
    ListNumbers lists;
    richtext::OldStyleNumbering numbered;
    numbered.on = true;
    numbered.startAt = 3;
    numbered.style = NumberStyle::UpperLetter;
    numbered.before = u"(";
    numbered.after.assign(1, u')');
    // False starts at startAt, 3 or C; true goes on to D; false starts again at C.
    EXPECT_EQ(lists.Next(numbered, false), u"(C)\t");
    EXPECT_EQ(lists.Next(numbered, true), u"(D)\t");
    EXPECT_EQ(lists.Next(numbered, false), u"(C)\t");

    richtext::OldStyleNumbering bullet;
    bullet.on = true;
    bullet.bullet = true;
    bullet.before = u"•";
    // A bullet shows its text without a number, also when it is said to continue. Numbering that
    // is off gives nothing, not even the tab.
    EXPECT_EQ(lists.Next(bullet, true), u"•\t");
    EXPECT_EQ(lists.Next(richtext::OldStyleNumbering{}, true), u"");
}

}  // namespace
