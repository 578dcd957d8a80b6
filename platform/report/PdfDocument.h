// One PDF document as every report writes it: the report's paper at a fixed resolution, named
// and credited. Its pages are painted by PdfPages, on one thread or on several at once, in any
// order; each goes into the file as soon as it is painted.
#pragma once

#include <QSaveFile>
#include <QString>
#include <memory>
#include <mutex>
#include <vector>

#include "pdf/ObjectFile.h"
#include "report/PagePainter.h"
#include "report/PagePlan.h"
#include "report/PdfFonts.h"
#include "report/Report.h"
#include "report/TextCache.h"

namespace report {

class PdfDocument {
  public:
    // Starts a document that is to replace `fileName` once it is finished, named `title`,
    // expecting about `pages` pages; left unfinished, it leaves no file and an existing one as it
    // was. Errors throw std::runtime_error with the file's name.
    PdfDocument(const QString& fileName, const Report& report, const QString& title, int pages);
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // Writes the fonts, the page tree and the cross-reference table, once every page is added,
    // and puts the file in place.
    void Finish();

    // The document's fonts, for texts drawn ahead of their pages.
    PdfFonts& Fonts() { return fonts_; }

  private:
    friend class PdfPages;
    void AddPage(int index, std::string content, const std::vector<int>& images);

    const Report& report_;
    QString title_;
    QSaveFile target_;
    pdf::ObjectFile file_;
    PdfFonts fonts_;
    const int catalog_, tree_, fontDictionary_;
    std::mutex mutex_;
    std::vector<int> pages_;  // object numbers, by page; 0: not added yet
    double widthPt_, heightPt_;
};

// The pages of a PdfDocument that one thread paints.
class PdfPages {
  public:
    // Paints from the store, or from `values` when given.
    explicit PdfPages(PdfDocument& document, const PaintValues* values = nullptr);
    // Hands the glyphs drawn to the document.
    ~PdfPages();
    PdfPages(const PdfPages&) = delete;
    PdfPages& operator=(const PdfPages&) = delete;

    // Paints page `index` of `plan` and writes it as the document's page of its number.
    void Add(const PagePlan& plan, int index) { Add(plan, index, values_); }
    // The same, from `values` this once.
    void Add(const PagePlan& plan, int index, const PaintValues* values);

  private:
    PdfDocument& document_;
    const PaintValues* values_;
    FontUse fonts_;
    TextCache texts_;
};

}  // namespace report
