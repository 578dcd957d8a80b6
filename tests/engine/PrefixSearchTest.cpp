/*
 * Tests Collection::FindPrefix, which looks for the first key in collation order that begins with
 * a text, ignoring case but not accents. A table covers single rules through WithKeys and Find. A
 * second test compares the search with a plain scan over generated keys, and the last one checks
 * HasFoldedPrefix, the rule that scan relies on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "order/KeyCollator.h"
#include "packet/Packet.h"
#include "store/Collection.h"

namespace {

using namespace enginetest;
using midas::FieldValue;
using midas::store::Collection;

auto SharedCollator() {
    static auto collator = std::make_shared<const midas::order::KeyCollator>();
    return collator;
}

// Keys are inserted in the order given and the collection sorts them, so the tables may list them
// in any order.
std::unique_ptr<Collection> WithKeys(const std::vector<std::string>& keys) {
    auto c = std::make_unique<Collection>(SharedCollator());
    midas::store::Schema schema;
    for (const auto& d : BuiltInFields()) schema.fields.push_back(midas::store::FromDesc(d));
    c->Create(std::move(schema));
    for (const auto& k : keys) {
        const FieldValue v[] = {Bytes(k), Null(), Null()};
        c->Insert(v, 3, false);
    }
    return c;
}

// FindPrefix reports a position, which is turned into the key in field 0 there. No match becomes
// nullopt, which differs from finding an empty key.
std::optional<std::string> Find(const Collection& c, const std::string& text) {
    uint64_t at = 0;
    if (!c.FindPrefix(text, &at)) return std::nullopt;
    return AsString(c.Value(at, 0));
}

struct PrefixCase {
    const char* name;
    std::vector<std::string> keys;
    std::string text;
    // The key expected first, or nullopt when nothing may match.
    std::optional<std::string> found;
};

void PrintTo(const PrefixCase& c, std::ostream* os) {
    *os << c.name;
}

// Windows-1250: C8 Č, E8 č, E1 á, C1 Á.
const PrefixCase kPrefix[] = {
    {"case_ignored", {"Abc", "abd", "b"}, "ab", "Abc"},
    {"upper_text", {"Abc", "abd", "b"}, "AB", "Abc"},
    {"none", {"Abc", "abd", "b"}, "x", std::nullopt},
    {"empty_text_finds_nothing", {"Abc", "abd", "b"}, "", std::nullopt},
    {"apostrophe_literal", {"O'Brien", "O'Neil Tom", "Oneil"}, "O'Neil", "O'Neil Tom"},
    {"quote_literal", {"a\"b", "ab"}, "a\"", "a\"b"},
    {"asterisk_literal", {"ab", "a*b"}, "a*", "a*b"},
    {"percent_literal", {"ab", "a%"}, "a%", "a%"},
    {"c_finds_c_before_ch", {"hrad", "chata", "cena"}, "c", "cena"},
    {"c_finds_ch_when_alone", {"hrad", "chata", "dum"}, "c", "chata"},
    {"ch_prefix", {"cena", "chata", "hrad"}, "CH", "chata"},
    {"accent_significant",
     {"abc",
      "\xE1"
      "bc"},
     "\xC1",
     "\xE1"
     "bc"},
    {"accent_not_matched_by_plain",
     {"\xE1"
      "bc"},
     "a",
     std::nullopt},
    {"c_caron_case",
     {"cena",
      "\xC8"
      "ech",
      "\xE8"
      "aj"},
     "\xE8"
     "e",
     "\xC8"
     "ech"},
    {"whole_key", {"abc"}, "abc", "abc"},
    {"longer_than_key", {"abc"}, "abcd", std::nullopt},
};

class PrefixSearch : public ::testing::TestWithParam<PrefixCase> {};

// Matches need not stand together, since ch sorts after h: among "hrad", "chata" and "dum" the
// text "c" must find "chata" although it comes last.
TEST_P(PrefixSearch, FindsFirstMatchInKeyOrder) {
    const PrefixCase& c = GetParam();
    EXPECT_EQ(Find(*WithKeys(c.keys), c.text), c.found);
}

INSTANTIATE_TEST_SUITE_P(Keys, PrefixSearch, ::testing::ValuesIn(kPrefix),
                         [](const auto& info) { return std::string(info.param.name); });

// The narrowed search must agree with a plain scan over every key, for keys and texts drawn from
// letters where case, accents, contractions and ignorable characters meet.
TEST(PrefixSearchAgainstScan, AgreesOnGeneratedKeys) {
    // The literal is split before b because \xC8b would be read as a single, longer hex escape.
    const std::string alphabet =
        "aAcChH\xE1\xC1\xE8\xC8"
        "b '*\x01\x81\xDF\xB5-";
    // A fixed seed repeats the same keys and texts on each run.
    uint32_t seed = 12345;
    auto next = [&] {
        // Unsigned arithmetic wraps at 32 bits. The low 8 bits are dropped because they repeat
        // after few steps.
        seed = seed * 1664525 + 1013904223;
        return seed >> 8;
    };
    std::vector<std::string> keys;
    for (int i = 0; i < 1500; ++i) {
        std::string k;
        // Keys have 1 to 5 characters out of 19, so short ones are likely to occur more than once.
        for (uint32_t n = 1 + next() % 5; n > 0; --n) k += alphabet[next() % alphabet.size()];
        keys.push_back(k);
    }
    // Searched as built by inserts and as loaded from a packet: the two build their order apart.
    const auto inserted = WithKeys(keys);
    StringSink packet;
    midas::packet::Write(*inserted, midas::PacketForm::Binary, packet);
    Collection loaded(SharedCollator());
    midas::packet::Read(packet.bytes.data(), packet.bytes.size(), loaded);
    for (int i = 0; i < 3000; ++i) {
        // Odd rounds search the loaded collection and even rounds the inserted one, so both are
        // tested with about the same mix of texts.
        const Collection* c = i % 2 ? &loaded : inserted.get();
        std::string text;
        // Texts have 1 to 3 characters and are never empty, because an empty text finds nothing by
        // rule and the table covers that.
        for (uint32_t n = 1 + next() % 3; n > 0; --n) text += alphabet[next() % alphabet.size()];
        std::optional<uint64_t> scan;
        // The loop stops at the first match, so `scan` holds the lowest matching position in key
        // order.
        for (uint64_t p = 0; p < c->Count() && !scan; ++p)
            if (midas::order::KeyCollator::HasFoldedPrefix(AsString(c->Value(p, 0)), text))
                scan = p;
        uint64_t at = 0;
        const bool found = c->FindPrefix(text, &at);
        ASSERT_EQ(found, scan.has_value()) << "text '" << text << "'";
        if (found) {
            // Comparing positions and not keys means that among equal keys the first one has to be
            // found.
            ASSERT_EQ(at, *scan) << "text '" << text << "'";
        }
    }
}

// Case is folded for accented letters too, while a letter with an accent never matches the plain
// one.
TEST(PrefixSearchAgainstScan, FoldingIgnoresCaseOnly) {
    using midas::order::KeyCollator;
    EXPECT_TRUE(
        KeyCollator::HasFoldedPrefix("\x8A"
                                     "kola",
                                     "\x9A"
                                     "KO"));  // Š / š
    EXPECT_TRUE(
        KeyCollator::HasFoldedPrefix("\xA3"
                                     "\xF3"
                                     "d\xBF",
                                     "\xB3"));  // Ł / ł
    EXPECT_FALSE(KeyCollator::HasFoldedPrefix("\xE1", "a"));
    // A text longer than the key cannot be its prefix, even when the whole key agrees.
    EXPECT_FALSE(KeyCollator::HasFoldedPrefix("a", "ab"));
}

}  // namespace
