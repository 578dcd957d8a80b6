/*
 * Puts a laid-out plan on screen one page at a time and writes the report to a printer or a PDF.
 * Paging and zooming both end in ApplyZoom, which works out a scale in pixels per millimetre and
 * hands it with the page index to the view, and the view repaints from the plan. Printing and
 * saving ask for the target first, then lay the report out again into a local plan, so the plan on
 * screen stays unchanged. A failure while printing leaves PrintPlan as an exception, while a stop
 * by the user is a plain false.
 */
#include "report/PreviewWindow.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <stdexcept>

#include "forms/Dialogs.h"
#include "forms/Guard.h"
#include "forms/ScreenFit.h"
#include "report/PagePainter.h"
#include "report/PdfOutput.h"
#include "report/Walk.h"

namespace report {

namespace {
constexpr double kMmPerInch = 25.4;
constexpr int kPageMarginPx = 12;

// The layout's paper, margins none (the bands place themselves), one copy of all pages.
void ApplyPageSettings(const Report& report, QPrinter& printer) {
    // Full page puts the painter's origin at the paper's corner rather than at the printable area,
    // so millimetres count from the paper's edge.
    printer.setFullPage(true);
    // Portrait takes width and height as they stand; Landscape would swap them.
    printer.setPageLayout(QPageLayout(
        QPageSize(QSizeF(report.page.widthMm, report.page.heightMm), QPageSize::Millimeter),
        QPageLayout::Portrait, QMarginsF()));
    printer.setPaperSource(report.page.paperSource == PaperSource::FirstTray ? QPrinter::Upper
                                                                             : QPrinter::Auto);
    // PrintPlan calls this after the print dialog, so copies, duplex and range chosen there are
    // replaced by these values.
    printer.setCopyCount(1);
    printer.setDuplex(QPrinter::DuplexNone);
    printer.setPrintRange(QPrinter::AllPages);
}
}  // namespace

// The current page at the current zoom, painted straight from the plan.
class PageView : public QWidget {
  public:
    // Holds references only: the window passes its own plan_ member, which must not be replaced by
    // a shorter plan without a new Show.
    PageView(const Report& report, const PagePlan& plan) : report_(report), plan_(plan) {
        setAutoFillBackground(false);
    }

    // Sizes are rounded to the nearest pixel: 210 mm at 3.7795 px/mm is 793.7, plus 0.5 and cut
    // gives 794. The explicit update is needed because another page at the same zoom leaves the
    // size unchanged, and then resizing alone repaints nothing.
    void Show(int index, double pxPerMm) {
        index_ = index;
        pxPerMm_ = pxPerMm;
        setFixedSize(static_cast<int>(report_.page.widthMm * pxPerMm_ + 0.5),
                     static_cast<int>(report_.page.heightMm * pxPerMm_ + 0.5));
        update();
    }
    // Counts paint events that drew a page, so repainting the same page counts again.
    int painted = 0;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The index is -1 until the first Show, and 0 for a plan without pages; both draw nothing.
        if (index_ < 0 || index_ >= static_cast<int>(plan_.pages.size())) return;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        PaintPage(report_, plan_, index_, painter, pxPerMm_, &texts_);
        ++painted;
    }

  private:
    const Report& report_;
    const PagePlan& plan_;
    int index_ = -1;
    double pxPerMm_ = 1;
    // Kept across paint events and handed to PaintPage each time, whatever the page or scale.
    TextCache texts_;
};

