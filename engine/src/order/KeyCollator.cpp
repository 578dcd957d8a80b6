/*
 * Orders Windows-1250 keys by Czech collation, settling what it can from a rank table and handing
 * the rest to ICU. The constructor opens the collator, collects the contractions and then derives
 * the ranks from both; after that the tables are only read. NextRank is the single reader of those
 * tables, and Compare, RankPrefix and PrimaryMatcher all walk keys through it, so they agree on
 * contractions and ignorable bytes. When it reports kComplex, Compare turns to ucol_strcoll, a
 * matcher turns to sort keys and bounds, and a rank prefix leaves the order undecided.
 */
#include "order/KeyCollator.h"

#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uset.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>

#include "text/Cp1250.h"

namespace midas::order {

namespace {

constexpr size_t kStackUnits = 128;

// Converts to UTF-16 on the stack for the common short key.
class Utf16 {
  public:
    // Each byte becomes exactly one UTF-16 unit, so the byte count is also the unit count and the
    // buffer can be chosen before converting. For keys of up to 128 bytes units_ points into the
    // object itself, so an instance must stay where it was built.
    explicit Utf16(std::string_view bytes) : size_(static_cast<int32_t>(bytes.size())) {
        if (bytes.size() > kStackUnits) {
            heap_.resize(bytes.size());
            units_ = heap_.data();
        }
        const auto& cp = text::cp1250::GetTable();
        for (size_t i = 0; i < bytes.size(); ++i)
            units_[i] = cp.ToUnicode(static_cast<uint8_t>(bytes[i]));
    }
    const UChar* data() const { return reinterpret_cast<const UChar*>(units_); }
    int32_t size() const { return size_; }

  private:
    char16_t stack_[kStackUnits];
    std::u16string heap_;
    char16_t* units_ = stack_;
    int32_t size_;
};

// The primary weights (16-bit form) of a short text: one value per weight, 0 weights left out.
std::vector<uint32_t> Primaries(const UCollator* collator, const std::u16string& text) {
    UErrorCode status = U_ZERO_ERROR;
    UCollationElements* it =
        ucol_openElements(collator, reinterpret_cast<const UChar*>(text.data()),
                          static_cast<int32_t>(text.size()), &status);
    std::vector<uint32_t> out;
    if (U_FAILURE(status)) return {0, 0};  // treated as several weights
    for (int32_t ce; (ce = ucol_next(it, &status)) != UCOL_NULLORDER && U_SUCCESS(status);)
        if (const uint32_t p = static_cast<uint32_t>(ucol_primaryOrder(ce))) out.push_back(p);
    ucol_closeElements(it);
    return out;
}

// The 1 passed to ICU limits the bound to the primary level, so accents and letter case in the
// search text do not narrow the range.
std::string Bound(const std::string& sortKey, UColBoundMode mode) {
    std::string out(sortKey.size() + 16, '\0');
    for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t need = ucol_getBound(reinterpret_cast<const uint8_t*>(sortKey.data()),
                                           static_cast<int32_t>(sortKey.size()), mode, 1,
                                           reinterpret_cast<uint8_t*>(out.data()),
                                           static_cast<int32_t>(out.size()), &status);
        // Size is tested before status because a short buffer also sets a failure status, and that
        // case must retry with the size ICU asked for instead of throwing.
        if (need <= static_cast<int32_t>(out.size())) {
            if (U_FAILURE(status)) throw std::runtime_error("ICU bound failed");
            out.resize(static_cast<size_t>(need));
            // Zero-terminated like a sort key; the terminator takes no part in comparing.
            while (!out.empty() && out.back() == '\0') out.pop_back();
            return out;
        }
        out.resize(static_cast<size_t>(need));
    }
}

std::vector<std::string> CodePageContractions(const UCollator* collator) {
    UErrorCode status = U_ZERO_ERROR;
    USet* set = uset_openEmpty();
    ucol_getContractionsAndExpansions(collator, set, nullptr, false, &status);
    std::vector<std::string> out;
    const auto& cp = text::cp1250::GetTable();
    const int32_t count = U_SUCCESS(status) ? uset_getItemCount(set) : 0;
    for (int32_t i = 0; i < count; ++i) {
        UChar32 start, end;
        UChar str[32];
        UErrorCode itemStatus = U_ZERO_ERROR;
        const int32_t len = uset_getItem(set, i, &start, &end, str, 32, &itemStatus);
        if (U_FAILURE(itemStatus) || len <= 1) continue;  // ranges of single code points
        std::string bytes;
        bool fits = true;
        for (int32_t k = 0; k < len && fits; ++k) {
            const int b = cp.FromUnicode(str[k]);
            // A negative value means the code page lacks the character. No key can spell such a
            // contraction, so it is dropped whole.
            fits = b >= 0;
            bytes.push_back(static_cast<char>(b));
        }
        if (fits) out.push_back(std::move(bytes));
    }
    uset_close(set);
    return out;
}

int Sign(int v) {
    return (v > 0) - (v < 0);
}

// Characters in a string_view compare as unsigned, so bytes from 0x80 up sort after ASCII.
int CompareBytes(std::string_view a, std::string_view b) {
    return Sign(a.compare(b));
}

}  // namespace

