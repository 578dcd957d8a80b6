#include "report/TextCache.h"

#include "report/Report.h"

namespace report {

const RichTextLayout& TextCache::Get(int64_t record, const Element& element, const QFont& font,
                                     const std::function<std::string()>& bytes) {
    for (const Entry& entry : entries_)
        if (entry.record == record && entry.element == &element) return *entry.text;
    if (entries_.size() == kKept) entries_.pop_front();
    entries_.push_back(
        {record, &element, std::make_unique<RichTextLayout>(bytes(), font, element.widthMm)});
    ++built_;
    return *entries_.back().text;
}

}  // namespace report