// The order matters: the closing ShowPage(0) uses the view, the scroll area, the label and the
// four paging buttons, so all must exist by then. The parameter `plan` has been moved from, so the
// body reads plan_.
PreviewWindow::PreviewWindow(Report& report, PagePlan plan, forms::Dialogs& dialogs,
                             QPrinter& printer, PreviewDocument document, QWidget* parent)
    : QDialog(parent),
      report_(report),
      plan_(std::move(plan)),
      dialogs_(dialogs),
      printer_(printer),
      document_(std::move(document)) {
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(Name());
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    resize(forms::FitSize(QSize(800, 900), parent ? *parent : *this));

    auto* bar = new QHBoxLayout;
    auto button = [&](const QString& text, const QString& tip, auto handler) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setToolTip(tip);
        // A screen reader says the hint, not the arrow drawn with signs.
        b->setAccessibleName(tip);
        b->setAutoRaise(true);
        forms::ConnectGuarded(b, &QToolButton::clicked, this, dialogs_, handler);
        bar->addWidget(b);
        return b;
    };
    // The paging handlers may ask for a page before the first or after the last; ShowPage clamps
    // the index.
    first_ = button(QStringLiteral("|<"), QStringLiteral("První stránka"), [this] { ShowPage(0); });
    previous_ = button(QStringLiteral("<"), QStringLiteral("Předchozí stránka"),
                       [this] { ShowPage(current_ - 1); });
    pageLabel_ = new QLabel(this);
    bar->addWidget(pageLabel_);
    next_ = button(QStringLiteral(">"), QStringLiteral("Další stránka"),
                   [this] { ShowPage(current_ + 1); });
    last_ = button(QStringLiteral(">|"), QStringLiteral("Poslední stránka"),
                   [this] { ShowPage(PageCount() - 1); });
    zoomBox_ = new QComboBox(this);
    // The value 0 means fit to width. It matches the initial zoom_, and as the first item it is
    // the one the box shows at the start.
    zoomBox_->addItem(QStringLiteral("Na šířku"), 0.0);
    for (int percent : {50, 75, 100, 150, 200})
        zoomBox_->addItem(QStringLiteral("%1 %").arg(percent), percent / 100.0);
    zoomBox_->setToolTip(QStringLiteral("Zvětšení"));
    // The activated signal comes only from the user's choice, so selecting an item in code does
    // not call SetZoom.
    connect(zoomBox_, &QComboBox::activated, this,
            [this](int index) { SetZoom(zoomBox_->itemData(index).toDouble()); });
    bar->addWidget(zoomBox_);
    bar->addStretch();
    // A report without a page has nothing to print or save: both would end without a word.
    const bool hasPages = !plan_.pages.empty();
    auto* print =
        button(QStringLiteral("Tisk..."), QStringLiteral("Vytiskne sestavu"), [this] { Print(); });
    print->setObjectName(QStringLiteral("PrintButton"));
    // Set once, since plan_ keeps its pages for the window's whole life.
    print->setEnabled(hasPages);
    auto* pdf = button(QStringLiteral("Uložit jako PDF..."),
                       QStringLiteral("Uloží sestavu do souboru PDF"), [this] { SaveAsPdf(); });
    pdf->setObjectName(QStringLiteral("PdfButton"));
    pdf->setEnabled(hasPages);
    button(QStringLiteral("Zavřít"), QStringLiteral("Zavře náhled"), [this] {
        accept();
    })->setObjectName(QStringLiteral("CloseButton"));

    // Made without a parent; setWidget below gives it to the scroll area, which then owns it.
    view_ = new PageView(report_, plan_);
    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    scroll_->setWidget(view_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(scroll_, 1);
    // The viewport is watched rather than the window, because its width is what the fit uses and
    // it can also change when a scroll bar appears.
    scroll_->viewport()->installEventFilter(this);
    // Paging keys work wherever the focus is in the window, also over the scrolled page.
    const std::pair<QKeySequence, std::function<void()>> keys[] = {
        {QKeySequence(Qt::Key_PageDown), [this] { ShowPage(current_ + 1); }},
        {QKeySequence(Qt::Key_PageUp), [this] { ShowPage(current_ - 1); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { ShowPage(0); }},
        {QKeySequence(Qt::CTRL | Qt::Key_End), [this] { ShowPage(PageCount() - 1); }},
    };
    // connect stores its own copy of the action, so the local array may go when the constructor
    // ends.
    for (const auto& [sequence, action] : keys)
        connect(new QShortcut(sequence, this), &QShortcut::activated, this, action);
    ShowPage(0);
}

PreviewWindow::~PreviewWindow() = default;

int PreviewWindow::PaintedPages() const {
    return view_->painted;
}

void PreviewWindow::ShowPage(int index) {
    // With 3 pages, 3 becomes 2 and -1 becomes 0. The inner max keeps the upper bound from being
    // -1 for an empty plan, which std::clamp does not allow.
    current_ = std::clamp(index, 0, std::max(0, PageCount() - 1));
    ApplyZoom();
    UpdateControls();
}

void PreviewWindow::SetZoom(double zoom) {
    zoom_ = zoom;
    ApplyZoom();
}

void PreviewWindow::ApplyZoom() {
    // At 96 dpi this is about 3.78 px/mm, so a zoom of 1.5 gives about 5.67.
    const double screenPxPerMm = logicalDpiX() / kMmPerInch;
    double pxPerMm = zoom_ * screenPxPerMm;
    // A viewport 800 pixels wide leaves 776 after both margins, about 3.70 px/mm on 210 mm paper.
    // The floor of 1 keeps the scale positive when the viewport is narrower than the margins.
    if (zoom_ <= 0) {
        const int room = scroll_->viewport()->width() - 2 * kPageMarginPx;
        pxPerMm = std::max(1.0, room / report_.page.widthMm);
    }
    view_->Show(current_, pxPerMm);
}

void PreviewWindow::UpdateControls() {
    pageLabel_->setText(PageCount() == 0
                            ? QStringLiteral("Žádná stránka")
                            : QStringLiteral("Strana %1 z %2").arg(current_ + 1).arg(PageCount()));
    first_->setEnabled(current_ > 0);
    previous_->setEnabled(current_ > 0);
    // Adding to current_ instead of subtracting from the count also disables these for an empty
    // plan, where current_ is 0.
    next_->setEnabled(current_ + 1 < PageCount());
    last_->setEnabled(current_ + 1 < PageCount());
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
    // Fitting the width follows the room the page has, once the layout has given it.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize && zoom_ <= 0)
        ApplyZoom();
    return QDialog::eventFilter(watched, event);
}

// The result is empty when the user stops the layout, so callers test for that before looking at
// the pages.
std::optional<PagePlan> PreviewWindow::FreshPlan() {
    return LayOutWithProgress(report_, this);
}

QString PreviewWindow::Name() const {
    return document_.name.isEmpty() ? report_.title : document_.name;
}

void PreviewWindow::Print() {
    // The dialog works on this local printer, so what the user picks there does not reach
    // printer_.
    QPrinter printer(QPrinter::HighResolution);
    PrinterFor(report_, printer_, printer);
    if (!dialogs_.Print(this, printer)) return;
    // Laid out only once the dialog is accepted, so cancelling costs no walk of the store.
    const auto plan = FreshPlan();
    if (!plan || plan->pages.empty()) return;
    WritePagesWithProgress(this, QStringLiteral("Tisk sestavy"), [&](const PageProgress& progress) {
        return PrintPlan(report_, *plan, printer, Name(), progress);
    });
}

void PreviewWindow::SaveAsPdf() {
    forms::FileRequest request;
    request.caption = QStringLiteral("Uložit jako PDF");
    request.folder = document_.folder;
    // The name names the collection ("… Zemboria.cds"): proposed as it stands, the PDF would take
    // a collection's name, and replace it unasked.
    if (!Name().isEmpty())
        request.fileName = QFileInfo(Name()).completeBaseName() + QStringLiteral(".pdf");
    request.filter = QStringLiteral("PDF|*.pdf");
    request.defaultExt = QStringLiteral("pdf");
    request.confirmOverwrite = true;
    const auto name = dialogs_.SaveFileName(this, request);
    if (!name) return;
    // The check is optional, and calling an empty std::function would throw. A refusal ends the
    // command before the layout starts.
    if (document_.refuseTarget) {
        if (const QString refusal = document_.refuseTarget(*name); !refusal.isEmpty()) {
            dialogs_.Message(refusal, request.caption);
            return;
        }
    }
    const auto plan = FreshPlan();
    if (!plan || plan->pages.empty()) return;
    WritePagesWithProgress(this, QStringLiteral("Uložení sestavy do PDF"),
                           [&](const PageProgress& progress) {
                               return WritePdf(report_, *plan, *name, Name(), progress);
                           });
}

// Resolution is not carried over: `copy` keeps the one it was constructed with. The printer's name
// is passed on only for native output.
void PrinterFor(const Report& report, const QPrinter& chosen, QPrinter& copy) {
    if (chosen.outputFormat() == QPrinter::NativeFormat) {
        copy.setOutputFormat(QPrinter::NativeFormat);
        copy.setPrinterName(chosen.printerName());
    } else {
        copy.setOutputFormat(chosen.outputFormat());
    }
    copy.setOutputFileName(chosen.outputFileName());
    copy.setColorMode(chosen.colorMode());
    ApplyPageSettings(report, copy);
}

bool PrintPlan(const Report& report, const PagePlan& plan, QPrinter& printer, const QString& name,
               const PageProgress& progress) {
    printer.setDocName(name.isEmpty() ? plan.title : name);
    // Must come before begin, as the page size and copy count cannot be changed reliably while a
    // job is active.
    ApplyPageSettings(report, printer);
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("Cannot print on " + printer.printerName().toStdString());
    // A 600 dpi printer gives about 23.6 px/mm.
    const double pxPerMm = printer.resolution() / kMmPerInch;
    TextCache texts;
    const int total = static_cast<int>(plan.pages.size());
    for (int i = 0; i < total; ++i) {
        // Reports the pages finished so far: for 3 pages 0, 1 and 2 here, then 3 after the loop.
        if (progress && !progress(i, total)) {
            // Abort comes before end, because end would otherwise complete the job.
            printer.abort();
            painter.end();
            return false;
        }
        // begin has already opened the first page, so a new one is asked for only from the second
        // on. For the same reason Print turns back on an empty plan before calling this.
        if (i > 0 && !printer.newPage()) throw std::runtime_error("Printing failed");
        PaintPage(report, plan, i, painter, pxPerMm, &texts);
    }
    // The last chance to stop: all pages are drawn, but the job is not yet finished by end.
    if (progress && !progress(total, total)) {
        printer.abort();
        painter.end();
        return false;
    }
    if (!painter.end()) throw std::runtime_error("Printing failed");
    return true;
}

void Preview(Report& report, QWidget* owner, forms::Dialogs& dialogs, QPrinter& printer,
             PreviewDocument document) {
    auto plan = LayOutWithProgress(report, owner);
    if (!plan) return;
    // The window is local and exec blocks until it closes, so the references it holds need to last
    // only for this call.
    PreviewWindow window(report, std::move(*plan), dialogs, printer, std::move(document), owner);
    window.exec();
}

}  // namespace report