KeyCollator::KeyCollator() {
    UErrorCode status = U_ZERO_ERROR;
    collator_ = ucol_open("cs", &status);
    if (U_FAILURE(status)) throw std::runtime_error("ICU has no Czech collation");
    ucol_setStrength(collator_, UCOL_TERTIARY);
    // BuildRanks reads contractions_, so they have to be collected first.
    contractions_ = CodePageContractions(collator_);
    BuildRanks();
}

KeyCollator::~KeyCollator() {
    ucol_close(collator_);
}

// Ranks every single byte and every two-letter contraction by its primary weight; bytes and
// contractions with several weights, and weights beyond the rank space, are left to ICU.
void KeyCollator::BuildRanks() {
    const auto& cp = text::cp1250::GetTable();
    std::map<uint32_t, uint8_t> rankOf;
    std::array<uint32_t, 256> single{};
    std::array<bool, 256> complex{};
    for (int b = 0; b < 256; ++b) {
        const auto p =
            Primaries(collator_, std::u16string(1, cp.ToUnicode(static_cast<uint8_t>(b))));
        complex[b] = p.size() > 1;
        single[b] = p.size() == 1 ? p[0] : 0;
        // The zero only enters the weight into the map; ranks can be given out once the weights of
        // the contractions are in it too.
        if (single[b]) rankOf[single[b]] = 0;
    }
    std::vector<std::pair<std::string, uint32_t>> pairs;
    for (const std::string& c : contractions_) {
        const auto first = static_cast<uint8_t>(c[0]);
        std::u16string text;
        for (const char ch : c) text.push_back(cp.ToUnicode(static_cast<uint8_t>(ch)));
        const auto p = Primaries(collator_, text);
        if (c.size() == 2 && p.size() == 1) {
            pairs.emplace_back(c, p[0]);
            rankOf[p[0]] = 0;
        } else {
            // NextRank sees a contraction by its first byte, so marking that byte complex makes
            // ICU decide wherever the longer or multi-weight sequence might begin.
            complex[first] = true;
        }
    }
    uint8_t next = 1;
    // The map runs in ascending weight, so ranks rise with the weights: 300, 500 and 700 would
    // become 1, 2 and 3. Zero stays reserved for kEnd, and weights left over after rank 0xFD get
    // kComplex.
    for (auto& [weight, rank] : rankOf) rank = next < kIgnorable ? next++ : kComplex;
    for (int b = 0; b < 256; ++b)
        rank_[b] = complex[b] ? kComplex : single[b] ? rankOf[single[b]] : kIgnorable;
    pairRow_.fill(-1);
    for (const auto& [c, weight] : pairs) {
        const auto first = static_cast<uint8_t>(c[0]);
        // NextRank looks at pairs before single bytes, so a row here would let a pair hide the
        // byte's kComplex mark.
        if (rank_[first] == kComplex) continue;
        if (pairRow_[first] < 0) {
            pairRow_[first] = static_cast<int16_t>(pairs_.size());
            pairs_.emplace_back().fill(0);
        }
        pairs_[static_cast<size_t>(pairRow_[first])][static_cast<uint8_t>(c[1])] = rankOf[weight];
    }
}

