/*
 * Keeps the texts laid out last in a queue and hands the document of the one that leaves to the
 * next, which is laid out in it.
 */
#include "report/TextCache.h"

#include "report/Report.h"

namespace report {

const RichTextLayout& TextCache::Get(int64_t record, const Element& element, const QFont& font,
                                     const std::function<std::string_view()>& bytes) {
    // A hit leaves its entry where it stands, so texts leave in the order they were built.
    for (const Entry& entry : entries_)
        if (entry.record == record && entry.element == &element) return *entry.text;
    std::unique_ptr<QTextDocument> document;
    if (entries_.size() == kKept) {
        document = std::move(entries_.front().document);
        entries_.pop_front();  // its layout goes before the document is given to the next
    }
    if (!document) document = std::make_unique<QTextDocument>();
    auto text = std::make_unique<RichTextLayout>(*document, bytes(), font, element.widthMm);
    entries_.push_back({record, &element, std::move(document), std::move(text)});
    ++built_;
    return *entries_.back().text;
}

}  // namespace report
