/*
 * Tracks the longest run of non-blank characters and turns it into a wrap mode: FitWrapMode
 * compares that length with the limit and passes the choice to WrapAnywhere, which changes only
 * documents already in one of the two modes.
 */
#include "richtext/WrapMode.h"

#include <QChar>
#include <QTextOption>
#include <algorithm>

namespace richtext {

void WordMeter::Add(std::u16string_view text) {
    // run_ outlives the call, so a word cut between two pieces counts whole: "ab" then "cd" gives
    // 4, not 2.
    for (const char16_t ch : text) {
        // Paragraph ends arrive as '\n' and line ends as U+2028, both blanks to QChar.
        run_ = QChar(ch).isSpace() ? 0 : run_ + 1;
        longest_ = std::max(longest_, run_);
    }
}

std::size_t LongestWord(std::u16string_view text) {
    WordMeter meter;
    meter.Add(text);
    return meter.Longest();
}

bool WrapDependsOnWords(const QTextDocument& document) {
    const auto mode = document.defaultTextOption().wrapMode();
    return mode == QTextOption::WrapAtWordBoundaryOrAnywhere || mode == QTextOption::WrapAnywhere;
}

void FitWrapMode(QTextDocument& document, std::size_t longestWord) {
    WrapAnywhere(document, longestWord > kLongestWrappedWord);
}

void WrapAnywhere(QTextDocument& document, bool anywhere) {
    if (!WrapDependsOnWords(document)) return;
    QTextOption option = document.defaultTextOption();
    const auto mode =
        anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (option.wrapMode() == mode) return;
    option.setWrapMode(mode);
    document.setDefaultTextOption(option);
}

}  // namespace richtext
