/*
 * Searches the descriptions of consecutive records for a text, without moving any view. The stored
 * bytes of each record first pass a sieve, and only those that may contain the text are converted
 * to plain text and searched with the real matching rules.
 */
#include "DescriptionScan.h"

#include "db/ClientDataSet.h"
#include "richtext/PlainText.h"
#include "richtext/TextSieve.h"

namespace zemboria {
namespace {

// Asking for the time costs more than searching a short description.
constexpr int64_t kRecordsBetweenChecks = 64;

}  // namespace

ScanResult ScanDescriptions(const db::ClientDataSet& cds, int field, int64_t from,
                            const QString& what, controls::FindFlags flags,
                            const std::function<bool(int64_t)>& keepGoing) {
    const int64_t count = cds.RecordCount();
    if (field < 0) return {ScanResult::NotFound, -1};
    richtext::TextSieve sieve(
        std::u16string_view(reinterpret_cast<const char16_t*>(what.utf16()), what.size()),
        flags.matchCase);
    for (int64_t position = from; position < count; ++position) {
        // Asked first at from + 63, before that record is read, so a Stopped position is still
        // unsearched and a later scan can start exactly there.
        if ((position - from) % kRecordsBetweenChecks == kRecordsBetweenChecks - 1 && keepGoing &&
            !keepGoing(position))
            return {ScanResult::Stopped, position};
        const std::string bytes = cds.ValueAt(position, field);
        if (bytes.empty() || !sieve.MayContain(bytes)) continue;
        const std::u16string text = richtext::PlainTextUtf16(bytes);
        if (controls::findText(QStringView(text), what, 0, -1, flags) >= 0)
            return {ScanResult::Found, position};
    }
    return {ScanResult::NotFound, -1};
}

}  // namespace zemboria