// Returns the next rank and moves i past what it used, skipping ignorable bytes. With "ch" as a
// pair, "cha" gives the rank of "ch" and leaves i at 2, while "ca" finds a zero entry and gives
// the rank of "c" alone. Zero can mean "no pair" because ranks start at 1.
uint8_t KeyCollator::NextRank(const uint8_t* s, size_t n, size_t& i) const {
    while (i < n) {
        const uint8_t b = s[i];
        if (pairRow_[b] >= 0 && i + 1 < n) {
            if (const uint8_t r = pairs_[static_cast<size_t>(pairRow_[b])][s[i + 1]]) {
                i += 2;
                return r;
            }
        }
        ++i;
        if (rank_[b] != kIgnorable) return rank_[b];
    }
    return kEnd;
}

int KeyCollator::CompareWithIcu(std::string_view a, std::string_view b) const {
    const Utf16 ua(a), ub(b);
    const UCollationResult r = ucol_strcoll(collator_, ua.data(), ua.size(), ub.data(), ub.size());
    if (r != UCOL_EQUAL) return r == UCOL_LESS ? -1 : 1;
    return CompareBytes(a, b);
}

int KeyCollator::Compare(std::string_view a, std::string_view b) const {
    const auto* pa = reinterpret_cast<const uint8_t*>(a.data());
    const auto* pb = reinterpret_cast<const uint8_t*>(b.data());
    size_t i = 0, j = 0;
    for (;;) {
        const uint8_t ra = NextRank(pa, a.size(), i);
        const uint8_t rb = NextRank(pb, b.size(), j);
        // This test must precede the comparison: kComplex is a marker, not a position, and as 0xFF
        // it would sort its key last.
        if (ra == kComplex || rb == kComplex) break;
        // kEnd is below every rank, so when one key runs out first, it sorts first.
        if (ra != rb) return ra < rb ? -1 : 1;
        if (ra == kEnd) break;
    }
    if (a == b) return 0;
    return CompareWithIcu(a, b);
}

// Packs the first rank into the highest byte. Ranks 5 and 9 followed by the end give
// 0x0509000000000000. A key with eight or more ranks fills the value without its end being seen,
// so equal prefixes do not prove equal keys.
uint64_t KeyCollator::RankPrefix(std::string_view key) const {
    const auto* p = reinterpret_cast<const uint8_t*>(key.data());
    uint64_t packed = 0;
    size_t i = 0;
    uint8_t r = 0;
    int filled = 0;
    while (filled < 8) {
        r = NextRank(p, key.size(), i);
        packed = (packed << 8) | r;
        ++filled;
        if (r == kEnd || r == kComplex) break;
    }
    // After the end come zeros; after a character only ICU can place, kComplex throughout.
    for (; filled < 8; ++filled) packed = (packed << 8) | r;
    return packed;
}

int KeyCollator::ComparePrefixes(uint64_t a, uint64_t b) {
    if (a == b) return 0;
    // Rounding the leading zero count down to a multiple of 8 finds the first differing byte. For
    // prefixes starting 0x0509 and 0x0507 the count is 12, rounded to 8, so the shift is 48 and 9
    // is compared with 7. Equal values have to return earlier because the count is undefined for
    // zero.
    const int shift = 56 - (__builtin_clzll(a ^ b) & ~7);
    const uint8_t ra = static_cast<uint8_t>(a >> shift), rb = static_cast<uint8_t>(b >> shift);
    if (ra == kComplex || rb == kComplex) return 0;
    return ra < rb ? -1 : 1;
}

