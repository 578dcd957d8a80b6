/*
 * Lays a text out once at a fixed resolution and scales the result to whichever painter draws it,
 * so line breaks do not depend on the device. LayOut fills the document and takes its height,
 * BreakAtOrBefore picks a split point from the line bottoms, and Draw paints the slice between two
 * such points. Callers speak in millimetres; inside, positions are dots of the measuring device.
 */
#include "report/RichTextLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>

#include "richtext/DocumentReader.h"

namespace report {

namespace {

constexpr double kMmPerInch = 25.4;
// 600 / 25.4 is about 23.62 dots a millimetre, so a width of 190 mm becomes about 4488 dots.
constexpr double kDotsPerMm = RichTextLayout::kDpi / kMmPerInch;

// A paint device whose only use is its resolution: fonts are measured at kDpi.
QPaintDevice& MeasuringDevice() {
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        // QImage takes whole dots per metre: 600 / 0.0254 is 23622.05, rounded to 23622.
        const int dotsPerMeter = static_cast<int>(RichTextLayout::kDpi / 0.0254 + 0.5);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

}  // namespace

RichTextLayout::RichTextLayout(std::string_view bytes, const QFont& baseFont, double widthMm)
    : owned_(std::make_unique<QTextDocument>()), document_(owned_.get()) {
    LayOut(bytes, baseFont, widthMm);
}

RichTextLayout::RichTextLayout(QTextDocument& reuse, std::string_view bytes, const QFont& baseFont,
                               double widthMm)
    : document_(&reuse) {
    LayOut(bytes, baseFont, widthMm);
}

void RichTextLayout::LayOut(std::string_view bytes, const QFont& baseFont, double widthMm) {
    QTextDocument& doc = *document_;
    // A reused document may still have the device and font from the text before; the comparisons
    // here and below then skip setting them again.
    if (doc.documentLayout()->paintDevice() != &MeasuringDevice())
        doc.documentLayout()->setPaintDevice(&MeasuringDevice());
    doc.setDocumentMargin(0);
    if (doc.defaultFont() != baseFont) doc.setDefaultFont(baseFont);
    doc.setUndoRedoEnabled(false);
    doc.setUseDesignMetrics(true);
    // Width, font and device are all in place before the text is read, so the height taken
    // afterwards belongs to the final settings.
    doc.setTextWidth(widthMm * kDotsPerMm);
    richtext::ReadDescription(doc, bytes);
    heightMm_ = doc.size().height() / kDotsPerMm;
}

// The result is kept after the first call. With a reused document that call has to come before the
// document takes its next text.
const std::vector<double>& RichTextLayout::LineBottomsMm() const {
    if (lineBottomsMm_) return *lineBottomsMm_;
    std::vector<double> bottoms;
    const QTextDocument& doc = *document_;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (!layout) continue;
        const double layoutTop = layout->position().y();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // A line's position is relative to its block's layout. With the layout at 100 dots,
            // the line at 40 and 20 high, the bottom is 160 dots, about 6.77 mm.
            bottoms.push_back((layoutTop + line.y() + line.height()) / kDotsPerMm);
        }
    }
    // Blocks come in document order, which need not run down the page, as with table cells side by
    // side; the binary search in BreakAtOrBefore needs ascending values.
    std::sort(bottoms.begin(), bottoms.end());
    lineBottomsMm_ = std::move(bottoms);
    return *lineBottomsMm_;
}

RichTextLayout::~RichTextLayout() = default;

double RichTextLayout::BreakAtOrBefore(double limitMm) const {
    const std::vector<double>& bottoms = LineBottomsMm();
    // The tiny allowance keeps a line whose bottom equals the limit but for rounding. With bottoms
    // 4, 8 and 12, a limit of 9 finds 12 and steps back to 8; a limit of 3 finds the first entry
    // and gives 0.
    auto it = std::upper_bound(bottoms.begin(), bottoms.end(), limitMm + 1e-9);
    return it == bottoms.begin() ? 0.0 : *std::prev(it);
}

void RichTextLayout::Draw(QPainter& painter, double pxPerMm, QPointF topLeftPx, double fromMm,
                          double toMm, double boxWidthMm, const QColor& background) const {
    const double scale = pxPerMm / kDotsPerMm;
    const double from = fromMm * kDotsPerMm;
    // A negative end means the end of the text.
    const double to = (toMm < 0 ? heightMm_ : toMm) * kDotsPerMm;
    if (to <= from) return;
    painter.save();
    painter.translate(topLeftPx);
    painter.scale(scale, scale);
    // Background and clip are set while the origin is still the box's top left corner. The shift
    // by -from follows, so that the slice's first line lands on that corner.
    const QRectF shown(0, 0, boxWidthMm * kDotsPerMm, to - from);
    painter.fillRect(shown, background);
    painter.setClipRect(shown, Qt::IntersectClip);
    painter.translate(0, -from);
    // Lines are drawn when they touch the clip, and the lines just past a break touch it at its
    // edge: the painter's clip hides them, but a PDF would keep their text. A hair's inset keeps
    // them out; no line is that thin.
    constexpr double kInset = 0.25;
    if (to - from > 2 * kInset) {
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, from + kInset, shown.width(), to - from - 2 * kInset);
        // Text without a colour of its own takes the palette's, which would otherwise follow the
        // application's theme.
        context.palette.setColor(QPalette::Text, Qt::black);
        document_->documentLayout()->draw(&painter, context);
    }
    painter.restore();
}

}  // namespace report
