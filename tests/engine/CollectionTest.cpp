/*
 * Exercises the sorted record collection directly, without packets: where inserts and
 * modifications place a record, when a key counts as taken, and what happens past the end. The
 * fixture creates an empty collection with the built-in fields, and its helpers turn inserts into
 * positions or result codes and list one field in record order. The last test runs a long
 * repeatable mix of inserts and deletes beside a plain vector, then empties the collection while
 * checking searches.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "store/Collection.h"
#include "store/EngineError.h"

namespace {

using namespace enginetest;
using midas::EngineError;
using midas::FieldValue;
using midas::store::Collection;

class CollectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        midas::store::Schema schema;
        for (const auto& d : BuiltInFields()) schema.fields.push_back(midas::store::FromDesc(d));
        records.Create(std::move(schema));
    }

    // Returns the position the record was given. The third field is null, and `unique` applies to
    // this insert alone, so a test can place duplicates on purpose.
    uint64_t Add(const std::string& key, const std::string& text = "", bool unique = true) {
        const FieldValue v[] = {Bytes(key), Bytes(text), Null()};
        return records.Insert(v, 3, unique);
    }

    // Turns a refusal into its code; an exception of another type still escapes and fails the
    // test.
    midas::Result AddResult(const std::string& key, bool unique = true) {
        try {
            Add(key, "", unique);
            return midas::kOk;
        } catch (const EngineError& e) {
            return e.code();
        }
    }

    // Field 0 lists the keys; field 1 lists the texts, which tell records with equal keys apart.
    std::vector<std::string> Keys(uint32_t field = 0) const {
        std::vector<std::string> out;
        for (uint64_t i = 0; i < records.Count(); ++i)
            out.push_back(AsString(records.Value(i, field)));
        return out;
    }

    static inline auto collator = std::make_shared<const midas::order::KeyCollator>();
    Collection records{collator};
};

TEST_F(CollectionTest, UniqueKeyOnInsertComparesExactBytes) {
    EXPECT_EQ(AddResult("abc"), midas::kOk);
    EXPECT_EQ(AddResult("ABC"), midas::kOk);  // differs in letter case only
    EXPECT_EQ(AddResult("abc"), midas::kKeyViolation);
    EXPECT_EQ(AddResult("abc", /*unique=*/false), midas::kOk);
    // The second "abc" joins the first, ahead of "ABC": letter case separates keys both for
    // uniqueness and for order.
    EXPECT_EQ(Keys(), (std::vector<std::string>{"abc", "abc", "ABC"}));
}

TEST_F(CollectionTest, EqualKeysFollowOneAnotherInArrivalOrder) {
    Add("b", "first", false);
    Add("a", "", false);
    Add("c", "", false);
    // "a" is at 0 and the first "b" at 1, so the second "b" goes to 2 and pushes "c" to 3.
    EXPECT_EQ(Add("b", "second", false), 2u);
    EXPECT_EQ(Keys(1), (std::vector<std::string>{"", "first", "second", ""}));
}

TEST_F(CollectionTest, KeyIsCutToFieldWidthBeforeTheEqualKeyRule) {
    const std::string forty(40, 'x');
    Add(forty + "12345");
    EXPECT_EQ(Keys(), std::vector<std::string>{forty});
    // Both keys, 45 and 44 characters long, shrink to the same 40, so the second is refused
    // although the full strings differ.
    EXPECT_EQ(AddResult(forty + "6789"), midas::kKeyViolation);
}

TEST_F(CollectionTest, ModifyKeepingItsOwnKeyPassesEvenBesideDuplicates) {
    Add("a", "one", false);
    Add("a", "two", false);
    Add("c");
    const FieldValue changed[] = {Bytes("a"), Bytes("changed"), Null()};
    // Record 0 has the same key, yet this passes despite the unique flag, because record 1 keeps
    // the key it already had.
    EXPECT_EQ(records.Modify(1, changed, 3, true), 1u);
    EXPECT_EQ(Keys(1), (std::vector<std::string>{"one", "changed", ""}));

    const FieldValue toThird[] = {Bytes("c"), Bytes("x"), Null()};
    try {
        records.Modify(1, toThird, 3, true);
        FAIL() << "modify to another record's key passed";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.code(), midas::kKeyViolation);
    }
    // The refused change must leave both key order and text as they were.
    EXPECT_EQ(Keys(1), (std::vector<std::string>{"one", "changed", ""}));
}

