// Laid-out text into a PDF page's content: the glyphs that Qt's text layout placed, each at its
// place, in the fonts of the document, with the colours, backgrounds and lines of its formats.
#pragma once

#include <QColor>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QTextBlock>

#include "pdf/Content.h"
#include "report/PdfFonts.h"

namespace report {

class PdfText {
  public:
    PdfText(pdf::Content& content, FontUse& fonts) : content_(content), fonts_(fonts) {}

    // Line `index` of the layout of `block`, the layout's origin at `origin`.
    void Line(const QTextBlock& block, int index, QPointF origin);
    // `runs` moved by `offset`, in `color`; `text` holds the characters they show.
    void Runs(const QList<QGlyphRun>& runs, QPointF offset, const QColor& color,
              const QString& text);

  private:
    void Run(const QGlyphRun& run, QPointF offset, const QString& text);
    void Glyphs(const QGlyphRun& run, const FontUse::Font& font, QPointF offset);
    void Outlines(const QGlyphRun& run, QPointF offset);
    void Decorations(const QGlyphRun& run, QPointF offset);
    void Color(const QColor& color);

    pdf::Content& content_;
    FontUse& fonts_;
    QColor color_ = Qt::black;  // the fill colour set last
};

}  // namespace report
