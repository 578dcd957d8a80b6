// The laid-out text of a rich-text element, measured at one fixed resolution, so that the layout
// pass and every paint device (screen, printer, PDF) break lines at the same places.
#pragma once

#include <QFont>
#include <QTextBlock>
#include <QTextDocument>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class QPainter;
class QTextLayout;

namespace report {

class RichTextLayout {
  public:
    // Dots per inch of the measuring device.
    static constexpr double kDpi = 600.0;

    // Lays out the stored description `bytes` (RTF, else Windows-1250 plain text) in `widthMm`
    // with `baseFont` for text without a font of its own. Indents, spacing and tab stops keep
    // their true lengths.
    RichTextLayout(std::string_view bytes, const QFont& baseFont, double widthMm);
    // The same in `reuse`, which the caller keeps between texts to save building a document for
    // each and gives to no one else; this object is valid only until `reuse` is given to the
    // next one.
    RichTextLayout(QTextDocument& reuse, std::string_view bytes, const QFont& baseFont,
                   double widthMm);
    ~RichTextLayout();

    double HeightMm() const { return heightMm_; }
    // The bottoms of the text's lines, ascending: where the text may be split between pages.
    const std::vector<double>& LineBottomsMm() const { return lineBottomsMm_; }
    // The last line bottom at or above `limitMm`, or 0 when even the first line does not fit.
    double BreakAtOrBefore(double limitMm) const;

    // Draws the part [fromMm, toMm) of the text with its top at `topLeftPx` (device pixels of
    // `painter`, `pxPerMm` pixels a millimetre), over `background`: the lines whose tops lie in
    // that part, so that a text split across pages has each line on one page only (a clipped
    // line would still stand in a PDF's text), and a line taller than a page, cut, on each page it
    // reaches. The work is in the lines drawn, not in the text.
    void Draw(QPainter& painter, double pxPerMm, QPointF topLeftPx, double fromMm, double toMm,
              double boxWidthMm, const QColor& background) const;
    // The lines Draw would draw for the part [fromMm, toMm), in their order: line `index` of the
    // layout of `block`, in dots of the measuring device from the text's top.
    void ForEachLineIn(double fromMm, double toMm,
                       const std::function<void(const QTextBlock& block, int index)>& line) const;

    // Every line in the order of the text: line `index` of the layout of `block`, its top and
    // bottom in dots from the text's top.
    void ForEachLine(const std::function<void(const QTextBlock& block, int index, double topDots,
                                              double bottomDots)>& line) const;

    // The device the texts are measured on, at kDpi.
    static QPaintDevice& MeasuringDevice();

  private:
    struct Line {
        double topDots;
        double bottomDots;
        QTextBlock block;
        int index;
    };

    void LayOut(std::string_view bytes, const QFont& baseFont, double widthMm);

    std::unique_ptr<QTextDocument> owned_;
    QTextDocument* document_;
    double heightMm_ = 0;
    std::vector<Line> lines_;  // in the order of the text, so tops ascend
    std::vector<double> lineBottomsMm_;
};

}  // namespace report
