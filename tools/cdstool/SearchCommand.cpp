/*
 * Runs one search: it builds a matcher from the request, walks the records from row 0 up and
 * prints the key, a tab and the marked line of the entries that match. Keys, plain descriptions,
 * and descriptions under accent folding or a pattern take three separate loops, which share one
 * lambda that finds, prints and counts. That count decides the exit code. Stored bytes become
 * UTF-16 before matching, so a hit's positions index the converted text and not the stored bytes.
 */
#include "SearchCommand.h"

#include <QString>

#include "DescriptionScan.h"
#include "TextMatch.h"
#include "db/BuiltInSchema.h"
#include "db/ClientDataSet.h"
#include "richtext/PlainText.h"
#include "text/Cp1250.h"
#include "text/Utf16.h"

namespace cdstool {
namespace {

// The line of `text` that holds the hit, with the hit between "[[" and "]]".
std::string MarkedLine(std::u16string_view text, const Hit& hit) {
    // Example: in "ab\ncde\nf" a hit at 4 of length 1 finds line breaks at 2 and 6, so the line
    // runs from 3 up to 6 and reads c[[d]]e. A hit at 0 is handled apart, because no unit lies
    // before it to search back from.
    const std::size_t before = text.rfind(u'\n', hit.start == 0 ? 0 : hit.start - 1);
    const std::size_t from = hit.start == 0 || before == std::u16string_view::npos ? 0 : before + 1;
    const std::size_t after = text.find(u'\n', hit.start + hit.length);
    const std::size_t to = after == std::u16string_view::npos ? text.size() : after;
    std::u16string line;
    line += text.substr(from, hit.start - from);
    line += u"[[";
    line += text.substr(hit.start, hit.length);
    line += u"]]";
    line += text.substr(hit.start + hit.length, to - hit.start - hit.length);
    for (char16_t& c : line)
        if (c == u'\n') c = u' ';  // a hit across lines stays on one output line
    return text::ToUtf8(line);
}

std::u16string KeyText(const db::ClientDataSet& store, int64_t row, int key) {
    const std::string utf8 = text::cp1250::ToUtf8(store.ValueAt(row, key));
    return QString::fromStdString(utf8).toStdU16String();
}

}  // namespace

int Search(db::ClientDataSet& store, const Request& request, std::ostream& out, std::ostream& err) {
    const MatchOptions options{.wholeWord = request.wholeWord,
                               .matchCase = request.matchCase,
                               .ignoreAccents = request.ignoreAccents,
                               .regex = request.regex};
    const QString what = QString::fromStdString(request.target);
    std::unique_ptr<TextMatcher> matcher;
    try {
        matcher = MakeMatcher(what.toStdU16String(), options);
    } catch (const PatternError& e) {
        err << "cdstool: " << e.what() << "\n";
        return 1;
    }
    const int key = store.FieldByName(db::kKeyField).Index();
    const db::Field* descriptionField = store.FindField(db::kDescriptionField);
    // -1 stands for a store without a description field; the last loop below is not entered then.
    const int description = descriptionField ? descriptionField->Index() : -1;
    const int64_t count = store.RecordCount();
    int64_t found = 0;
    const auto report = [&](int64_t row, std::u16string_view text) -> bool {
        const std::optional<Hit> hit = matcher->Find(text);
        if (!hit) return false;
        out << text::cp1250::ToUtf8(store.ValueAt(row, key)) << '\t' << MarkedLine(text, *hit)
            << '\n';
        ++found;
        return true;
    };
    // A regular expression can still fail here, when it runs out of time on one text. Lines
    // already printed stay in the output, yet the result is 1.
    try {
        if (request.keys) {
            for (int64_t row = 0; row < count; ++row) report(row, KeyText(store, row, key));
        } else if (!options.ignoreAccents && !options.regex) {
            // Find-next's own scan picks the entries; the view's find then places the hit.
            const textfind::FindFlags flags{.matchCase = options.matchCase,
                                            .wholeWord = options.wholeWord};
            for (int64_t from = 0; from < count;) {
                const search::ScanResult r =
                    search::ScanDescriptions(store, description, from, what, flags, {});
                if (r.outcome != search::ScanResult::Found) break;
                report(r.position,
                       richtext::PlainTextUtf16(store.ValueAt(r.position, description)));
                // Going on from the row after the hit gives one output line per entry, however
                // many hits it holds, and keeps the loop moving.
                from = r.position + 1;
            }
        } else if (description >= 0) {
            for (int64_t row = 0; row < count; ++row) {
                const std::string bytes = store.ValueAt(row, description);
                if (!bytes.empty()) report(row, richtext::PlainTextUtf16(bytes));
            }
        }
    } catch (const PatternError& e) {
        err << "cdstool: " << e.what() << "\n";
        return 1;
    }
    return found > 0 ? 0 : 1;
}

}  // namespace cdstool
