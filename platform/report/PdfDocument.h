// One PDF document as every report writes it: A4 (or the report's paper) at a fixed resolution,
// named and credited, its pages painted one after another. Usable on any thread.
#pragma once

#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include "report/PagePainter.h"
#include "report/PagePlan.h"
#include "report/Report.h"
#include "report/TextCache.h"

class QIODevice;

namespace report {

class PdfDocument {
  public:
    // Starts the document on `device`, named `title`; throws std::runtime_error when it cannot.
    PdfDocument(QIODevice& device, const Report& report, const QString& title);
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // Paints page `index` of `plan` as the document's next page, with the values from the store,
    // or from `values` when given.
    void Add(const PagePlan& plan, int index, const PaintValues* values = nullptr);
    // Writes out what is not written yet; the document takes no page after this.
    void Finish();

  private:
    const Report& report_;
    QPdfWriter writer_;
    QPainter painter_;
    TextCache texts_;
    bool empty_ = true;
};

}  // namespace report
