// The print preview: one page of a plan at a time, paged and zoomed, painted only when shown;
// printing and saving as PDF walk the store again for a fresh plan.
#pragma once

#include <QDialog>

#include "report/PagePlan.h"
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

class PreviewWindow : public QDialog {
    Q_OBJECT
  public:
    // `report`, `dialogs` and `printer` must outlive the window. The window is named after the
    // report's title.
    PreviewWindow(Report& report, PagePlan plan, forms::Dialogs& dialogs, QPrinter& printer,
                  QWidget* parent = nullptr);
    ~PreviewWindow() override;

    int PageCount() const { return static_cast<int>(plan_.pages.size()); }
    int CurrentPage() const { return current_; }  // from 0
    void ShowPage(int index);
    // Zoom as a factor of the paper's real size; 0 fits the page's width into the window.
    void SetZoom(double zoom);
    double Zoom() const { return zoom_; }
    // How many pages have been painted since the window was made.
    int PaintedPages() const;

    // The commands of the tool bar. Errors pass to the caller (the tool bar shows them).
    void Print();
    void SaveAsPdf();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void UpdateControls();
    void ApplyZoom();
    std::optional<PagePlan> FreshPlan();

    Report& report_;
    PagePlan plan_;
    forms::Dialogs& dialogs_;
    QPrinter& printer_;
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
void Preview(Report& report, QWidget* owner, forms::Dialogs& dialogs, QPrinter& printer);

// Prints every page of `plan` on `printer`, on the report's paper.
void PrintPlan(const Report& report, const PagePlan& plan, QPrinter& printer);

}  // namespace report
