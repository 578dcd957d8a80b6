#include "order/KeyCollator.h"

#include <unicode/ucol.h>
#include <unicode/uset.h>

#include <algorithm>
#include <stdexcept>

#include "text/Cp1250.h"

namespace midas::order {

namespace {

constexpr size_t kStackUnits = 128;

// Converts to UTF-16 on the stack for the common short key.
template <typename Fn>
auto WithUtf16(std::string_view bytes, Fn&& fn) {
    const auto& cp = text::Cp1250::Get();
    char16_t stack[kStackUnits];
    std::u16string heap;
    char16_t* units = stack;
    if (bytes.size() > kStackUnits) {
        heap.resize(bytes.size());
        units = heap.data();
    }
    for (size_t i = 0; i < bytes.size(); ++i)
        units[i] = cp.ToUnicode(static_cast<uint8_t>(bytes[i]));
    return fn(reinterpret_cast<const UChar*>(units), static_cast<int32_t>(bytes.size()));
}

std::string SortKey(const UCollator* collator, std::string_view key) {
    return WithUtf16(key, [&](const UChar* units, int32_t length) {
        std::string out(std::max<size_t>(64, key.size() * 4 + 16), '\0');
        for (;;) {
            const int32_t need =
                ucol_getSortKey(collator, units, length, reinterpret_cast<uint8_t*>(out.data()),
                                static_cast<int32_t>(out.size()));
            if (need <= static_cast<int32_t>(out.size())) {
                out.resize(static_cast<size_t>(need));
                return out;
            }
            out.resize(static_cast<size_t>(need));
        }
    });
}

std::string Bound(const std::string& sortKey, UColBoundMode mode) {
    std::string out(sortKey.size() + 16, '\0');
    for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t need = ucol_getBound(reinterpret_cast<const uint8_t*>(sortKey.data()),
                                           static_cast<int32_t>(sortKey.size()), mode, 1,
                                           reinterpret_cast<uint8_t*>(out.data()),
                                           static_cast<int32_t>(out.size()), &status);
        if (need <= static_cast<int32_t>(out.size()) && U_SUCCESS(status)) {
            out.resize(static_cast<size_t>(need));
            // The bound is zero-terminated like a sort key; the terminator must not take part
            // in the byte comparison.
            while (!out.empty() && out.back() == '\0') out.pop_back();
            return out;
        }
        if (need <= static_cast<int32_t>(out.size())) throw std::runtime_error("ICU bound failed");
        out.resize(static_cast<size_t>(need));
    }
}

std::vector<std::string> CodePageContractions(const UCollator* collator) {
    UErrorCode status = U_ZERO_ERROR;
    USet* set = uset_openEmpty();
    ucol_getContractionsAndExpansions(collator, set, nullptr, false, &status);
    std::vector<std::string> out;
    const auto& cp = text::Cp1250::Get();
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
            fits = b >= 0;
            bytes.push_back(static_cast<char>(b));
        }
        if (fits) out.push_back(std::move(bytes));
    }
    uset_close(set);
    return out;
}

}  // namespace

KeyCollator::KeyCollator() {
    UErrorCode status = U_ZERO_ERROR;
    collator_ = ucol_open("cs", &status);
    if (U_FAILURE(status)) throw std::runtime_error("ICU has no Czech collation");
    ucol_setStrength(collator_, UCOL_TERTIARY);
    contractions_ = CodePageContractions(collator_);
}

KeyCollator::~KeyCollator() {
    ucol_close(collator_);
}

void KeyCollator::AppendOrderKey(std::string_view key, std::string& out) const {
    out += SortKey(collator_, key);
    out.append(key);
}

std::string KeyCollator::OrderKey(std::string_view key) const {
    std::string out;
    AppendOrderKey(key, out);
    return out;
}

void KeyCollator::AddPrimaryRange(std::string_view text, std::vector<KeyRange>& out) const {
    const std::string key = SortKey(collator_, text);
    out.push_back({Bound(key, UCOL_BOUND_LOWER), Bound(key, UCOL_BOUND_UPPER_LONG)});
}

std::vector<KeyRange> KeyCollator::PrefixRanges(std::string_view prefix) const {
    std::vector<KeyRange> ranges;
    AddPrimaryRange(prefix, ranges);
    for (const std::string& c : contractions_) {
        for (size_t split = 1; split < c.size(); ++split) {
            const std::string_view head(c.data(), split);
            if (head.size() > prefix.size()) break;
            if (!HasFoldedPrefix(prefix.substr(prefix.size() - head.size()), head)) continue;
            std::string extended(prefix);
            extended.append(c, split);
            AddPrimaryRange(extended, ranges);
        }
    }
    std::sort(ranges.begin(), ranges.end(),
              [](const KeyRange& a, const KeyRange& b) { return a.lower < b.lower; });
    ranges.erase(std::unique(ranges.begin(), ranges.end(),
                             [](const KeyRange& a, const KeyRange& b) {
                                 return a.lower == b.lower && a.upper == b.upper;
                             }),
                 ranges.end());
    return ranges;
}

bool KeyCollator::HasFoldedPrefix(std::string_view key, std::string_view prefix) {
    if (key.size() < prefix.size()) return false;
    const auto& cp = text::Cp1250::Get();
    for (size_t i = 0; i < prefix.size(); ++i)
        if (cp.Fold(static_cast<uint8_t>(key[i])) != cp.Fold(static_cast<uint8_t>(prefix[i])))
            return false;
    return true;
}

}  // namespace midas::order
