/*
 * Checks the order KeyCollator gives to Windows-1250 keys. A table of pairs pins down the Czech
 * rules one at a time, a second test demands that different keys never compare equal, and a third
 * compares the collator's quick paths with its direct ICU comparison on generated keys. The tests
 * go through Compare, which cuts the result down to its sign.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "order/KeyCollator.h"

namespace {

using midas::order::KeyCollator;

// Gives -1, 0 or 1, so that results can be tested for equality and not just for their sign.
int Compare(const KeyCollator& c, const std::string& a, const std::string& b) {
    const int r = c.Compare(a, b);
    return (r > 0) - (r < 0);
}

struct OrderCase {
    const char* name;
    std::string a, b;  // a sorts before b
};

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.name;
}

// Windows-1250: E8 č, C8 Č, E1 á, F8 ř, 9A š, 8A Š, 81 undefined.
const OrderCase kOrder[] = {
    {"ch_after_h", "h", "ch"},
    {"ch_after_every_h_word", "hz", "chata"},
    {"ch_before_i", "chata", "i"},
    {"c_before_c_caron", "cz", "\xE8"},
    {"c_caron_before_d", "\xE8z", "d"},
    {"r_caron_after_r", "rz", "\xF8"},
    {"lower_case_first", "a", "A"},
    {"case_weaker_than_letters", "Ab", "ac"},
    {"accent_weaker_than_letters",
     "\xE1"
     "b",
     "ac"},
    {"accent_stronger_than_case", "A", "\xE1"},
    {"shorter_first", "ab", "abc"},
    {"capital_s_caron", "Sz", "\x8A"},
    {"ignorable_control_tie_broken_by_bytes",
     "a\x01"
     "b",
     "ab"},
    {"undefined_byte_tie_broken_by_bytes", "a", "a\x81"},
    {"digits_before_letters", "9", "a"},
};

class KeyOrder : public ::testing::TestWithParam<OrderCase> {
  protected:
    // One collator serves all the cases of the table, instead of a new one for each.
    static inline KeyCollator collator;
};

// Both directions are checked, so a comparison that ignores the order of its arguments cannot
// pass.
TEST_P(KeyOrder, SortsBefore) {
    const OrderCase& c = GetParam();
    EXPECT_LT(Compare(collator, c.a, c.b), 0);
    EXPECT_GT(Compare(collator, c.b, c.a), 0);
}

INSTANTIATE_TEST_SUITE_P(Czech, KeyOrder, ::testing::ValuesIn(kOrder),
                         [](const auto& info) { return std::string(info.param.name); });

// All 225 ordered pairs of the 15 keys are compared, each key with itself included. Several keys
// differ only in a control or undefined byte, so a tie in the collation must still be settled by
// the bytes.
TEST(KeyOrderEquality, OnlyByteEqualKeysCompareEqual) {
    const KeyCollator collator;
    const std::vector<std::string> keys = {"",
                                           "a",
                                           "A",
                                           "\xE1",
                                           "a\x01",
                                           "a\x81",
                                           "a\x83",
                                           "ab",
                                           "a\xAD"
                                           "b",
                                           "a b",
                                           "a\xA0"
                                           "b",
                                           "ch",
                                           "cH",
                                           "CH",
                                           "\x01"};
    for (const auto& a : keys)
        for (const auto& b : keys)
            EXPECT_EQ(Compare(collator, a, b) == 0, a == b) << "'" << a << "' vs '" << b << "'";
}

// The primary-rank shortcut and the rank prefixes must agree with ICU itself on every pair, over
// keys mixing letters, case, accents, "ch", ignorable bytes and characters with several weights.
TEST(KeyOrderShortcut, AgreesWithIcu) {
    const KeyCollator collator;
    const std::string czech = "aAbcCdhHiIchrR\xE1\xC1\xE8\xC8\xF8\xD8\x9A\x8A\xFA\xF9 -'";
    std::string every;  // every byte but zero
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop.
    for (int b = 1; b < 256; ++b) every.push_back(static_cast<char>(b));
    // The fixed seed gives the same keys on every run, so a failure can be repeated.
    uint32_t seed = 2024;
    auto next = [&] {
        seed = seed * 1664525 + 1013904223;
        // The low bits of such a generator repeat quickly (the lowest one just alternates), so
        // they are dropped.
        return seed >> 8;
    };
    for (const std::string* alphabet : {&czech, static_cast<const std::string*>(&every)}) {
        std::vector<std::string> keys;
        for (int i = 0; i < 600; ++i) {
            std::string k;
            // Lengths run from 0 to 11, so empty keys can occur too.
            for (uint32_t n = next() % 12; n > 0; --n) k += (*alphabet)[next() % alphabet->size()];
            keys.push_back(k);
        }
        // Each key meets its neighbour and one further away. For i = 100 the second partner is 700
        // % 600 = 100, the key itself, which covers equality.
        for (size_t i = 0; i + 1 < keys.size(); ++i)
            for (size_t j : {i + 1, (i * 7) % keys.size()}) {
                const std::string &a = keys[i], &b = keys[j];
                const int icu = collator.CompareWithIcu(a, b);
                ASSERT_EQ(Compare(collator, a, b), icu) << "'" << a << "' vs '" << b << "'";
                const int byPrefix =
                    KeyCollator::ComparePrefixes(collator.RankPrefix(a), collator.RankPrefix(b));
                // A prefix result of 0 means undecided, not equal, so only a nonzero one has to
                // match ICU.
                if (byPrefix != 0) {
                    ASSERT_EQ(byPrefix, icu) << "prefixes of '" << a << "' vs '" << b << "'";
                }
            }
    }
}

}  // namespace
