/*
 * Finds the first hit of a search text in three ways, one class for each, and MakeMatcher picks
 * the class from the options. With accents ignored, the search text and the searched text both
 * pass through the same folding, the match runs on the folded copies, and a table of origins turns
 * the hit back into positions of the caller's text. That table and the folding cache are members
 * that Find changes, so one matcher serves one search at a time.
 */
#include "TextMatch.h"

#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>

#include <QString>
#include <unordered_map>
#include <vector>

#include "textfind/TextFind.h"

namespace cdstool {
namespace {

// Wraps the units without copying them, so the text must outlive the view.
QStringView View(std::u16string_view text) {
    return QStringView(text.data(), qsizetype(text.size()));
}

// The description view's find: what find-next matches.
class ViewMatcher : public TextMatcher {
  public:
    ViewMatcher(const std::u16string& what, textfind::FindFlags flags)
        : what_(QString::fromStdU16String(what)), flags_(flags) {}
    std::optional<Hit> Find(std::u16string_view text) override {
        const int pos = textfind::findText(View(text), what_, 0, -1, flags_);
        if (pos < 0) return std::nullopt;
        return Hit{std::size_t(pos), std::size_t(what_.size())};
    }

  private:
    QString what_;
    textfind::FindFlags flags_;
};

// Text with the marks of accented letters removed (and letter case folded unless it counts),
// with the position in the original text of each folded unit.
class Folder {
  public:
    // If ICU gives no normalizer, precomposed letters keep their accents and the rest of the
    // folding still works.
    explicit Folder(bool foldCase) : foldCase_(foldCase) {
        UErrorCode status = U_ZERO_ERROR;
        nfd_ = icu::Normalizer2::getNFDInstance(status);
        if (U_FAILURE(status)) nfd_ = nullptr;
    }
    // Folds unit by unit, so one unit may give none, one or several. "Žák" without case becomes
    // "zak" with origins 0, 1, 2; a separate combining mark gives no unit and leaves a gap in the
    // origins. A null `origin` skips the table, which the search text does not need.
    std::u16string Fold(std::u16string_view text, std::vector<std::size_t>* origin) {
        std::u16string out;
        out.reserve(text.size());
        if (origin) origin->clear();
        for (std::size_t i = 0; i < text.size(); ++i) {
            for (const char16_t c : FoldOne(text[i])) {
                out += c;
                if (origin) origin->push_back(i);
            }
        }
        return out;
    }

  private:
    // Works out each distinct unit once. The returned reference stays valid while the cache grows,
    // since an unordered_map does not move its elements.
    const std::u16string& FoldOne(char16_t c) {
        auto [it, added] = cache_.try_emplace(c);
        if (!added) return it->second;
        if (c >= 0xD800 && c <= 0xDFFF) {
            it->second = std::u16string(1, c);  // a surrogate half stands for itself
            return it->second;
        }
        icu::UnicodeString decomposed;
        if (!nfd_ || !nfd_->getDecomposition(c, decomposed)) decomposed = icu::UnicodeString(c);
        for (int32_t k = 0; k < decomposed.length(); ++k) {
            const char16_t d = decomposed.charAt(k);
            if (u_charType(d) == U_NON_SPACING_MARK) continue;
            it->second += foldCase_ ? char16_t(u_foldCase(d, U_FOLD_CASE_DEFAULT)) : d;
        }
        return it->second;
    }
    bool foldCase_;
    const icu::Normalizer2* nfd_ = nullptr;
    std::unordered_map<char16_t, std::u16string> cache_;
};

// The end is where the next folded unit began, not the last unit plus one, so marks dropped after
// the last letter stay inside the hit. For "cafe" plus a combining acute (5 units) the origins are
// 0, 1, 2, 3; a hit on the folded "e" at 3 has no next unit, so it ends at 5 and has length 2.
Hit Unfold(const std::vector<std::size_t>& origin, std::size_t start, std::size_t length,
           std::size_t textSize) {
    const std::size_t from = start < origin.size() ? origin[start] : textSize;
    const std::size_t to = start + length < origin.size() ? origin[start + length] : textSize;
    return Hit{from, to - from};
}

class AccentMatcher : public TextMatcher {
  public:
    // The folder has already evened out letter case on both sides when case does not count, so the
    // find itself can compare exactly.
    AccentMatcher(const std::u16string& what, bool matchCase, bool wholeWord)
        : folder_(!matchCase), flags_{.matchCase = true, .wholeWord = wholeWord} {
        what_ = QString::fromStdU16String(folder_.Fold(what, nullptr));
    }
    std::optional<Hit> Find(std::u16string_view text) override {
        const std::u16string folded = folder_.Fold(text, &origin_);
        const int pos = textfind::findText(View(folded), what_, 0, -1, flags_);
        if (pos < 0) return std::nullopt;
        return Unfold(origin_, std::size_t(pos), std::size_t(what_.size()), text.size());
    }

