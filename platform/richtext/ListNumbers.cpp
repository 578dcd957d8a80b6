/*
 * Counts numbered paragraphs and writes their numbers as text. A paragraph names an override,
 * which leads to a list definition; its level's counter is advanced, deeper levels start again,
 * and the level's text is filled in with the formatted numbers. Lists and overrides have to be
 * added before their paragraphs are counted, otherwise the number is empty. Counters belong to the
 * override, so two overrides of one list count separately. Old-style numbering has its own
 * counters and needs no definitions.
 */
#include "richtext/ListNumbers.h"

#include <algorithm>

namespace richtext {
namespace {

std::u16string Decimal(int n) {
    std::u16string digits;
    const bool negative = n < 0;
    // Widened before the sign changes, because the smallest int has no positive counterpart in
    // int.
    long long value = negative ? -static_cast<long long>(n) : n;
    // Runs at least once, so that 0 gives a digit.
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value > 0);
    if (negative) digits.insert(digits.begin(), u'-');
    return digits;
}

// Takes the largest part that still fits, over and over; pairs such as "cm" are parts of their
// own, so 1994 gives m, cm, xc, iv. Numbers below 1 would give empty text, and FormatNumber keeps
// them out.
std::u16string Roman(int n, bool upper) {
    static constexpr std::pair<int, const char*> kParts[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    std::u16string text;
    for (const auto& [value, letters] : kParts) {
        for (; n >= value; n -= value) {
            for (const char* p = letters; *p; ++p)
                text.push_back(static_cast<char16_t>(upper ? *p - 'a' + 'A' : *p));
        }
    }
    return text;
}

// A, B, ... Z, AA, BB, ... as word processors count in letters.
std::u16string Letters(int n, bool upper) {
    // `n` must be at least 1. For 28 the letter is 27 % 26 = 1, a B, and the length 27 / 26 + 1 =
    // 2, so BB.
    const auto letter = static_cast<char16_t>((upper ? u'A' : u'a') + (n - 1) % 26);
    return std::u16string(static_cast<std::size_t>((n - 1) / 26 + 1), letter);
}

}  // namespace

NumberStyle StyleOfLevelFormat(int nfc) {
    switch (nfc) {
        case 1:
            return NumberStyle::UpperRoman;
        case 2:
            return NumberStyle::LowerRoman;
        case 3:
            return NumberStyle::UpperLetter;
        case 4:
            return NumberStyle::LowerLetter;
        case 22:
            return NumberStyle::DecimalZero;
        case 23:  // bullet: the level text holds the bullet itself
        case 255:
            return NumberStyle::None;
        default:
            return NumberStyle::Decimal;
    }
}

std::u16string FormatNumber(int n, NumberStyle style) {
    switch (style) {
        case NumberStyle::None:
            return {};
        case NumberStyle::UpperRoman:
        case NumberStyle::LowerRoman:
            if (n >= 1 && n <= 3999) return Roman(n, style == NumberStyle::UpperRoman);
            break;
        case NumberStyle::UpperLetter:
        case NumberStyle::LowerLetter:
            // Ends at 780, thirty letters long; larger numbers fall through to decimal.
            if (n >= 1 && n <= 26 * 30) return Letters(n, style == NumberStyle::UpperLetter);
            break;
        case NumberStyle::DecimalZero:
            if (n >= 0 && n < 10) return std::u16string(1, u'0').append(Decimal(n));
            break;
        case NumberStyle::Decimal:
            break;
    }
    return Decimal(n);
}

void ListNumbers::AddList(ListDefinition list) {
    // The counters have room for kListLevels levels only.
    if (list.levels.size() > kListLevels) list.levels.resize(kListLevels);
    lists_[list.id] = std::move(list);
}

void ListNumbers::AddOverride(int override, int listId) {
    overrides_[override] = listId;
}

// Both steps must succeed, override to list id and id to definition; Next relies on this for its
// at() calls.
bool ListNumbers::Knows(int override) const {
    const auto it = overrides_.find(override);
    return it != overrides_.end() && lists_.contains(it->second);
}

std::u16string ListNumbers::Next(int override, int level) {
    if (!Knows(override)) return {};
    const ListDefinition& list = lists_.at(overrides_.at(override));
    level = std::clamp(level, 0, kListLevels - 1);
    if (level >= static_cast<int>(list.levels.size())) return {};

    Counters& counters = counters_[override];
    const auto startOf = [&](int l) { return list.levels[static_cast<std::size_t>(l)].startAt; };
    counters.value[level] = counters.started[level] ? counters.value[level] + 1 : startOf(level);
    counters.started[level] = true;
    // Deeper levels are only marked as not started, so each takes its start value when next used:
    // 1, 1.1, 1.2, 2, 2.1.
    for (int deeper = level + 1; deeper < kListLevels; ++deeper) counters.started[deeper] = false;

    const ListLevel& format = list.levels[static_cast<std::size_t>(level)];
    std::u16string text;
    for (const char16_t ch : format.text) {
        if (ch >= kListLevels) {
            text.push_back(ch);
            continue;
        }
        const int l = ch;
        if (l >= static_cast<int>(list.levels.size())) continue;
        // A level not counted yet shows its start value but is not marked as started, so its own
        // first paragraph still gets that number.
        const int value = counters.started[l] ? counters.value[l] : startOf(l);
        text += FormatNumber(value, list.levels[static_cast<std::size_t>(l)].style);
    }
    // Cut before the tab or blank is added, so that the separator survives.
    if (text.size() > kMaxNumberLength) text.resize(kMaxNumberLength);
    if (format.follow == 0) text.push_back(u'\t');
    if (format.follow == 1) text.push_back(u' ');
    return text;
}

std::u16string ListNumbers::Next(const OldStyleNumbering& numbering, bool continues) {
    if (!numbering.on) return {};
    std::u16string text = numbering.before;
    // A bullet leaves the counters as they are.
    if (!numbering.bullet) {
        const auto level = static_cast<std::size_t>(std::clamp(numbering.level, 0, 9));
        if (!continues) oldStyle_.fill(0);
        // Zero means not started, which is why a start value below 1 is raised to 1.
        oldStyle_[level] =
            oldStyle_[level] == 0 ? std::max(numbering.startAt, 1) : oldStyle_[level] + 1;
        for (std::size_t deeper = level + 1; deeper < oldStyle_.size(); ++deeper)
            oldStyle_[deeper] = 0;
        text += FormatNumber(oldStyle_[level], numbering.style);
    }
    text += numbering.after;
    if (text.size() > kMaxNumberLength) text.resize(kMaxNumberLength);
    text.push_back(u'\t');
    return text;
}

}  // namespace richtext
