#include "text/Utf16.h"

#include <unicode/ustring.h>

#include <stdexcept>

namespace text {

std::string ToUtf8(std::u16string_view utf16) {
    if (utf16.empty()) return {};
    // A UTF-16 unit never takes more than three bytes of UTF-8 (a pair takes four for two).
    std::string out(utf16.size() * 3, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, utf16.data(),
                       static_cast<int32_t>(utf16.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("UTF-16 to UTF-8: ") + u_errorName(status));
    out.resize(static_cast<std::size_t>(length));
    return out;
}

}  // namespace text
