/*
 * Builds the prefixes for the key searches and decides, apart from the store's own search, which
 * of them should be found. searchCases joins fixed texts with two taken from the store's keys,
 * then scans the keys and marks the cases that match. The scan and matchesPrefix fold case through
 * the same helpers, so the expectation and the later check follow one rule.
 */
#include "SearchPrefixes.h"

#include <unicode/unistr.h>

#include <stdexcept>

#include "db/BuiltInSchema.h"
#include "db/ClientDataSet.h"
#include "text/Cp1250.h"

namespace bench {

namespace {

icu::UnicodeString unicodeOf(const std::string& cp1250) {
    const std::string utf8 = text::cp1250::ToUtf8(cp1250);
    return icu::UnicodeString::fromUTF8(utf8);
}

std::string cp1250Of(const icu::UnicodeString& text) {
    std::string utf8;
    text.toUTF8String(utf8);
    auto bytes = text::cp1250::FromUtf8(utf8);
    // Upper-casing can leave the code page: µ is in Windows-1250, but its capital is the Greek
    // letter Mu, which is not.
    if (!bytes) throw std::runtime_error("search text not Windows-1250: " + utf8);
    return *bytes;
}

// Folding ignores case but keeps accents: kOčKa becomes kočka, which still differs from kocka.
icu::UnicodeString folded(const std::string& cp1250) {
    return unicodeOf(cp1250).foldCase();
}

bool beginsWith(const icu::UnicodeString& key, const icu::UnicodeString& prefix) {
    return key.startsWith(prefix);
}

}  // namespace

std::vector<SearchCase> searchCases(db::ClientDataSet& store) {
    const int keyField = store.FieldByName(db::kKeyField).Index();
    const int64_t count = store.RecordCount();
    if (count == 0) throw std::runtime_error("no keys to search");
    const std::string middleKey = store.ValueAt(count / 2, keyField);
    const std::string lastKey = store.ValueAt(count - 1, keyField);

    std::vector<std::pair<std::string, std::string>> texts = {
        {"common-po", "po"},           {"one-letter-s", "s"},
        {"accented-ri", "ří"},         {"accented-upper-ZD", "ŽĎ"},
        {"upper-PRAHA", "PRAHA"},      {"mixed-kOcKa", "kOčKa"},
        {"none-qwx", "qwx"},           {"none-zzzz", "žžžž"},
        {"none-apostrophe", "O'Neil"}, {"none-long", "abeceda abeceda abeceda abeceda abeced"},
    };
    std::vector<SearchCase> cases;
    for (auto& [name, utf8] : texts) {
        auto bytes = text::cp1250::FromUtf8(utf8);
        if (!bytes) throw std::logic_error("search text not Windows-1250: " + utf8);
        // expectFound starts false whatever the name suggests; the scan below decides it.
        cases.push_back({name, *bytes, false});
    }
    cases.push_back({"rare-middle-key", middleKey, false});
    cases.push_back({"rare-last-key-upper", cp1250Of(unicodeOf(lastKey).toUpper()), false});

    // Which texts some key begins with, by a plain scan of every key.
    std::vector<icu::UnicodeString> prefixes;
    // prefixes[i] belongs to cases[i], so no case may be added or moved after this point.
    for (const SearchCase& c : cases) prefixes.push_back(folded(c.text));
    for (int64_t position = 0; position < count; ++position) {
        const icu::UnicodeString key = folded(store.ValueAt(position, keyField));
        for (size_t i = 0; i < cases.size(); ++i)
            if (!cases[i].expectFound && beginsWith(key, prefixes[i])) cases[i].expectFound = true;
    }
    return cases;
}

bool matchesPrefix(db::ClientDataSet& store, const std::string& text) {
    return beginsWith(folded(store.FieldByName(db::kKeyField).AsString()), folded(text));
}

}  // namespace bench
