// The key order: Czech collation (ICU, locale "cs", tertiary strength) of the Windows-1250 key
// bytes, with the raw bytes as the final tie-break, so two keys compare equal only when their bytes
// are equal.
//
// Most comparisons are decided at the primary level (the letters themselves). For that the
// collator keeps, per byte, the rank of the byte's primary weight among all the code page's
// primaries (and one for each two-letter contraction such as Czech "ch"). Keys whose primary ranks
// differ are ordered by the first difference, which needs no ICU call; keys equal at the primary
// level, and the few characters that expand to several weights (ß, …, ™ and some accents), go to
// ICU.
//
// A key's first eight primary ranks packed into 64 bits (its rank prefix) often decide a
// comparison without touching the key at all.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct UCollator;

namespace midas::order {

class PrimaryMatcher;

class KeyCollator {
  public:
    KeyCollator();
    ~KeyCollator();
    KeyCollator(const KeyCollator&) = delete;
    KeyCollator& operator=(const KeyCollator&) = delete;

    // <0, 0 or >0 as a sorts before, equal to (same bytes) or after b.
    int Compare(std::string_view a, std::string_view b) const;

    // The rank prefix of a key, and what two of them tell: <0 or >0 when they decide the order,
    // 0 when the keys themselves must be compared.
    uint64_t RankPrefix(std::string_view key) const;
    static int ComparePrefixes(uint64_t a, uint64_t b);

    // Matchers that together find every key beginning with `prefix` when letter case is ignored
    // (and possibly others: callers check each candidate). One for the prefix's own primary
    // weights and one for each contraction that may start inside the prefix and end after it.
    std::vector<PrimaryMatcher> PrefixMatchers(std::string_view prefix) const;

    // True when `key` begins with `prefix`, letter case ignored, every other byte literal.
    static bool HasFoldedPrefix(std::string_view key, std::string_view prefix);

    // Plain ICU comparison without the primary shortcut (for tests and the slow path).
    int CompareWithIcu(std::string_view a, std::string_view b) const;
    std::string SortKey(std::string_view key) const;

  private:
    friend class PrimaryMatcher;
    static constexpr uint8_t kEnd = 0;
    static constexpr uint8_t kIgnorable = 0xFE;  // no primary weight: skipped at the primary level
    static constexpr uint8_t kComplex = 0xFF;    // several weights: only ICU can tell

    uint8_t NextRank(const uint8_t* s, size_t n, size_t& i) const;
    void BuildRanks();

    UCollator* collator_ = nullptr;
    std::array<uint8_t, 256> rank_{};
    // For bytes that begin a two-letter contraction: the contraction's rank by second byte.
    std::array<int16_t, 256> pairRow_{};
    std::vector<std::array<uint8_t, 256>> pairs_;
    // Contractions of the collation that the code page can spell, as Windows-1250 bytes.
    std::vector<std::string> contractions_;
};

// Places keys relative to a search text at the primary level: before the keys whose primary
// weights begin with the text's, among them, or after them. Those keys are contiguous in key order.
class PrimaryMatcher {
  public:
    PrimaryMatcher(const KeyCollator& collator, std::string_view text);
    // <0 before, 0 among, >0 after.
    int Where(std::string_view key) const;

  private:
    const KeyCollator* collator_;
    std::vector<uint8_t> ranks_;
    bool complex_ = false;
    std::string lower_, upper_;  // ICU bounds for keys the ranks cannot place
};

}  // namespace midas::order
