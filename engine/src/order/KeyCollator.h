// The key order: Czech collation (ICU, locale "cs", tertiary strength) of the Windows-1250 key
// bytes, with the raw bytes as the final tie-break, so two keys compare equal only when their bytes
// are equal.
//
// The order is expressed as an order key: the ICU sort key (which ends in a zero byte and holds no
// other) followed by the raw key bytes. Comparing two order keys byte by byte gives the key order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct UCollator;

namespace midas::order {

// A half-open range [lower, upper) of order keys, compared byte by byte.
struct KeyRange {
    std::string lower;
    std::string upper;
};

class KeyCollator {
  public:
    KeyCollator();
    ~KeyCollator();
    KeyCollator(const KeyCollator&) = delete;
    KeyCollator& operator=(const KeyCollator&) = delete;

    // Appends the order key of `key` to `out`.
    void AppendOrderKey(std::string_view key, std::string& out) const;
    std::string OrderKey(std::string_view key) const;

    // Ranges of order keys that together hold every key beginning with `prefix` when letter case
    // is ignored (and possibly others: callers check each candidate). Keys in one range share the
    // prefix's primary weights; a contraction that may start inside the prefix and end after it
    // (Czech "ch") gets a range of its own.
    std::vector<KeyRange> PrefixRanges(std::string_view prefix) const;

    // True when `key` begins with `prefix`, letter case ignored, every other byte literal.
    static bool HasFoldedPrefix(std::string_view key, std::string_view prefix);

  private:
    void AddPrimaryRange(std::string_view text, std::vector<KeyRange>& out) const;

    UCollator* collator_ = nullptr;
    // Contractions of the collation that the code page can spell, as Windows-1250 bytes.
    std::vector<std::string> contractions_;
};

}  // namespace midas::order
