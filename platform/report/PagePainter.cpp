/*
 * Draws one planned page onto a canvas, working in millimetres and scaling to device pixels.
 * PaintPage sets up a PagePaint, which whitens the paper and walks the page's bands in plan order;
 * the elements of a band then go by kind to the text, picture or rich-text painting. Stored values
 * come from the report's data set by record position or, when PaintValues are given, from their
 * function, so that a thread kept off the store can paint too. The overload for a QPainter wraps
 * it in a PainterCanvas and takes the same path.
 */
#include "report/PagePainter.h"

#include <QByteArray>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPaintDevice>
#include <QPainter>
#include <QScreen>

#include "db/ClientDataSet.h"
#include "db/PictureValue.h"
#include "pictures/BitmapCodec.h"
#include "report/PageCanvas.h"
#include "report/RichTextLayout.h"
#include "report/TextDrawing.h"
#include "richtext/QtString.h"

namespace report {

namespace {

constexpr double kMmPerInch = 25.4;

// The short date, a blank and the long time, as the user's locale writes them; the long time
// without a time-zone name, as the system's long time format has none.
QString DateAndTime(const QDateTime& at) {
    // Removing the zone letter can leave a blank at the end of the format, hence the trim before
    // it is used.
    const QLocale locale;
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QLatin1Char('t'));
    return locale.toString(at.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(at.time(), timeFormat.trimmed());
}

// The painting of a single page. It keeps references and copies nothing, so whatever is passed in
// must outlive Run.
class PagePaint {
  public:
    PagePaint(const Report& report, const PagePlan& plan, const PlannedPage& page,
              PageCanvas& canvas, double pxPerMm, TextCache& texts, const PaintValues* values)
        : report_(report),
          plan_(plan),
          page_(page),
          canvas_(canvas),
          pxPerMm_(pxPerMm),
          texts_(texts),
          values_(values) {}

    void Run() {
        // The paper comes first and the bands follow in plan order, so where two overlap the later
        // one covers the earlier.
        canvas_.FillRect(Px(QRectF(0, 0, report_.page.widthMm, report_.page.heightMm)), Qt::white);
        for (const PlacedBand& placed : page_.bands) PaintBand(placed);
    }

  private:
    QRectF Px(const QRectF& mm) const {
        return {mm.x() * pxPerMm_, mm.y() * pxPerMm_, mm.width() * pxPerMm_,
                mm.height() * pxPerMm_};
    }

    // `font` at its point size on this device at this scale.
    QFont DeviceFont(const QFont& font) const {
        // The device turns points into pixels at its own resolution, so the ratio of the wanted
        // resolution to the device's goes into the point size. At 600 dpi (about 23.62 px/mm) on a
        // 96 dpi device, 10 pt becomes 62.5 pt, which is 83.3 px there, just what 10 pt takes at
        // 600 dpi.
        QFont scaled(font, canvas_.Device());
        const double deviceDpi = canvas_.Device()->logicalDpiY();
        scaled.setPointSizeF(font.pointSizeF() * pxPerMm_ * kMmPerInch / deviceDpi);
        return scaled;
    }

    void PaintBand(const PlacedBand& placed) {
        const double left = report_.page.leftMm;
        const double width = report_.page.BandWidth();
        const QRectF bandMm(left, placed.topMm, width, placed.heightMm);
        // Bands do not clip: a text sized to its content may reach past the band's right edge.
        canvas_.FillRect(Px(bandMm), Qt::white);
        for (const auto& element : placed.band->Elements()) {
            // The elements that do not grow belong to the first piece of a split band and are not
            // repeated on later pages.
            if (placed.continuation && !element->Grows()) continue;
            PaintElement(placed, *element, bandMm);
        }
    }

    void PaintElement(const PlacedBand& placed, const Element& element, const QRectF& bandMm) {
        switch (element.kind) {
            case ElementKind::DataPicture:
                PaintPicture(placed, element, bandMm);
                return;
            case ElementKind::DataRichText:
                PaintRichText(placed, element, bandMm);
                return;
            default:
                // A kind that TextOf does not know yields an empty string, for which PaintText
                // draws nothing, not even a background.
                PaintText(element, TextOf(placed, element), bandMm);
                return;
        }
    }

    // Valid while the page is painted: painting never changes the store.
    std::string_view Value(const PlacedBand& placed, const Element& element) const {
        // This test must come before values_ is asked: PageValues reads nothing ahead for bands
        // without a record and throws when asked for one.
        if (placed.record < 0) return {};
        if (values_) return values_->value(placed.record, element);
        db::ClientDataSet& store = report_.DataSet();
        const int field = store.FieldByName(element.field).Index();
        return store.ValueViewAt(placed.record, field);
    }

    QString TextOf(const PlacedBand& placed, const Element& element) const {
        switch (element.kind) {
            case ElementKind::DataText:
                return richtext::StoredToQString(Value(placed, element));
            case ElementKind::DateTime:
                return DateAndTime(placed.placedAt);
            case ElementKind::PageNumber:
                // The element's own text is a prefix: "Page " on page 3 gives "Page 3".
                return element.text + QString::number(page_.number);
            case ElementKind::DetailNumber:
                return placed.detailNumber > 0 ? QString::number(placed.detailNumber) : QString();
            case ElementKind::ReportTitle:
                return plan_.title;
            default:
                return {};
        }
    }

