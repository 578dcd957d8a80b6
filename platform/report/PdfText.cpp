#include "report/PdfText.h"

#include <QAbstractTextDocumentLayout>
#include <QPainterPath>
#include <QRawFont>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <vector>

namespace report {

namespace {

// Below this, in dots (six thousandths of a point), a glyph stands where the reader's pen is, and
// two glyphs on one baseline; the pen is followed, so that what is left out does not add up.
constexpr double kSamePlace = 0.05;
// How much wider an emboldened glyph's outline is: a 24th of the em, as FreeType makes it.
constexpr double kEmboldenedPerEm = 24;

// The part of a fragment of a block that lies on one line, in positions of the block's text.
struct Part {
    int from, to;
    QTextCharFormat format;
};

// The parts of the fragments of `block` that lie in [start, end) of its text, in order.
std::vector<Part> PartsOf(const QTextBlock& block, int start, int end) {
    std::vector<Part> parts;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int from = fragment.position() - block.position(), to = from + fragment.length();
        if (to <= start) continue;
        if (from >= end) break;
        parts.push_back({std::max(start, from), std::min(end, to), fragment.charFormat()});
    }
    return parts;
}

QColor ColorOf(const QTextCharFormat& format) {
    const QBrush foreground = format.foreground();
    return foreground.style() == Qt::NoBrush ? QColor(Qt::black) : foreground.color();
}

// How far above the line's baseline the text layout draws a format's glyphs (its glyph runs do
// not say), in percent of the height of its font: superscript, subscript and a raised or lowered
// baseline.
double RaiseOf(const QTextCharFormat& format) {
    double raise = format.baselineOffset();
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        raise += format.superScriptBaseline();
    else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        raise -= format.subScriptBaseline();
    return raise;
}

// The height of a format's own font at the size its `runs` are drawn (superscript and subscript
// smaller): the layout raises all of them by a share of it, a fallback font's glyphs too. Only
// raised text asks, as making a font takes a lock of the application's.
double HeightOf(const QTextCharFormat& format, const QTextBlock& block,
                const QList<QGlyphRun>& runs) {
    const QTextDocument* document = block.document();
    QRawFont own = QRawFont::fromFont(QFont(format.font().resolve(document->defaultFont()),
                                            document->documentLayout()->paintDevice()));
    own.setPixelSize(runs.first().rawFont().pixelSize());
    return own.ascent() + own.descent();
}

}  // namespace

void PdfText::Line(const QTextBlock& block, int index, QPointF origin) {
    const QTextLayout* layout = block.layout();
    const QTextLine line = layout->lineAt(index);
    const QPointF at = origin + layout->position();
    const std::vector<Part> parts =
        PartsOf(block, line.textStart(), line.textStart() + line.textLength());
    // Backgrounds first, as a glyph may reach over its neighbour's.
    for (const Part& part : parts) {
        const QBrush background = part.format.background();
        if (background.style() == Qt::NoBrush) continue;
        const double left = line.cursorToX(part.from), right = line.cursorToX(part.to);
        Color(background.color());
        content_.Rect(at.x() + std::min(left, right), at.y() + line.y(), std::abs(right - left),
                      line.height());
        content_.Op("re f");
    }
    // The glyphs of neighbouring parts of one colour in one go: their fonts and lines come with
    // the glyph runs, and each call walks the whole line.
    const QString text = block.text();
    for (size_t first = 0; first < parts.size();) {
        const QColor color = ColorOf(parts[first].format);
        const double raise = RaiseOf(parts[first].format);
        size_t last = first + 1;
        while (last < parts.size() && ColorOf(parts[last].format) == color &&
               RaiseOf(parts[last].format) == raise)
            ++last;
        const int from = parts[first].from, to = parts[last - 1].to;
        const QList<QGlyphRun> runs = line.glyphRuns(from, to - from);
        const QPointF up =
            raise == 0 || runs.isEmpty()
                ? QPointF()
                : QPointF(0, HeightOf(parts[first].format, block, runs) * raise / 100);
        Runs(runs, at - up, color, text.mid(from, to - from));
        first = last;
    }
}

void PdfText::Runs(const QList<QGlyphRun>& runs, QPointF offset, const QColor& color,
                   const QString& text) {
    if (runs.isEmpty()) return;
    Color(color);
    for (const QGlyphRun& run : runs) Run(run, offset, text);
}