  private:
    Folder folder_;
    QString what_;
    textfind::FindFlags flags_;
    std::vector<std::size_t> origin_;
};

// `at` must lie inside the text; the callers test the bounds first.
bool IsWordChar(std::u16string_view text, std::size_t at) {
    const QChar c(text[at]);
    return c.isLetterOrNumber() || c == u'_';
}

class RegexMatcher : public TextMatcher {
  public:
    RegexMatcher(const std::u16string& what, const MatchOptions& options)
        : folder_(false), options_(options) {
        // The folder here keeps letter case, as lowering it in a pattern would turn \W into \w and
        // \D into \d. ICU's own flag ignores case instead.
        const std::u16string pattern = options.ignoreAccents ? folder_.Fold(what, nullptr) : what;
        UParseError where{};
        UErrorCode status = U_ZERO_ERROR;
        const uint32_t flags = options.matchCase ? 0 : UREGEX_CASE_INSENSITIVE;
        pattern_.reset(icu::RegexPattern::compile(
            icu::UnicodeString(pattern.data(), int32_t(pattern.size())), flags, where, status));
        // ICU counts the offset from 0 and the message from 1, so offset 4 is reported as
        // character 5.
        if (U_FAILURE(status))
            throw PatternError("the regular expression is not valid at character " +
                               std::to_string(where.offset + 1) + ": " + u_errorName(status));
        matcher_.reset(pattern_->matcher(status));
        // A pattern that backtracks without end must not hang the search.
        if (U_SUCCESS(status)) matcher_->setTimeLimit(kTimeLimit, status);
        if (U_FAILURE(status))
            throw PatternError(std::string("regular expression: ") + u_errorName(status));
    }
    std::optional<Hit> Find(std::u16string_view text) override {
        const std::u16string folded =
            options_.ignoreAccents ? folder_.Fold(text, &origin_) : std::u16string();
        const std::u16string_view searched = options_.ignoreAccents ? folded : text;
        // This constructor refers to the units instead of copying them, and the matcher keeps a
        // reference to the subject. The folded text and the subject must therefore both live until
        // the loop is done.
        const icu::UnicodeString subject(false, searched.data(), int32_t(searched.size()));
        UErrorCode status = U_ZERO_ERROR;
        matcher_->reset(subject);
        // A match that is turned down does not end the search. With whole words, "cat" in "concat
        // cat" is refused at 3, where "n" stands before it, and taken at 7.
        while (matcher_->find(status) && U_SUCCESS(status)) {
            const auto start = std::size_t(matcher_->start(status));
            const auto end = std::size_t(matcher_->end(status));
            if (end == start) continue;  // an empty match marks nothing
            if (options_.wholeWord && ((start > 0 && IsWordChar(searched, start - 1)) ||
                                       (end < searched.size() && IsWordChar(searched, end))))
                continue;
            if (!options_.ignoreAccents) return Hit{start, end - start};
            return Unfold(origin_, start, end - start, text.size());
        }
        if (status == U_REGEX_TIME_OUT)
            throw PatternError("the regular expression takes too long on a description");
        return std::nullopt;
    }

  private:
    // In ICU's steps of matching, about a few seconds on one description.
    static constexpr int32_t kTimeLimit = 5000;
    Folder folder_;
    MatchOptions options_;
    std::unique_ptr<icu::RegexPattern> pattern_;
    // Works on pattern_, so it is declared after it and destroyed before it.
    std::unique_ptr<icu::RegexMatcher> matcher_;
    std::vector<std::size_t> origin_;
};

}  // namespace

// The regex option is tested first because RegexMatcher deals with accents itself; the other order
// would take a pattern as plain text whenever both options are set.
std::unique_ptr<TextMatcher> MakeMatcher(const std::u16string& what, const MatchOptions& options) {
    if (options.regex) return std::make_unique<RegexMatcher>(what, options);
    if (options.ignoreAccents)
        return std::make_unique<AccentMatcher>(what, options.matchCase, options.wholeWord);
    return std::make_unique<ViewMatcher>(
        what, textfind::FindFlags{.matchCase = options.matchCase, .wholeWord = options.wholeWord});
}

}  // namespace cdstool
