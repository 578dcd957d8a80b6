// A quick test that the plain text of a description cannot hold a search text, so that a search
// need not read it in full. First, a letter or digit of the text that appears nowhere in the
// bytes (neither as itself nor escaped) settles it. Otherwise it takes the bytes' tokens once from
// the reader's own tokenizer (RtfTokenizer.h), matching the text as it goes without building the
// plain text: it keeps the ASCII characters, stands a wildcard for every other character (whose
// code page it does not track) and breaks where paragraphs and lines end.
//
// It never says "no" wrongly: for "no" no occurrence of the text may exist in PlainTextUtf16 of
// the same bytes under the same letter-case rule (ASCII letters folded). It says "maybe" for bytes
// that are not RTF, for \u, \v and \bin in text, and for texts holding line ends or other control
// characters. Whole-word rules are left to the full search.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "richtext/RtfReader.h"

namespace richtext {

class TextSieve {
  public:
    TextSieve(std::u16string_view what, bool matchCase);

    // False only when the plain text of `bytes` certainly does not hold the text.
    bool MayContain(std::string_view bytes);

  private:
    bool Scan(std::string_view rtf);
    bool MayHoldAll(std::string_view bytes) const;
    WordRole Role(std::string_view word);

    // One entry per pattern character: an ASCII character, or kAny.
    std::vector<int> pattern_;
    // The distinct ASCII letters and digits of the text (folded unless the case must match).
    std::string required_;
    bool matchCase_;
    bool usable_ = true;
    // What each byte of a run of text bytes stands for: an ASCII character or a wildcard.
    std::array<char, 256> plain_;
    // The bit-parallel matcher over the scanned characters (ASCII, wildcard, break).
    std::array<std::uint64_t, 256> masks_{};
    std::uint64_t hit_ = 0;
    // Roles of the short control words met so far, keyed by their letters packed into 64 bits:
    // looking a word up in the reader's table costs more than scanning its bytes.
    struct CachedRole {
        std::uint64_t key = 0;
        WordRole role = WordRole::None;
    };
    static constexpr std::size_t kCacheSize = 512;
    std::vector<CachedRole> roles_;
    std::vector<char> groups_;  // whether each enclosing group's bytes were text
};

}  // namespace richtext
