#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "order/KeyCollator.h"

namespace {

using midas::order::KeyCollator;

int Compare(const KeyCollator& c, const std::string& a, const std::string& b) {
    const std::string ka = c.OrderKey(a), kb = c.OrderKey(b);
    return ka < kb ? -1 : ka == kb ? 0 : 1;
}

struct OrderCase {
    const char* name;
    std::string a, b;  // a sorts before b
};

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
    static inline KeyCollator collator;
};

TEST_P(KeyOrder, SortsBefore) {
    const OrderCase& c = GetParam();
    EXPECT_LT(Compare(collator, c.a, c.b), 0);
    EXPECT_GT(Compare(collator, c.b, c.a), 0);
}

INSTANTIATE_TEST_SUITE_P(Czech, KeyOrder, ::testing::ValuesIn(kOrder),
                         [](const auto& info) { return std::string(info.param.name); });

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

}  // namespace