void PdfText::Run(const QGlyphRun& run, QPointF offset, const QString& text) {
    const QRawFont raw = run.rawFont();
    if (!raw.isValid() || run.glyphIndexes().isEmpty()) return;
    const FontUse::Font& font = fonts_.Of(raw);
    if (font.embedded) {
        const QList<quint32> glyphs = run.glyphIndexes();
        if (!std::all_of(glyphs.begin(), glyphs.end(),
                         [&](quint32 glyph) { return FontUse::LookedFor(font, glyph); }))
            fonts_.NoteText(font, text, glyphs);
        Glyphs(run, font, offset);
    } else {
        Outlines(run, offset);
    }
    Decorations(run, offset);
}

void PdfText::Glyphs(const QGlyphRun& run, const FontUse::Font& font, QPointF offset) {
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    const double size = font.raw.pixelSize();
    if (size <= 0) return;
    content_.Op("BT").Token("/F" + std::to_string(font.face)).Number(size).Op("Tf");
    if (font.emboldened) {
        // Outlines widened by a 24th of the em, as the font library emboldens them: filled and
        // stroked with a line that wide, in a state of their own.
        content_.Op("q");
        content_.Rgb(color_.red(), color_.green(), color_.blue()).Op("RG");
        content_.Number(size / kEmboldenedPerEm).Op("w").Op("2 Tr");
    }
    const auto startAt = [&](QPointF at) {
        // A slanted glyph leans by a fifth of its height, as FreeType slants it.
        content_.Token(font.slanted ? "1 0 0.21 -1" : "1 0 0 -1");
        content_.Number(at.x() + offset.x()).Number(at.y() + offset.y());
        content_.Op("Tm").Raw("[<");
    };
    startAt(positions[0]);
    // Where the reader's pen stands: each glyph moves it by its width as the font's widths give
    // it, a number in the array by that many thousandths of the em as written.
    double pen = positions[0].x(), baseline = positions[0].y();
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const QPointF at = positions[i];
        if (std::abs(at.y() - baseline) > kSamePlace) {
            content_.Op(">] TJ");
            startAt(at);
            pen = at.x();
            baseline = at.y();
        } else if (std::abs(at.x() - pen) > kSamePlace) {
            // As the content writes it: in hundredths.
            const double number = std::round((pen - at.x()) * 1000.0 / size * 100.0) / 100.0;
            if (number != 0) {
                content_.Raw(">");
                content_.Number(number);
                content_.Raw("<");
                pen -= number * size / 1000.0;
            }
        }
        content_.Hex16(static_cast<uint16_t>(glyphs[i]));
        // The font's widths are written in thousandths of their thousandths of the em.
        pen += std::round(fonts_.Width(font, glyphs[i]) * 1000.0) / 1000.0 * size / 1000.0;
    }
    content_.Op(">] TJ").Op("ET");
    if (font.emboldened) content_.Op("Q");
}

// A face that cannot be embedded is drawn as the outlines of its glyphs.
void PdfText::Outlines(const QGlyphRun& run, QPointF offset) {
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    const QRawFont raw = run.rawFont();
    bool any = false;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const QPainterPath path = raw.pathForGlyph(glyphs[i]).translated(positions[i] + offset);
        for (int e = 0; e < path.elementCount(); ++e) {
            const QPainterPath::Element element = path.elementAt(e);
            // A curve comes with two more points; a path cut short ends before it.
            if (element.isCurveTo() && e + 2 >= path.elementCount()) break;
            content_.Number(element.x).Number(element.y);
            if (element.isMoveTo()) {
                content_.Op("m");
            } else if (element.isLineTo()) {
                content_.Op("l");
            } else {
                for (int k = 1; k <= 2; ++k)
                    content_.Number(path.elementAt(e + k).x).Number(path.elementAt(e + k).y);
                content_.Op("c");
                e += 2;
            }
            any = true;
        }
    }
    if (any) content_.Op("f");
}

// Underline, overline and strike-out, where and as thick as the text layout draws them.
void PdfText::Decorations(const QGlyphRun& run, QPointF offset) {
    if (!run.underline() && !run.overline() && !run.strikeOut()) return;
    const QRawFont raw = run.rawFont();
    const QRectF box = run.boundingRect().translated(offset);
    const double baseline = run.positions().constFirst().y() + offset.y();
    const double thickness = std::max(1.0, raw.lineThickness());
    const auto line = [&](double y) {
        content_.Rect(std::floor(box.left()), y - thickness / 2,
                      std::floor(box.right()) - std::floor(box.left()), thickness);
        content_.Op("re f");
    };
    if (run.underline()) line(baseline + std::ceil(raw.underlinePosition()) + 0.5);
    if (run.overline()) line(baseline - raw.ascent());
    if (run.strikeOut()) line(baseline - raw.ascent() / 3);
}

void PdfText::Color(const QColor& color) {
    color_ = color.toRgb();
    content_.Rgb(color_.red(), color_.green(), color_.blue()).Op("rg");
}

}  // namespace report
