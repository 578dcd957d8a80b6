/*
 * Walks the store once and turns each record's bands into positions in millimetres on pages.
 * LayOut moves the cursor and hands each record to a Planner, whose open page is the last one in
 * its plan and whose running y moves down with each band placed. Pages open on demand, when the
 * first band comes or one no longer fits; opening one first closes the page before it and gives
 * that to the sink. Finish must come last, since it closes the final page.
 */
#include "report/LayoutPass.h"

#include <algorithm>
#include <map>
#include <memory>

#include "db/ClientDataSet.h"
#include "report/MeasureAhead.h"
#include "report/RichTextLayout.h"

namespace report {

namespace {

// Below this, two lengths in millimetres are the same.
constexpr double kEpsilonMm = 1e-6;

// A band placed for no record: a page header or footer.
PlacedBand Unbound(const Band& band) {
    PlacedBand placed;
    placed.band = &band;
    return placed;
}

// The local time now. Converting the clock to local time reads the time zone every time, and a walk
// places many bands within one millisecond: one conversion serves them all.
class LocalClock {
  public:
    const QDateTime& Now() {
        const qint64 msecs = QDateTime::currentMSecsSinceEpoch();
        // The validity test forces the first conversion even if the clock itself reads 0, the
        // starting value of msecs_.
        if (msecs != msecs_ || !now_.isValid()) {
            msecs_ = msecs;
            now_ = QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
        }
        return now_;
    }

  private:
    qint64 msecs_ = 0;
    QDateTime now_;
};

class Planner {
  public:
    Planner(Report& report, unsigned measuringThreads, PageSink* sink)
        : report_(report), page_(report.page), measuringThreads_(measuringThreads), sink_(sink) {
        if (const Band* footer = report.PageFooter(); footer && footer->Enabled())
            footerHeight_ = footer->HeightMm();
        // Fixed for the whole pass: a 297 mm page with a 10 mm margin and a 15 mm footer ends its
        // body at 272. A disabled footer takes no room.
        footerTop_ = page_.heightMm - page_.bottomMm - footerHeight_;
        plan_.title = report.title;
    }

    void PlaceRecord(int64_t record, int64_t detailNumber) {
        Band* detail = report_.Detail();
        if (!detail) return;
        // A detail that is not enabled is passed over by itself; its children are still placed for
        // the record.
        PlaceWithEvent(*detail, record, detailNumber);
        for (Band* child = detail->Child(); child; child = child->Child())
            PlaceWithEvent(*child, record, detailNumber);
    }

    void PlaceEmptyDetail() {
        // No text is measured, so a growing band keeps its designed height; children and
        // after-print events are left out.
        if (Band* detail = report_.Detail(); detail && detail->Enabled())
            Place(*detail, -1, 0, std::nullopt);
    }

    PagePlan Finish() {
        if (!plan_.pages.empty() && report_.options.lastPageFooter) PlaceFooter();
        if (!plan_.pages.empty()) PageDone();
        return std::move(plan_);
    }

  private:
    void PlaceWithEvent(Band& band, int64_t record, int64_t detailNumber) {
        // Read before the event runs, so the event is told what was really done even if it
        // switches the band on or off.
        const bool printed = band.Enabled();
        if (printed) Place(band, record, detailNumber, CurrentText(band, record));
        band.RunAfterPrint(printed);
    }

    // The measure of the band's growing element for the current record; none without one.
    std::optional<TextMeasure> CurrentText(const Band& band, int64_t record) {
        const Element* growing = band.GrowingElement();
        if (!growing) return std::nullopt;
        db::ClientDataSet& store = report_.DataSet();
        std::unique_ptr<MeasureAhead>& ahead = ahead_[growing];
        // Made at the first printed band that needs it, when the store's First has already
        // resolved a pending edit: the texts are copied ahead and must not change afterwards.
        if (!ahead)
            ahead = std::make_unique<MeasureAhead>(
                store, store.FieldByName(growing->field).Index(),
                growing->font.value_or(report_.baseFont), growing->widthMm, store.RecordCount(),
                measuringThreads_, sink_ ? sink_->Drawer() : nullptr);
        return ahead->Take(record);
    }

    void Place(const Band& band, int64_t record, int64_t detailNumber,
               const std::optional<TextMeasure>& text) {
        if (plan_.pages.empty()) NewPage();
        const Element* growing = band.GrowingElement();
        double full = band.HeightMm();
        // A 20 mm band whose 10 mm element holds 35 mm of text becomes 45 mm; a shorter text never
        // shrinks the band.
        if (growing && text) full += std::max(0.0, text->heightMm - growing->heightMm);

        PlacedBand placed;
        placed.band = &band;
        placed.record = record;
        placed.detailNumber = detailNumber;
        // Set anew for each band, so that Put cannot attach the drawing of an earlier one.
        drawing_ = growing && text && text->drawing
                       ? std::make_tuple(record, growing, text->drawing)
                       : PageSink::Drawings::value_type{};
        if (full <= Room() + kEpsilonMm) {
            Put(placed, full);
            return;
        }
        // At the body's top Room() equals BodyHeight(), so a band that gets here yet fits a body
        // stands lower down, and the new page leaves no empty one behind.
        if (!growing || !text) {
            // Taller than any page's body: printed where it stands; else on the next page.
            if (full <= BodyHeight() + kEpsilonMm) NewPage();
            Put(placed, full);
            return;
        }
        // A growing band needs room for its minimum height here; its text may continue.
        if (band.HeightMm() > Room() + kEpsilonMm && !AtBodyTop()) NewPage();
        // Tested again because a new page may now hold the whole text.
        if (full <= Room() + kEpsilonMm) {
            Put(placed, full);
            return;
        }
        PlaceSplit(placed, *growing, *text);
    }

