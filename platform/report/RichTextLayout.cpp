#include "report/RichTextLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>

#include "report/TextDrawing.h"
#include "richtext/DocumentReader.h"

namespace report {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kDotsPerMm = RichTextLayout::kDpi / kMmPerInch;
// The descriptions' paragraph lengths are given in pixels at this resolution.
constexpr double kFormatDpi = 96.0;

// The text layout scales a paragraph's spacing and tab stops to the device, but takes its side
// margins and first-line indent as device dots: those are scaled as the text is read.
constexpr double kIndentScale = RichTextLayout::kDpi / kFormatDpi;

}  // namespace

// A paint device whose only use is its resolution: fonts are measured at kDpi.
QPaintDevice& RichTextLayout::MeasuringDevice() {
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = static_cast<int>(RichTextLayout::kDpi / 0.0254 + 0.5);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

RichTextLayout::RichTextLayout(std::string_view bytes, const QFont& baseFont, double widthMm)
    : owned_(std::make_unique<QTextDocument>()), document_(owned_.get()) {
    LayOut(bytes, baseFont, widthMm);
}

RichTextLayout::RichTextLayout(QTextDocument& reuse, std::string_view bytes, const QFont& baseFont,
                               double widthMm)
    : document_(&reuse) {
    LayOut(bytes, baseFont, widthMm);
}

RichTextLayout::~RichTextLayout() = default;

void RichTextLayout::LayOut(std::string_view bytes, const QFont& baseFont, double widthMm) {
    QTextDocument& doc = *document_;
    // Set up before the document has a layout: each change would lay the document out again.
    if (doc.documentMargin() != 0) doc.setDocumentMargin(0);
    // The default font at the device's resolution already: each run's font resolves to it and
    // keeps the font engine it found, where a font of another resolution would be copied and
    // looked up in the font database again for every piece of text laid out.
    const QFont deviceFont(baseFont, &MeasuringDevice());
    if (owned_ || doc.defaultFont() != deviceFont) doc.setDefaultFont(deviceFont);
    doc.setUndoRedoEnabled(false);
    // Each of these lays out what a reused document holds again, even when nothing changes.
    if (!doc.useDesignMetrics()) doc.setUseDesignMetrics(true);
    if (const double width = widthMm * kDotsPerMm; doc.textWidth() != width)
        doc.setTextWidth(width);
    if (doc.documentLayout()->paintDevice() != &MeasuringDevice())
        doc.documentLayout()->setPaintDevice(&MeasuringDevice());
    // Laid out once, as it is read.
    richtext::ReadDescription(doc, bytes, {baseFont, kIndentScale, true});
    heightMm_ = doc.size().height() / kDotsPerMm;

    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (!layout) continue;
        const double layoutTop = layout->position().y();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const double top = layoutTop + line.y(), bottom = top + line.height();
            lines_.push_back({top, bottom, block, i});
            lineBottomsMm_.push_back(bottom / kDotsPerMm);
        }
    }
    std::sort(lineBottomsMm_.begin(), lineBottomsMm_.end());
}

double RichTextLayout::BreakAtOrBefore(double limitMm) const {
    auto it = std::upper_bound(lineBottomsMm_.begin(), lineBottomsMm_.end(), limitMm + 1e-9);
    return it == lineBottomsMm_.begin() ? 0.0 : *std::prev(it);
}

void RichTextLayout::Draw(QPainter& painter, double pxPerMm, QPointF topLeftPx, double fromMm,
                          double toMm, double boxWidthMm, const QColor& background) const {
    const double scale = pxPerMm / kDotsPerMm;
    const double from = fromMm * kDotsPerMm;
    const double to = (toMm < 0 ? heightMm_ : toMm) * kDotsPerMm;
    if (to <= from) return;
    painter.save();
    painter.translate(topLeftPx);
    painter.scale(scale, scale);
    const QRectF shown(0, 0, boxWidthMm * kDotsPerMm, to - from);
    painter.fillRect(shown, background);
    painter.setClipRect(shown, Qt::IntersectClip);
    painter.translate(0, -from);
    painter.setPen(Qt::black);
    ForEachLineIn(fromMm, toMm, [&](const QTextBlock& block, int index) {
        const QTextLayout* layout = block.layout();
        layout->lineAt(index).draw(&painter, layout->position());
    });
    painter.restore();
}

void RichTextLayout::ForEachLineIn(
    double fromMm, double toMm,
    const std::function<void(const QTextBlock& block, int index)>& draw) const {
    const double to = (toMm < 0 ? heightMm_ : toMm) * kDotsPerMm;
    const auto [first, last] = LinesShown(lines_, fromMm * kDotsPerMm, to);
    for (size_t i = first; i < last; ++i) draw(lines_[i].block, lines_[i].index);
}

void RichTextLayout::ForEachLine(
    const std::function<void(const QTextBlock& block, int index, double topDots,
                             double bottomDots)>& draw) const {
    for (const Line& line : lines_) draw(line.block, line.index, line.topDots, line.bottomDots);
}

}  // namespace report
