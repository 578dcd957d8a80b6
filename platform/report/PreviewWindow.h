// The print preview: one page of a plan at a time, paged and zoomed, painted only when shown;
// printing and saving as PDF walk the store again for a fresh plan.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

#include "report/PagePlan.h"
#include "report/PdfOutput.h"
#include "report/Report.h"

class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QToolButton;

namespace forms {
class Dialogs;
}

namespace report {

class PageView;

// What the preview knows of the document beyond its report.
struct PreviewDocument {
    // The window's caption, the print job's name and, with ".pdf" for its extension, the name
    // proposed for a PDF; empty: the report's title.
    QString name;
    // The folder the PDF dialog opens in; empty: the dialog's own choice.
    QString folder;
    // A message refusing `fileName` as a PDF's target, or empty when it may be written.
    std::function<QString(const QString& fileName)> refuseTarget;
};

class PreviewWindow : public QDialog {
    Q_OBJECT
  public:
    // `report`, `dialogs` and `printer` must outlive the window. `printer` is the application's
    // printer: printing goes to the printer it names, with the report's own page settings on a
    // copy of it, and leaves its settings as they are.
    PreviewWindow(Report& report, PagePlan plan, forms::Dialogs& dialogs, QPrinter& printer,
                  PreviewDocument document = {}, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    int PageCount() const { return static_cast<int>(plan_.pages.size()); }
    int CurrentPage() const { return current_; }  // from 0
    void ShowPage(int index);
    // Zoom as a factor of the paper's real size; 0 fits the page's width into the window.
    void SetZoom(double zoom);
    double Zoom() const { return zoom_; }
    // How many pages have been painted since the window was made.
    int PaintedPages() const;

    // The commands of the tool bar. Errors pass to the caller (the tool bar shows them). The pages
    // are written with their own progress window, from which the user may stop; a stopped PDF
    // leaves no file.
    void Print();
    void SaveAsPdf();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void UpdateControls();
    void ApplyZoom();
    std::optional<PagePlan> FreshPlan();
    QString Name() const;

    Report& report_;
    PagePlan plan_;
    forms::Dialogs& dialogs_;
    QPrinter& printer_;
    PreviewDocument document_;
    int current_ = 0;
    double zoom_ = 0;
    PageView* view_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QToolButton* first_ = nullptr;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QToolButton* last_ = nullptr;
};

// Lays out `report` with progress, then shows the preview modally over `owner` and returns when
// it closes. A stopped layout shows nothing.
void Preview(Report& report, QWidget* owner, forms::Dialogs& dialogs, QPrinter& printer,
             PreviewDocument document = {});

// A printer at the device's own resolution for the printer (or file) that `chosen` names, with
// the report's page settings; `chosen` is left as it is.
void PrinterFor(const Report& report, const QPrinter& chosen, QPrinter& copy);

// Prints every page of `plan` on `printer`, on the report's paper, as the job `name` (the plan's
// title when empty). Returns false when `progress` stopped it; the job is then aborted.
bool PrintPlan(const Report& report, const PagePlan& plan, QPrinter& printer,
               const QString& name = {}, const PageProgress& progress = {});

}  // namespace report
