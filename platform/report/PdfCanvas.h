// A page of a PDF of ours as the paint pass draws it: its content stream and the pictures it
// shows, which are written to the file as they are drawn.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pdf/Content.h"
#include "report/PageCanvas.h"
#include "report/PdfFonts.h"

namespace pdf {
class ObjectFile;
}

namespace report {

// The lines of `text` drawn for a PDF, the glyphs noted in `fonts`.
std::shared_ptr<const TextDrawing> DrawForPdf(const RichTextLayout& text, FontUse& fonts);

class PdfCanvas final : public PageCanvas {
  public:
    // A page `heightPt` points high, drawn in pixels of `dpi` to an inch, whose pictures go into
    // `file` and whose glyphs are noted in `fonts`.
    PdfCanvas(pdf::ObjectFile& file, FontUse& fonts, double heightPt, double dpi);

    QPaintDevice* Device() override;
    void FillRect(const QRectF& rect, const QColor& color) override;
    void DrawText(QPointF at, const QFont& font, const QString& text) override;
    void DrawImage(const QRectF& clip, const QRectF& target, const QImage& image) override;
    void DrawRichText(const RichTextLayout& text, double pxPerMm, const TextPart& part) override;
    void DrawDrawn(const TextDrawing& text, double pxPerMm, const TextPart& part) override;

    // The content stream drawn so far.
    std::string TakeContent() { return content_.Take(); }
    // The object numbers of the pictures drawn.
    const std::vector<int>& Images() const { return images_; }

  private:
    int WriteImage(const QImage& image);
    // Opens the box of a text's part (its background, a clip, the text's top at the part's
    // start); false when the part is empty. EndText closes it.
    bool BeginText(double heightMm, double pxPerMm, const TextPart& part);
    void EndText() { content_.Op("Q"); }

    pdf::ObjectFile& file_;
    FontUse& fonts_;
    pdf::Content content_;
    std::vector<int> images_;
};

}  // namespace report
