// Paragraph numbers that a document leaves to its list definitions instead of writing them out:
// the list tables (\listtable, \listoverridetable, \ls, \ilvl) and old-style \pn numbering.
//
// Writers that put the number of each paragraph into a \listtext or \pntext group need none of
// this; the reader numbers a paragraph here only when no such group gives its number.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

namespace richtext {

enum class NumberStyle {
    Decimal,
    DecimalZero,
    UpperRoman,
    LowerRoman,
    UpperLetter,
    LowerLetter,
    None
};

// The style of a list level's \levelnfc value.
NumberStyle StyleOfLevelFormat(int nfc);

// `n` written in `style`; numbers that a style cannot write (a Roman 0, a letter for 10000) come
// out in decimal.
std::u16string FormatNumber(int n, NumberStyle style);

inline constexpr int kListLevels = 9;

// A number, with the text around it, is cut to this length: a few bytes of RTF per paragraph must
// not make pages of text.
inline constexpr std::size_t kMaxNumberLength = 32;

struct ListLevel {
    NumberStyle style = NumberStyle::Decimal;
    int startAt = 1;
    // \leveltext without its length: the characters U+0000..U+0008 stand for the numbers of those
    // levels.
    std::u16string text;
    int follow = 0;  // \levelfollow: 0 a tab, 1 a blank, 2 nothing
};

struct ListDefinition {
    int id = 0;
    std::vector<ListLevel> levels;
};

// Old-style numbering of one paragraph, as its {\*\pn ...} group describes it.
struct OldStyleNumbering {
    bool on = false;
    bool bullet = false;  // \pnlvlblt: only the text before
    int level = 0;        // 0 for \pnlvlbody, 1..9 for \pnlvlN
    NumberStyle style = NumberStyle::Decimal;
    int startAt = 1;
    std::u16string before;  // \pntxtb
    std::u16string after;   // \pntxta
};

class ListNumbers {
  public:
    void AddList(ListDefinition list);
    void AddOverride(int override, int listId);
    bool Knows(int override) const;

    // Counts the next paragraph of list override `override` at `level` and gives its number as
    // the list writes it, with what follows the number; empty for an override the document does
    // not define.
    std::u16string Next(int override, int level);

    // The same for old-style numbering. `continues` tells that the paragraph before was numbered
    // this way too; otherwise the counting starts anew.
    std::u16string Next(const OldStyleNumbering& numbering, bool continues);

  private:
    struct Counters {
        std::array<int, kListLevels> value{};
        std::array<bool, kListLevels> started{};
    };

    std::map<int, ListDefinition> lists_;  // by \listid
    std::map<int, int> overrides_;         // \ls to \listid
    std::map<int, Counters> counters_;     // by \ls
    std::array<int, 10> oldStyle_{};       // by level, 0 for the body
};

}  // namespace richtext
