// The laid-out text of a rich-text element, measured at one fixed resolution, so that the layout
// pass and every paint device (screen, printer, PDF) break lines at the same places.
#pragma once

#include <QFont>
#include <QTextDocument>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class QPainter;

namespace report {

class RichTextLayout {
  public:
    // Dots per inch of the measuring device.
    static constexpr double kDpi = 600.0;

    // Lays out the stored description `bytes` (RTF, else Windows-1250 plain text) in `widthMm`
    // with `baseFont` for text without a font of its own.
    RichTextLayout(std::string_view bytes, const QFont& baseFont, double widthMm);
    // The same in `reuse`, which the caller keeps between texts to save building a document for
    // each; this object is valid only until `reuse` is given to the next one.
    RichTextLayout(QTextDocument& reuse, std::string_view bytes, const QFont& baseFont,
                   double widthMm);
    ~RichTextLayout();

    double HeightMm() const { return heightMm_; }
    // The bottoms of the text's lines, ascending: where the text may be split between pages.
    const std::vector<double>& LineBottomsMm() const;
    // The last line bottom at or above `limitMm`, or 0 when even the first line does not fit.
    double BreakAtOrBefore(double limitMm) const;

    // Draws the part [fromMm, toMm) of the text with its top at `topLeftPx` (device pixels of
    // `painter`, `pxPerMm` pixels a millimetre), over `background`.
    void Draw(QPainter& painter, double pxPerMm, QPointF topLeftPx, double fromMm, double toMm,
              double boxWidthMm, const QColor& background) const;

  private:
    void LayOut(std::string_view bytes, const QFont& baseFont, double widthMm);

    std::unique_ptr<QTextDocument> owned_;
    QTextDocument* document_;
    double heightMm_ = 0;
    // Found on first use: most texts are never split.
    mutable std::optional<std::vector<double>> lineBottomsMm_;
};

}  // namespace report