std::string KeyCollator::SortKey(std::string_view key) const {
    const Utf16 units(key);
    std::string out(std::max<size_t>(64, key.size() * 4 + 16), '\0');
    for (;;) {
        const int32_t need = ucol_getSortKey(collator_, units.data(), units.size(),
                                             reinterpret_cast<uint8_t*>(out.data()),
                                             static_cast<int32_t>(out.size()));
        const bool fits = need <= static_cast<int32_t>(out.size());
        // The size includes ICU's terminating zero, which stays in the returned key. If the buffer
        // was too small, this grows it for the second pass.
        out.resize(static_cast<size_t>(need));
        if (fits) return out;
    }
}

// With the contraction "ch", the prefix "abc" also needs a matcher for "abch": keys starting that
// way carry the rank of "ch" where the plain matcher expects "c". Contractions differing only in
// case can yield matchers for the same keys, so a caller may meet a key more than once.
std::vector<PrimaryMatcher> KeyCollator::PrefixMatchers(std::string_view prefix) const {
    std::vector<PrimaryMatcher> out;
    out.emplace_back(*this, prefix);
    for (const std::string& c : contractions_) {
        for (size_t split = 1; split < c.size(); ++split) {
            const std::string_view head(c.data(), split);
            if (head.size() > prefix.size()) break;
            if (!HasFoldedPrefix(prefix.substr(prefix.size() - head.size()), head)) continue;
            std::string extended(prefix);
            extended.append(c, split);
            out.emplace_back(*this, extended);
        }
    }
    return out;
}

bool KeyCollator::HasFoldedPrefix(std::string_view key, std::string_view prefix) {
    if (key.size() < prefix.size()) return false;
    const auto& cp = text::cp1250::GetTable();
    for (size_t i = 0; i < prefix.size(); ++i)
        if (cp.Fold(static_cast<uint8_t>(key[i])) != cp.Fold(static_cast<uint8_t>(prefix[i])))
            return false;
    return true;
}

// ---- PrimaryMatcher

PrimaryMatcher::PrimaryMatcher(const KeyCollator& collator, std::string_view text)
    : collator_(&collator) {
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    size_t i = 0;
    for (uint8_t r; (r = collator.NextRank(p, text.size(), i)) != KeyCollator::kEnd;) {
        if (r == KeyCollator::kComplex) {
            complex_ = true;
            break;
        }
        ranks_.push_back(r);
    }
    // The bounds are needed even when the text itself has plain ranks, because Where may still
    // meet a key with a complex character.
    const std::string key = collator.SortKey(text);
    lower_ = Bound(key, UCOL_BOUND_LOWER);
    upper_ = Bound(key, UCOL_BOUND_UPPER_LONG);
}

int PrimaryMatcher::Where(std::string_view key) const {
    if (!complex_) {
        const auto* p = reinterpret_cast<const uint8_t*>(key.data());
        size_t i = 0;
        bool decided = true;
        // Only as many ranks as the text has are read. For a text with ranks 5, 9, a key with 5,
        // 9, 12 is among the matches, one with just 5 is before them and one with 5, 11 is after.
        for (const uint8_t want : ranks_) {
            const uint8_t r = collator_->NextRank(p, key.size(), i);
            if (r == KeyCollator::kComplex) {
                decided = false;
                break;
            }
            if (r != want) return r < want ? -1 : 1;  // a key that ends (0) is before
        }
        if (decided) return 0;
    }
    const std::string sortKey = collator_->SortKey(key);
    if (sortKey < lower_) return -1;
    // The lower bound is inclusive and the upper one exclusive.
    return sortKey < upper_ ? 0 : 1;
}

}  // namespace midas::order
