/*
 * Builds a report that prints each record's number and key on one line and its description in a
 * child band below. The title stands in the page header, the date and page number in the footer.
 */
#include "Unit7Layout.h"

#include "ReportElements.h"
#include "db/BuiltInSchema.h"

using report::BandKind;
using report::ElementKind;
using reports::DataElement;
using reports::ReportElement;

namespace {

report::Element Title() {
    report::Element title =
        ReportElement("QRSysData4", ElementKind::ReportTitle, 0, 2.12, 19.05, 4.50);
    title.alignment = report::Alignment::CenterOnBand;
    return title;
}

report::Element Number() {
    report::Element number =
        ReportElement("QRSysData3", ElementKind::DetailNumber, 0, 4.23, 15.88, 5.29);
    number.font = reports::Arial(10);
    return number;
}

// Shares its top and height with Number(), which keeps the two on one line; the number ends at
// 15.88 mm, 3.17 mm before the key starts.
report::Element Key() {
    report::Element key =
        DataElement("QRDBText1", ElementKind::DataText, db::kKeyField, 19.05, 4.23, 11.11, 5.29);
    key.font = reports::Arial(13);
    return key;
}

}  // namespace

// Members are initialized in the order the class declares them, whatever the order here. QuickRep1
// must therefore stay declared first, and each band before the elements and child bands added to
// it, or a reference would be used before it is bound.
EntriesReportLayout::EntriesReportLayout(db::ClientDataSet& cdsZB)
    : QuickRep1(cdsZB),
      PageHeaderBand1(reports::WithTenMillimetrePages(QuickRep1).AddBand(
          "PageHeaderBand1", BandKind::PageHeader, 10.58)),
      QRSysData4(PageHeaderBand1.Add(Title())),
      DetailBand1(QuickRep1.AddBand("DetailBand1", BandKind::Detail, 13.49)),
      QRSysData3(DetailBand1.Add(Number())),
      QRDBText1(DetailBand1.Add(Key())),
      ChildBand1(QuickRep1.AddChild(DetailBand1, "ChildBand1", 14.82)),
      QRDBRichText1(ChildBand1.Add(reports::DescriptionElement("QRDBRichText1", 8.47, 2.12))),
      PageFooterBand1(QuickRep1.AddBand("PageFooterBand1", BandKind::PageFooter, 8.47)),
      QRSysData1(PageFooterBand1.Add(
          ReportElement("QRSysData1", ElementKind::DateTime, 4.23, 2.12, 17.99, 4.50))),
      QRSysData2(PageFooterBand1.Add(reports::PageNumberElement(
          "QRSysData2", QStringLiteral("Strana : "), 162.98, 2.12, 25.40, 4.50))) {}
