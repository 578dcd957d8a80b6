// The laid-out texts of the pages painted last, so that a description split across many pages is
// laid out once for all of them and each page costs only what stands on it.
#pragma once

#include <QFont>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string_view>

#include "report/RichTextLayout.h"

namespace report {

struct Element;

class TextCache {
  public:
    // The layout of `element`'s text for `record` in `font`, laid out from what `bytes` returns
    // unless one of the last few is that text. Valid until the next call.
    const RichTextLayout& Get(int64_t record, const Element& element, const QFont& font,
                              const std::function<std::string_view()>& bytes);
    // How many texts were laid out.
    int64_t Built() const { return built_; }

  private:
    struct Entry {
        int64_t record;
        const Element* element;
        // Handed from the text that leaves to the next one: building a document costs more than
        // laying out a short description in one.
        std::unique_ptr<QTextDocument> document;
        std::unique_ptr<RichTextLayout> text;
    };
    // A page's texts other than its first and last are never seen again: a few suffice.
    static constexpr size_t kKept = 4;
    std::deque<Entry> entries_;
    int64_t built_ = 0;
};

}  // namespace report
