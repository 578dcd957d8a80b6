#include "report/PdfDocument.h"

#include <QPageLayout>
#include <QPageSize>
#include <stdexcept>

namespace report {

namespace {
constexpr int kPdfDpi = 600;
constexpr double kMmPerInch = 25.4;
}  // namespace

PdfDocument::PdfDocument(QIODevice& device, const Report& report, const QString& title)
    : report_(report), writer_(&device) {
    writer_.setResolution(kPdfDpi);
    writer_.setTitle(title);
    writer_.setCreator(QStringLiteral("Zemboria"));
    const QPageSize size(QSizeF(report.page.widthMm, report.page.heightMm), QPageSize::Millimeter);
    writer_.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF()));
    if (!painter_.begin(&writer_)) throw std::runtime_error("Cannot start a PDF document");
}

void PdfDocument::Add(const PagePlan& plan, int index, const PaintValues* values) {
    if (!empty_) writer_.newPage();
    empty_ = false;
    constexpr double kPxPerMm = kPdfDpi / kMmPerInch;
    PaintPage(report_, plan, index, painter_, kPxPerMm, &texts_, values);
}

void PdfDocument::Finish() {
    if (painter_.isActive()) painter_.end();
}

}  // namespace report
