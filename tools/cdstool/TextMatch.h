// The matching rules of cdstool search, over the plain text of a description or a key: the
// description view's own find operation, the same with accents folded away (ICU's decomposition,
// marks removed), or an ICU regular expression.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace cdstool {

struct MatchOptions {
    bool wholeWord = false;
    bool matchCase = false;
    bool ignoreAccents = false;
    bool regex = false;
};

struct Hit {
    std::size_t start = 0;
    std::size_t length = 0;
};

// A regular expression that ICU does not take; the message says where and why.
class PatternError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class TextMatcher {
  public:
    virtual ~TextMatcher() = default;
    // The first hit in `text`, positions in UTF-16 units of `text`.
    virtual std::optional<Hit> Find(std::u16string_view text) = 0;
};

// Throws PatternError for a bad regular expression.
std::unique_ptr<TextMatcher> MakeMatcher(const std::u16string& what, const MatchOptions& options);

}  // namespace cdstool
