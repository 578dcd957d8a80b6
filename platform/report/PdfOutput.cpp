#include "report/PdfOutput.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <stdexcept>

#include "report/PagePainter.h"

namespace report {

namespace {
constexpr int kPdfDpi = 600;
constexpr double kMmPerInch = 25.4;
}  // namespace

void WritePdf(const Report& report, const PagePlan& plan, const QString& fileName) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("Cannot create file " + fileName.toStdString() + ": " +
                                 file.errorString().toStdString());
    {
        QPdfWriter writer(&file);
        writer.setResolution(kPdfDpi);
        writer.setTitle(plan.title);
        writer.setCreator(QStringLiteral("Zemboria"));
        const QPageSize size(QSizeF(report.page.widthMm, report.page.heightMm),
                             QPageSize::Millimeter);
        writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&writer);
        TextCache texts;
        for (size_t i = 0; i < plan.pages.size(); ++i) {
            if (i > 0) writer.newPage();
            PaintPage(report, plan, static_cast<int>(i), painter, kPdfDpi / kMmPerInch, &texts);
        }
        painter.end();
    }
    if (!file.commit())
        throw std::runtime_error("Cannot write file " + fileName.toStdString() + ": " +
                                 file.errorString().toStdString());
}

}  // namespace report