    // A band with growing text that does not fit: its first piece fills the room left, the text
    // continues from the top of the following pages.
    void PlaceSplit(PlacedBand placed, const Element& growing, const TextMeasure& text) {
        // The band's space under the element, kept for the last piece: 5 mm for a 20 mm band with
        // a 10 mm element 5 mm down.
        const double below =
            std::max(0.0, placed.band->HeightMm() - growing.topMm - growing.heightMm);
        double from = 0;
        // The text starts topMm below the band's top. With 30 mm left and the element 5 mm down,
        // 25 mm of text may show; lines of 6 mm are then cut at 24.
        double cut = text.BreakAtOrBefore(Room() - growing.topMm);
        if (cut <= from) {
            // Not even one line fits here.
            if (!AtBodyTop()) NewPage();
            cut = text.BreakAtOrBefore(Room() - growing.topMm);
            // Even at the body's top no whole line fits, so the cut goes through the line where
            // the room ends.
            if (cut <= from) cut = std::min(text.heightMm, Room() - growing.topMm);
        }
        placed.textFromMm = 0;
        placed.textToMm = cut;
        // The piece takes all the room left, also what remains under its last line.
        Put(placed, Room());
        from = cut;
        while (from < text.heightMm - kEpsilonMm) {
            NewPage();
            PlacedBand piece = placed;
            piece.continuation = true;
            piece.textFromMm = from;
            const double rest = text.heightMm - from;
            // Continuations start at the body's top without the element's offset. If 76 mm of text
            // remain and 5 mm belong below it, the last piece is 81 mm high.
            if (rest + below <= Room() + kEpsilonMm) {
                piece.textToMm = -1;
                Put(piece, rest + below);
                return;
            }
            // When the text's rest fits but not with the space below it, a cut at the text's end
            // finishes the loop and that space is dropped.
            double next = text.BreakAtOrBefore(from + Room());
            if (next <= from + kEpsilonMm) next = from + Room();  // one line taller than a page
            piece.textToMm = next;
            Put(piece, Room());
            from = next;
        }
    }

    void Put(PlacedBand placed, double height) {
        placed.topMm = y_;
        placed.heightMm = height;
        placed.placedAt = clock_.Now();
        // Each piece of a split text comes through here, so every page it runs over gets the
        // drawing.
        if (std::get<2>(drawing_) && placed.record == std::get<0>(drawing_))
            drawings_.push_back(drawing_);
        plan_.pages.back().bands.push_back(placed);
        y_ += height;
    }

    void PageDone() {
        if (sink_)
            sink_->PageDone(plan_, static_cast<int>(plan_.pages.size()) - 1, std::move(drawings_));
        // A moved-from vector has no specified content; clearing it starts the next page's list
        // empty.
        drawings_.clear();
    }

    void NewPage() {
        if (!plan_.pages.empty()) {
            PlaceFooter();
            PageDone();
        }
        PlannedPage page;
        page.number = static_cast<int>(plan_.pages.size()) + 1;
        plan_.pages.push_back(std::move(page));
        y_ = page_.topMm;
        const Band* header = report_.PageHeader();
        if (header && header->Enabled() &&
            (plan_.pages.size() > 1 || report_.options.firstPageHeader)) {
            Put(Unbound(*header), header->HeightMm());
        }
        // Without a header this is the top margin, so the first page's body can be taller than the
        // others.
        bodyTop_ = y_;
    }

    void PlaceFooter() {
        const Band* footer = report_.PageFooter();
        if (!footer || !footer->Enabled()) return;
        const double saved = y_;
        y_ = footerTop_;
        Put(Unbound(*footer), footer->HeightMm());
        // Put moved y_ below the footer, which is no part of the body.
        y_ = saved;
    }

    double Room() const { return footerTop_ - y_; }
    double BodyHeight() const { return footerTop_ - bodyTop_; }
    bool AtBodyTop() const { return y_ <= bodyTop_ + kEpsilonMm; }

    Report& report_;
    const PageSettings& page_;
    const unsigned measuringThreads_;
    PageSink* const sink_;
    // The drawing of the growing text of the band being placed, and those of the page's bands.
    PageSink::Drawings::value_type drawing_;
    PageSink::Drawings drawings_;
    std::map<const Element*, std::unique_ptr<MeasureAhead>> ahead_;
    LocalClock clock_;
    PagePlan plan_;
    double footerHeight_ = 0;
    double footerTop_ = 0;
    double bodyTop_ = 0;
    // Where the next band's top goes, measured from the paper's top edge.
    double y_ = 0;
};

}  // namespace

std::optional<PagePlan> LayOut(Report& report, const Progress& progress, unsigned measuringThreads,
                               PageSink* sink) {
    db::ClientDataSet& store = report.DataSet();
    Planner planner(report, measuringThreads, sink);
    store.First();
    const int64_t total = store.RecordCount();
    if (total == 0 || store.Eof()) {
        if (report.options.printIfEmpty) planner.PlaceEmptyDetail();
        return planner.Finish();
    }
    int64_t number = 0;
    while (!store.Eof()) {
        ++number;
        planner.PlaceRecord(store.RecNo(), number);
        store.Next();
        // Stopping skips Finish: the sink has had the pages already closed, but not the one still
        // open.
        if (progress && !progress(number, total)) return std::nullopt;
    }
    return planner.Finish();
}

}  // namespace report