    // The box is as wide as the text itself, not as the element's design width, so long text is
    // neither cut nor wrapped. Its height is the design height, or the font's line height if that
    // is greater.
    void PaintText(const Element& element, const QString& text, const QRectF& bandMm) {
        if (text.isEmpty()) return;
        const QFont font = DeviceFont(element.font.value_or(report_.baseFont));
        const QFontMetricsF metrics(font, canvas_.Device());
        const double widthMm = metrics.horizontalAdvance(text) / pxPerMm_;
        const double heightMm = std::max(element.heightMm, metrics.height() / pxPerMm_);
        // Centring ignores the element's left position: a 50 mm text on a band that starts at 20
        // mm and is 170 mm wide starts at 20 + (170 - 50) / 2 = 80 mm.
        const double leftMm = element.alignment == Alignment::CenterOnBand
                                  ? bandMm.left() + (bandMm.width() - widthMm) / 2
                                  : bandMm.left() + element.leftMm;
        const QRectF box = Px(QRectF(leftMm, bandMm.top() + element.topMm, widthMm, heightMm));
        canvas_.FillRect(box, element.background);
        // DrawText expects the baseline, so the ascent is added to the top of the box.
        canvas_.DrawText(QPointF(box.left(), box.top() + metrics.ascent()), font, text);
    }

    void PaintPicture(const PlacedBand& placed, const Element& element, const QRectF& bandMm) {
        // This string must live until the picture is decoded and drawn, as QByteArray::fromRawData
        // below borrows its bytes without copying them.
        const std::string bitmap = db::ReadPictureValue(Value(placed, element));
        if (bitmap.empty()) return;
        // A picture whose header claims more than its bytes can hold is left out, as on screen.
        const QImage image = pictures::decodeBitmap(
            QByteArray::fromRawData(bitmap.data(), static_cast<qsizetype>(bitmap.size())));
        if (image.isNull()) return;
        const QRectF boxMm(bandMm.left() + element.leftMm, bandMm.top() + element.topMm,
                           element.widthMm, element.heightMm);
        // The natural size follows from the resolution: 192 pixels at 96 dpi are 50.8 mm. When
        // values are given, their resolution is used and the screen is not asked.
        const double mmPerPixel = kMmPerInch / (values_ ? values_->pictureDpi : PictureDpi());
        const QSizeF naturalMm(image.width() * mmPerPixel, image.height() * mmPerPixel);
        // The picture is centred on its box and never scaled to fit. One of 50.8 mm in a 30 mm box
        // starts 10.4 mm left of it, and the box, passed as the clip, cuts off what sticks out.
        const QRectF imageMm(boxMm.center().x() - naturalMm.width() / 2,
                             boxMm.center().y() - naturalMm.height() / 2, naturalMm.width(),
                             naturalMm.height());
        canvas_.DrawImage(Px(boxMm), Px(imageMm), image);
    }

    void PaintRichText(const PlacedBand& placed, const Element& element, const QRectF& bandMm) {
        // The function itself may be empty, and calling an empty std::function throws, so it is
        // tested first. Without a finished drawing the text is laid out through the cache.
        const TextDrawing* drawn =
            values_ && values_->drawing ? values_->drawing(placed.record, element) : nullptr;
        const RichTextLayout* text =
            drawn ? nullptr
                  : &texts_.Get(placed.record, element, element.font.value_or(report_.baseFont),
                                [&] { return Value(placed, element); });
        const double heightMm = drawn ? drawn->heightMm : text->HeightMm();
        const double topMm = placed.continuation ? bandMm.top() : bandMm.top() + element.topMm;
        const QPointF topLeft((bandMm.left() + element.leftMm) * pxPerMm_, topMm * pxPerMm_);
        // The box keeps at least its design height; the text continues below it as it grows.
        const double to = placed.textToMm < 0 ? heightMm : placed.textToMm;
        // An unsplit text of 8 mm in an element designed 12 mm high gets a 12 mm box. A piece of a
        // split text showing 40 to 100 mm gets exactly 60 mm, so that its background does not
        // reach past its share of the page.
        const double shownMm =
            std::max(to - placed.textFromMm, placed.IsSplit() ? 0.0 : element.heightMm);
        canvas_.FillRect(QRectF(topLeft, QSizeF(element.widthMm * pxPerMm_, shownMm * pxPerMm_)),
                         element.background);
        const TextPart part{topLeft, placed.textFromMm, to, element.widthMm, element.background};
        if (drawn)
            canvas_.DrawDrawn(*drawn, pxPerMm_, part);
        else
            canvas_.DrawRichText(*text, pxPerMm_, part);
    }

    const Report& report_;
    const PagePlan& plan_;
    const PlannedPage& page_;
    PageCanvas& canvas_;
    double pxPerMm_;
    TextCache& texts_;
    // Null when the values are read straight from the report's store.
    const PaintValues* values_;
};

}  // namespace

void PaintPage(const Report& report, const PagePlan& plan, int index, PageCanvas& canvas,
               double pxPerMm, TextCache* texts, const PaintValues* values) {
    // Used only when the caller gives no cache; its layouts are gone once this page is painted.
    // `index` counts from 0, unlike the page's printed number, and one outside the plan makes at()
    // throw.
    TextCache own;
    PagePaint(report, plan, plan.pages.at(static_cast<size_t>(index)), canvas, pxPerMm,
              texts ? *texts : own, values)
        .Run();
}

void PaintPage(const Report& report, const PagePlan& plan, int index, QPainter& painter,
               double pxPerMm, TextCache* texts, const PaintValues* values) {
    // PainterCanvas leaves the font and pen of the last text set on the painter, so the state is
    // saved around the whole page.
    painter.save();
    PainterCanvas canvas(painter);
    PaintPage(report, plan, index, canvas, pxPerMm, texts, values);
    painter.restore();
}

// Falls back to 96 dpi when the application has no screen or the screen reports no positive
// resolution, so callers can divide by the result.
double PictureDpi() {
    constexpr double kDefaultDpi = 96.0;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const double dpi = screen->logicalDotsPerInch();
        if (dpi > 0) return dpi;
    }
    return kDefaultDpi;
}

}  // namespace report
