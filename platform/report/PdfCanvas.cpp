/*
 * Turns the canvas calls of the paint pass into PDF operators in one content stream. The
 * constructor first sets a matrix that lets later calls use pixels counted down from the top-left
 * corner. Pictures go to the file at once as objects of their own and the stream names them by
 * object number, while glyphs are noted in the FontUse for the fonts to be written later. Rich
 * text is drawn line by line from its layout, or copied from a TextDrawing that DrawForPdf made
 * beforehand; both ways share the box that BeginText opens and EndText closes.
 */
#include "report/PdfCanvas.h"

#include <QTextLayout>
#include <algorithm>

#include "pdf/ObjectFile.h"
#include "report/PdfText.h"
#include "report/RichTextLayout.h"
#include "report/TextDrawing.h"

namespace report {

namespace {

constexpr double kPointsPerInch = 72.0;
constexpr double kMmPerInch = 25.4;

// The rows of `image` as 8-bit RGB, and its alpha as 8-bit grey when it has any.
std::string RgbRows(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    std::string rows;
    // A QImage pads its rows to a multiple of four bytes, which the PDF must not get: a row 5
    // pixels wide has 15 bytes of colour in a 16-byte scan line, and only the 15 are copied.
    const auto rowBytes = static_cast<size_t>(rgb.width()) * 3;
    rows.reserve(rowBytes * static_cast<size_t>(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y)
        rows.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rowBytes);
    return rows;
}

std::string AlphaRows(const QImage& image) {
    const QImage alpha = image.convertToFormat(QImage::Format_Alpha8);
    std::string rows;
    // The padding is dropped here as well: one byte a pixel.
    const auto rowBytes = static_cast<size_t>(alpha.width());
    for (int y = 0; y < alpha.height(); ++y)
        rows.append(reinterpret_cast<const char*>(alpha.constScanLine(y)), rowBytes);
    return rows;
}

// An image may have an alpha channel and still be fully opaque. Looking at the pixels spares the
// file a mask that would hide nothing.
bool Opaque(const QImage& image) {
    if (!image.hasAlphaChannel()) return true;
    const QImage alpha = image.convertToFormat(QImage::Format_Alpha8);
    for (int y = 0; y < alpha.height(); ++y) {
        const uchar* row = alpha.constScanLine(y);
        if (!std::all_of(row, row + alpha.width(), [](uchar a) { return a == 255; })) return false;
    }
    return true;
}

// Shared by the picture and its mask, which therefore agree in size. The 8 bits a component match
// the rows made above.
std::string ImageDictionary(const QImage& image, const char* colorSpace) {
    return "/Type /XObject /Subtype /Image /Width " + std::to_string(image.width()) + " /Height " +
           std::to_string(image.height()) + " /ColorSpace " + colorSpace + " /BitsPerComponent 8";
}

}  // namespace

PdfCanvas::PdfCanvas(pdf::ObjectFile& file, FontUse& fonts, double heightPt, double dpi)
    : file_(file), fonts_(fonts) {
    // Pixels from the top-left corner, as the painter counts them.
    const double scale = kPointsPerInch / dpi;
    // PDF counts points upwards from the bottom edge, so y is negated and moved up by the page
    // height. At 600 dpi the scale is 0.12: on a page 842 points high, pixel row 100 lands at 842
    // - 12 = 830.
    content_.Number(scale).Token("0 0").Number(-scale).Token("0").Number(heightPt).Op("cm");
}

QPaintDevice* PdfCanvas::Device() {
    return &RichTextLayout::MeasuringDevice();
}

void PdfCanvas::FillRect(const QRectF& rect, const QColor& color) {
    // A transparent colour must be skipped, since only its red, green and blue are written:
    // Qt::transparent would come out as solid black.
    if (color.alpha() == 0 || rect.isEmpty()) return;
    const QColor rgb = color.toRgb();
    content_.Rgb(rgb.red(), rgb.green(), rgb.blue()).Op("rg");
    content_.Rect(rect.x(), rect.y(), rect.width(), rect.height()).Op("re f");
}

void PdfCanvas::DrawText(QPointF at, const QFont& font, const QString& text) {
    QTextLayout layout(text, font, Device());
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid()) return;
    // The glyph runs are placed from the top of the line, while `at` is on the baseline, so the
    // ascent is taken off again.
    PdfText(content_, fonts_)
        .Runs(line.glyphRuns(), QPointF(at.x(), at.y() - line.ascent()), Qt::black, text);
}

