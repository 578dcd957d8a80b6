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

bool WritePdf(const Report& report, const PagePlan& plan, const QString& fileName,
              const QString& name, const PageProgress& progress) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("Cannot create file " + fileName.toStdString() + ": " +
                                 file.errorString().toStdString());
    const int total = static_cast<int>(plan.pages.size());
    bool stopped = false;
    {
        QPdfWriter writer(&file);
        writer.setResolution(kPdfDpi);
        writer.setTitle(name.isEmpty() ? plan.title : name);
        writer.setCreator(QStringLiteral("Zemboria"));
        const QPageSize size(QSizeF(report.page.widthMm, report.page.heightMm),
                             QPageSize::Millimeter);
        writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&writer);
        TextCache texts;
        for (int i = 0; i < total; ++i) {
            if (progress && !progress(i, total)) {
                stopped = true;
                break;
            }
            if (i > 0) writer.newPage();
            PaintPage(report, plan, i, painter, kPdfDpi / kMmPerInch, &texts);
        }
        if (!stopped && progress && !progress(total, total)) stopped = true;
        painter.end();
    }
    if (stopped) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        throw std::runtime_error("Cannot write file " + fileName.toStdString() + ": " +
                                 file.errorString().toStdString());
    return true;
}

}  // namespace report