TEST_F(CollectionTest, ModifyMovesTheRecordToItsNewPlace) {
    for (const char* k : {"a", "b", "c", "d"}) Add(k);
    const FieldValue v[] = {Bytes("cc"), Bytes(""), Null()};
    // The returned position counts without the old record: once "a" is gone, "cc" follows "b" and
    // "c" and lands at 2.
    EXPECT_EQ(records.Modify(0, v, 3, true), 2u);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"b", "c", "cc", "d"}));
}

TEST_F(CollectionTest, EraseAndPositionsPastTheEnd) {
    for (const char* k : {"a", "b", "c"}) Add(k);
    records.Erase(2);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"a", "b"}));
    try {
        // Two records remain, so 2 is the first position past the end.
        records.Value(2, 0);
        FAIL() << "read past the last record";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.code(), midas::kOutOfRange);
    }
    EXPECT_THROW(records.Erase(5), EngineError);
}

TEST_F(CollectionTest, NullAndEmptyValuesStayApart) {
    const FieldValue v[] = {Bytes("k"), Bytes(""), Null()};
    records.Insert(v, 3, true);
    EXPECT_FALSE(records.Value(0, 1).isNull);
    EXPECT_EQ(records.Value(0, 1).size, 0u);
    EXPECT_TRUE(records.Value(0, 2).isNull);
}

// Many inserts and deletes in mixed order keep the blocks consistent with a plain sorted list.
TEST_F(CollectionTest, LargeMixOfInsertsAndDeletesStaysSorted) {
    std::vector<std::string> expected;
    uint32_t seed = 7;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1103515245 + 12345;
        const std::string key = std::string(1, 'k').append(std::to_string(seed % 100000));
        // Refused duplicates stay out of the list, so each key occurs in it once and the erase
        // below removes the right one.
        if (AddResult(key) == midas::kOk) expected.push_back(key);
        if (i % 5 == 4) {
            const uint64_t at = seed % records.Count();
            // The key is looked up before Erase, after which the position would name another
            // record or none.
            expected.erase(
                std::find(expected.begin(), expected.end(), AsString(records.Value(at, 0))));
            records.Erase(at);
        }
    }
    std::vector<std::string> actual = Keys();
    // Order is checked with the collection's own collator, which need not agree with byte order.
    EXPECT_TRUE(std::is_sorted(actual.begin(), actual.end(), [&](const auto& a, const auto& b) {
        return collator->Compare(a, b) < 0;
    }));
    // Both lists are now sorted by bytes, so the comparison is about contents alone.
    std::sort(actual.begin(), actual.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(actual, expected);

    // Emptying block by block, searches must keep finding what is left.
    while (records.Count() > 0) {
        seed = seed * 1103515245 + 12345;
        const uint64_t at = seed % records.Count();
        const std::string gone = AsString(records.Value(at, 0));
        records.Erase(at);
        uint64_t found = 0;
        // Keys are unique here, so an erased key must not be found again.
        EXPECT_FALSE(records.FindExact(gone, &found)) << gone;
        if (records.Count() > 0) {
            const std::string last = AsString(records.Value(records.Count() - 1, 0));
            ASSERT_TRUE(records.FindExact(last, &found));
            // The last record's position depends on the counts of all records before it, so a
            // wrong count after an erase shows up here.
            EXPECT_EQ(found, records.Count() - 1);
        }
    }
    // An emptied collection must still accept records, starting at position 0.
    EXPECT_EQ(Add("again"), 0u);
}

}  // namespace
