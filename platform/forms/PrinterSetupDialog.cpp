/*
 * Lets the user pick a printer or a PDF file, a paper size, a paper source and an orientation for
 * the QPrinter passed in. The constructor fills the controls from that object, and choosing
 * another printer refills the sizes. The object is only read until OK is pressed: accept() then
 * runs apply(), which writes the choices back, while Cancel leaves it as it was. An empty name in
 * the printer list's item data stands for the PDF entry throughout.
 */
#include "forms/PrinterSetupDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QVBoxLayout>
#include <utility>

namespace forms {
namespace {

// Sizes offered for a file, which has no printer to ask.
const QPageSize::PageSizeId kFileSizes[] = {
    QPageSize::A3,     QPageSize::A4,    QPageSize::A5,       QPageSize::B5,
    QPageSize::Letter, QPageSize::Legal, QPageSize::Executive};

// The paper sources Qt names; it hands the choice to the print system, which keeps what the
// printer has.
const std::pair<QPrinter::PaperSource, const char*> kSources[] = {
    {QPrinter::Auto, "Automatically Select"}, {QPrinter::Upper, "Upper Tray"},
    {QPrinter::Middle, "Middle Tray"},        {QPrinter::Lower, "Lower Tray"},
    {QPrinter::Manual, "Manual Feed"},        {QPrinter::Envelope, "Envelope"},
};

}  // namespace

PrinterSetupDialog::PrinterSetupDialog(QPrinter& printer, QWidget* parent)
    : QDialog(parent),
      printer_(printer),
      printers_(new QComboBox(this)),
      sizes_(new QComboBox(this)),
      sources_(new QComboBox(this)),
      portrait_(new QRadioButton(QStringLiteral("P&ortrait"), this)),
      landscape_(new QRadioButton(QStringLiteral("L&andscape"), this)) {
    setWindowTitle(QStringLiteral("Print Setup"));
    printers_->setObjectName(QStringLiteral("Printers"));
    sizes_->setObjectName(QStringLiteral("PaperSizes"));
    sources_->setObjectName(QStringLiteral("PaperSources"));

    auto* printerBox = new QGroupBox(QStringLiteral("Printer"), this);
    auto* printerForm = new QFormLayout(printerBox);
    printerForm->addRow(QStringLiteral("&Name:"), printers_);

    auto* paperBox = new QGroupBox(QStringLiteral("Paper"), this);
    auto* paperForm = new QFormLayout(paperBox);
    paperForm->addRow(QStringLiteral("Si&ze:"), sizes_);
    paperForm->addRow(QStringLiteral("&Source:"), sources_);

    auto* orientationBox = new QGroupBox(QStringLiteral("Orientation"), this);
    auto* orientation = new QVBoxLayout(orientationBox);
    orientation->addWidget(portrait_);
    orientation->addWidget(landscape_);
    const bool isLandscape = printer_.pageLayout().orientation() == QPageLayout::Landscape;
    (isLandscape ? landscape_ : portrait_)->setChecked(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* lower = new QHBoxLayout;
    lower->addWidget(paperBox, 1);
    lower->addWidget(orientationBox);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(printerBox);
    layout->addLayout(lower);
    layout->addWidget(buttons);

    // fillSizes() asks for the chosen printer, so the printers must be listed first.
    fillPrinters();
    fillSizes();
    fillSources();
    // Connected after the first fill, so that setting the initial printer does not run fillSizes()
    // an extra time.
    connect(printers_, &QComboBox::currentIndexChanged, this, [this] { fillSizes(); });
}

// The system's printers, then a PDF file, which is what remains where none is installed.
void PrinterSetupDialog::fillPrinters() {
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        printers_->addItem(name, name);
    // Its empty data tells fillSizes() and apply() that this entry is not a printer.
    printers_->addItem(QStringLiteral("Print to File (PDF)"), QString());
    const QString current =
        printer_.outputFormat() == QPrinter::PdfFormat ? QString() : printer_.printerName();
    const int index = printers_->findData(current);
    // A printer that is not in the list falls back to the first entry, which is the PDF file when
    // no printers are installed.
    printers_->setCurrentIndex(index >= 0 ? index : 0);
}

// The sizes of the chosen printer, keeping the printer object's where it has it.
void PrinterSetupDialog::fillSizes() {
    const QString name = chosenPrinter();
    QList<QPageSize> sizes;
    if (!name.isEmpty()) sizes = QPrinterInfo::printerInfo(name).supportedPageSizes();
    // A printer that reports no sizes gets the fixed list too, just as the PDF entry does.
    if (sizes.isEmpty())
        for (const QPageSize::PageSizeId id : kFileSizes) sizes << QPageSize(id);
    // The object keeps its size until apply(), so each refill starts from that size and not from
    // one picked in the box.
    const QPageSize current = printer_.pageLayout().pageSize();
    sizes_->clear();
    for (const QPageSize& size : sizes) sizes_->addItem(size.name(), QVariant::fromValue(size));
    // Without a match the first size is chosen; with several, the last one wins.
    int chosen = 0;
    for (int i = 0; i < sizes.size(); ++i)
        if (sizes[i].isEquivalentTo(current)) chosen = i;
    sizes_->setCurrentIndex(chosen);
}

void PrinterSetupDialog::fillSources() {
    for (const auto& [source, label] : kSources)
        sources_->addItem(QString::fromLatin1(label), int(source));
    // A source outside the table selects the first row, Automatically Select.
    const int source = sources_->findData(int(printer_.paperSource()));
    sources_->setCurrentIndex(source >= 0 ? source : 0);
}

QString PrinterSetupDialog::chosenPrinter() const {
    return printers_->currentData().toString();
}

void PrinterSetupDialog::apply() {
    const QString name = chosenPrinter();
    // The output is chosen before the page settings, so that they are set on the output the user
    // picked.
    if (name.isEmpty()) {
        printer_.setOutputFormat(QPrinter::PdfFormat);
    } else {
        printer_.setOutputFormat(QPrinter::NativeFormat);
        printer_.setPrinterName(name);
    }
    printer_.setPageSize(sizes_->currentData().value<QPageSize>());
    printer_.setPageOrientation(landscape_->isChecked() ? QPageLayout::Landscape
                                                        : QPageLayout::Portrait);
    printer_.setPaperSource(QPrinter::PaperSource(sources_->currentData().toInt()));
}

// The OK button reaches this through QDialog::accept, which is virtual; the settings are written
// before the dialog closes and its caller goes on.
void PrinterSetupDialog::accept() {
    apply();
    QDialog::accept();
}

}  // namespace forms
