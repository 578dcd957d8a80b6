// What the paint pass draws a page on: a painter (screen, printer) or a PDF of our own. Lengths
// are in the canvas's device pixels, the origin at the paper's top-left corner.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPaintDevice;
class QPainter;

namespace report {

class RichTextLayout;
struct TextDrawing;

// The part [fromMm, toMm) of a laid-out text drawn with its top at `topLeftPx`, over
// `background`, in a box `boxWidthMm` wide.
struct TextPart {
    QPointF topLeftPx;
    double fromMm = 0;
    double toMm = -1;  // < 0: to the end
    double boxWidthMm = 0;
    QColor background;
};

class PageCanvas {
  public:
    virtual ~PageCanvas() = default;

    // The device whose resolution fonts are measured at.
    virtual QPaintDevice* Device() = 0;
    virtual void FillRect(const QRectF& rect, const QColor& color) = 0;
    // One line of `text` in `font` (a font of Device()) with its baseline starting at `at`.
    virtual void DrawText(QPointF at, const QFont& font, const QString& text) = 0;
    // `image` scaled to `target`, cut at `clip`, pixel for pixel where the device allows.
    virtual void DrawImage(const QRectF& clip, const QRectF& target, const QImage& image) = 0;
    virtual void DrawRichText(const RichTextLayout& text, double pxPerMm, const TextPart& part) = 0;
    // A text drawn for this kind of canvas beforehand; throws std::logic_error on any other.
    virtual void DrawDrawn(const TextDrawing& text, double pxPerMm, const TextPart& part) = 0;
};

// A canvas on a painter that is already active.
class PainterCanvas final : public PageCanvas {
  public:
    explicit PainterCanvas(QPainter& painter) : painter_(painter) {}

    QPaintDevice* Device() override;
    void FillRect(const QRectF& rect, const QColor& color) override;
    void DrawText(QPointF at, const QFont& font, const QString& text) override;
    void DrawImage(const QRectF& clip, const QRectF& target, const QImage& image) override;
    void DrawRichText(const RichTextLayout& text, double pxPerMm, const TextPart& part) override;
    void DrawDrawn(const TextDrawing& text, double pxPerMm, const TextPart& part) override;

  private:
    QPainter& painter_;
};

}  // namespace report
