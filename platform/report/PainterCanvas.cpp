/*
 * Carries out the canvas calls of the paint pass on a QPainter, whose font and pen it leaves
 * changed after drawing text.
 */
#include <QPainter>
#include <stdexcept>

#include "report/PageCanvas.h"
#include "report/RichTextLayout.h"

namespace report {

QPaintDevice* PainterCanvas::Device() {
    return painter_.device();
}

void PainterCanvas::FillRect(const QRectF& rect, const QColor& color) {
    painter_.fillRect(rect, color);
}

void PainterCanvas::DrawText(QPointF at, const QFont& font, const QString& text) {
    painter_.setFont(font);
    painter_.setPen(Qt::black);
    painter_.drawText(at, text);
}

void PainterCanvas::DrawImage(const QRectF& clip, const QRectF& target, const QImage& image) {
    painter_.save();
    // The clip is intersected with the one already set, and save and restore keep it and the hint
    // from reaching later drawing.
    painter_.setClipRect(clip, Qt::IntersectClip);
    // A PDF would otherwise hold the bitmap as JPEG, which blurs its sharp edges.
    painter_.setRenderHint(QPainter::LosslessImageRendering);
    painter_.drawImage(target, image);
    painter_.restore();
}

void PainterCanvas::DrawRichText(const RichTextLayout& text, double pxPerMm, const TextPart& part) {
    text.Draw(painter_, pxPerMm, part.topLeftPx, part.fromMm, part.toMm, part.boxWidthMm,
              part.background);
}

// Such a drawing holds PDF operators, which a QPainter cannot run. PaintValues used with this
// canvas must therefore give no drawing.
void PainterCanvas::DrawDrawn(const TextDrawing&, double, const TextPart&) {
    throw std::logic_error("A text drawn for a PDF cannot be painted");
}

}  // namespace report
