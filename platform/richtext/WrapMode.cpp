#include "richtext/WrapMode.h"

#include <QChar>
#include <QTextOption>
#include <algorithm>

namespace richtext {

std::size_t LongestWord(std::u16string_view text) {
    std::size_t longest = 0;
    std::size_t run = 0;
    for (const char16_t ch : text) {
        // Paragraph ends arrive as '\n' and line ends as U+2028, both blanks to QChar.
        run = QChar(ch).isSpace() ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

void FitWrapMode(QTextDocument& document, std::u16string_view text) {
    QTextOption option = document.defaultTextOption();
    if (option.wrapMode() != QTextOption::WrapAtWordBoundaryOrAnywhere &&
        option.wrapMode() != QTextOption::WrapAnywhere)
        return;
    const auto mode = LongestWord(text) > kLongestWrappedWord
                          ? QTextOption::WrapAnywhere
                          : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (option.wrapMode() == mode) return;
    option.setWrapMode(mode);
    document.setDefaultTextOption(option);
}

}  // namespace richtext
