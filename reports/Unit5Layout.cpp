/*
 * Builds a report that gives each record's key, picture and description a band of their own, with
 * the date and page number in the footer. The bands form a chain: the picture band is a child of
 * the detail band, and the description band a child of the picture band. After the detail band has
 * printed, its event switches the picture band for the current record.
 */
#include "Unit5Layout.h"

#include "ReportElements.h"
#include "db/BuiltInSchema.h"
#include "db/ClientDataSet.h"

using report::BandKind;
using report::ElementKind;
using reports::DataElement;
using reports::ReportElement;

namespace {

// Returns the report it was given, so that the constructor can set up the page within its
// initializer list, before the first band is added.
report::Report& Configured(report::Report& report) {
    report.page.leftMm = report.page.topMm = report.page.rightMm = report.page.bottomMm = 12.7;
    report.page.paperSource = report::PaperSource::FirstTray;
    report.options.firstPageHeader = false;
    report.options.lastPageFooter = false;
    report.options.printIfEmpty = false;
    return report;
}

report::Element KeyElement() {
    report::Element key =
        DataElement("QRDBText1", ElementKind::DataText, db::kKeyField, 0, 2.12, 11.11, 6.61);
    key.font = reports::Arial(13);
    key.alignment = report::Alignment::CenterOnBand;
    return key;
}

}  // namespace

PicturesReportLayout::PicturesReportLayout(db::ClientDataSet& cdsZB)
    : QuickRep1(cdsZB),
      DetailBand1(Configured(QuickRep1).AddBand("DetailBand1", BandKind::Detail, 10.85)),
      QRDBText1(DetailBand1.Add(KeyElement())),
      ChildBand1(QuickRep1.AddChild(DetailBand1, "ChildBand1", 44.45)),
      QRDBImage1(ChildBand1.Add(DataElement("QRDBImage1", ElementKind::DataPicture,
                                            db::kPictureField, 69.85, 2.12, 46.83, 38.36))),
      ChildBand2(QuickRep1.AddChild(ChildBand1, "ChildBand2", 14.82)),
      QRDBRichText1(ChildBand2.Add(reports::DescriptionElement("QRDBRichText1", 4.23, 2.12))),
      PageFooterBand1(QuickRep1.AddBand("PageFooterBand1", BandKind::PageFooter, 10.58)),
      QRSysData1(PageFooterBand1.Add(
          ReportElement("QRSysData1", ElementKind::DateTime, 2.12, 2.12, 17.99, 4.50))),
      QRSysData2(PageFooterBand1.Add(reports::PageNumberElement(
          "QRSysData2", QStringLiteral("Strana : "), 158.75, 2.12, 25.40, 4.50))) {
    // The handler holds this object's address, so the layout must stay where it was built while
    // the report prints.
    DetailBand1.SetAfterPrint(
        [this](report::Band& sender, bool printed) { ObrTestTisk(sender, printed); });
}

void PicturesReportLayout::ObrTestTisk(report::Band&, bool) {
    // Set both ways each time: a record without a picture would otherwise leave the band off for
    // later records that have one.
    ChildBand1.SetEnabled(!QuickRep1.DataSet().FieldByName(db::kPictureField).IsNull());
}