void PdfCanvas::DrawImage(const QRectF& clip, const QRectF& target, const QImage& image) {
    if (image.isNull() || clip.isEmpty()) return;
    const int number = WriteImage(image);
    content_.Op("q").Rect(clip.x(), clip.y(), clip.width(), clip.height()).Op("re W n");
    // The image's unit square, its first row at the top.
    content_.Number(target.width()).Token("0 0").Number(-target.height());
    content_.Number(target.x()).Number(target.y() + target.height()).Op("cm");
    content_.Token("/Im" + std::to_string(number)).Op("Do").Op("Q");
}

int PdfCanvas::WriteImage(const QImage& image) {
    std::string dictionary = ImageDictionary(image, "/DeviceRGB");
    // The mask is written first because the picture's dictionary has to name its object number.
    if (!Opaque(image)) {
        const int mask = file_.Reserve();
        file_.WriteCompressed(mask, ImageDictionary(image, "/DeviceGray"), AlphaRows(image));
        dictionary += " /SMask " + std::to_string(mask) + " 0 R";
    }
    const int number = file_.Reserve();
    file_.WriteCompressed(number, dictionary, RgbRows(image));
    // The page's resources must list this number under the same /Im name that the content uses.
    images_.push_back(number);
    return number;
}

// Sets up coordinates in the layout's own dots, so lines can be written as they were laid out
// whatever the page's scale. On false nothing has been written, and EndText must not be called, or
// its Q would have no matching q.
bool PdfCanvas::BeginText(double heightMm, double pxPerMm, const TextPart& part) {
    constexpr double kDotsPerMm = RichTextLayout::kDpi / kMmPerInch;
    const double scale = pxPerMm / kDotsPerMm;
    const double from = part.fromMm * kDotsPerMm;
    const double to = (part.toMm < 0 ? heightMm : part.toMm) * kDotsPerMm;
    if (to <= from) return false;
    content_.Op("q").Number(scale).Token("0 0").Number(scale);
    content_.Number(part.topLeftPx.x()).Number(part.topLeftPx.y()).Op("cm");
    const QRectF shown(0, 0, part.boxWidthMm * kDotsPerMm, to - from);
    FillRect(shown, part.background);
    content_.Rect(shown.x(), shown.y(), shown.width(), shown.height()).Op("re W n");
    // Moves the text up by the part already shown: for a part from 40 mm, the line at 40 mm lands
    // on the box's top edge, and the clip hides what lies above.
    content_.Token("1 0 0 1 0").Number(-from).Op("cm");
    return true;
}

void PdfCanvas::DrawRichText(const RichTextLayout& text, double pxPerMm, const TextPart& part) {
    if (!BeginText(text.HeightMm(), pxPerMm, part)) return;
    PdfText lines(content_, fonts_);
    text.ForEachLineIn(part.fromMm, part.toMm,
                       [&](const QTextBlock& block, int index) { lines.Line(block, index, {}); });
    EndText();
}

void PdfCanvas::DrawDrawn(const TextDrawing& text, double pxPerMm, const TextPart& part) {
    if (!BeginText(text.heightMm, pxPerMm, part)) return;
    constexpr double kDotsPerMm = RichTextLayout::kDpi / kMmPerInch;
    const double to = part.toMm < 0 ? text.heightMm : part.toMm;
    // The lines' edges are in layout dots, so the part's millimetres are converted before the
    // search. The range excludes `last`.
    const auto [first, last] = LinesShown(text.lines, part.fromMm * kDotsPerMm, to * kDotsPerMm);
    for (size_t i = first; i < last; ++i) {
        const TextDrawing::Line& line = text.lines[i];
        // The bytes are copied unchanged, which works because BeginText has set the coordinates
        // they were drawn in. Their glyphs were noted by DrawForPdf and are not noted again here.
        content_.Append(std::string_view(text.content).substr(line.begin, line.end - line.begin));
    }
    EndText();
}

std::shared_ptr<const TextDrawing> DrawForPdf(const RichTextLayout& text, FontUse& fonts) {
    auto drawing = std::make_shared<TextDrawing>();
    drawing->heightMm = text.HeightMm();
    pdf::Content content;
    PdfText lines(content, fonts);
    text.ForEachLine([&](const QTextBlock& block, int index, double top, double bottom) {
        // Each line keeps its byte range in the common content: lines of 100 and 80 bytes get 0 to
        // 100 and 100 to 180. DrawDrawn can thus copy just the lines a page shows.
        const size_t begin = content.Bytes().size();
        lines.Line(block, index, {});
        drawing->lines.push_back({top, bottom, begin, content.Bytes().size()});
    });
    drawing->content = content.Take();
    return drawing;
}

}  // namespace report
