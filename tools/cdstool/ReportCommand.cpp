#include "ReportCommand.h"

#include <QGuiApplication>
#include <QString>
#include <filesystem>
#include <memory>

#include "ReportTarget.h"
#include "Unit5Layout.h"
#include "Unit6Layout.h"
#include "Unit7Layout.h"
#include "report/PdfPass.h"

namespace cdstool {

namespace {

// Fonts and text layout need a GUI application object; the offscreen platform needs no display.
std::unique_ptr<QGuiApplication> MakeApplication() {
    // A null result means another owner's application is in use, and it is not destroyed here.
    if (QGuiApplication::instance()) return nullptr;
    // Has to be set before the application is constructed, which is when Qt chooses its platform;
    // a value already set by the user wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps references to argc and argv, so they must outlive it; hence static.
    static int argc = 1;
    static char name[] = "cdstool";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

template <class Layout>
int Write(db::ClientDataSet& store, const Request& request, const QString& titleText,
          std::ostream& err) {
    Layout layout(store);
    if (!titleText.isEmpty()) {
        // As the editor's DataFile: the file's name without its folder.
        const QString dataFile =
            QString::fromStdString(std::filesystem::path(request.file).filename().string());
        layout.QuickRep1.title = titleText + dataFile;
    }
    const QString output = QString::fromStdString(request.output);
    // Another collection is no more to be replaced by a PDF than the one reported.
    if (reports::ReadsAsCollection(output)) {
        err << "cdstool: " << request.output << " holds a collection; it is left as it is\n";
        return 1;
    }
    // Nothing is shown first, so the pages are written as they are planned.
    const report::PagePlan plan = report::LayOutAsPdf(layout.QuickRep1, output).value();
    if (plan.pages.empty()) {
        err << "cdstool: the report has no page; " << request.output << " not written\n";
        return 1;
    }
    return 0;
}

}  // namespace

int WriteReport(db::ClientDataSet& store, const Request& request, std::ostream& err) {
    // Held in a named local so that it outlives the layout and the PDF writing below.
    const auto application = MakeApplication();
    switch (request.report) {
        case ReportKind::Keys:
            return Write<KeysReportLayout>(store, request, QStringLiteral("Seznam klíčů databáze "),
                                           err);
        case ReportKind::Entries:
            return Write<EntriesReportLayout>(store, request, QStringLiteral("Databáze "), err);
        case ReportKind::Pictures:
            // The null title makes Write keep the title that the layout itself brings.
            return Write<PicturesReportLayout>(store, request, QString(), err);
    }
    return 1;
}

}  // namespace cdstool
