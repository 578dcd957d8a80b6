/*
 * Builds a list with one line per record, its number and key, between a page header with title and
 * page number and a footer with the date.
 */
#include "Unit6Layout.h"

#include "ReportElements.h"
#include "db/BuiltInSchema.h"

using report::BandKind;
using report::ElementKind;
using reports::DataElement;
using reports::ReportElement;

namespace {

report::Element Title() {
    report::Element title =
        ReportElement("QRSysData5", ElementKind::ReportTitle, 4.23, 2.12, 26.72, 5.29);
    // The two flags are bold and underline, in that order.
    title.font = reports::Arial(13, true, true);
    return title;
}

}  // namespace

// WithTenMillimetrePages hands back the same report, so the page is set up before its first band
// is added. In the detail band the number ends at 6.35 + 15.88 = 22.23 mm and the key starts at
// 23.28, so widening the number by more than 1.05 mm makes them overlap.
KeysReportLayout::KeysReportLayout(db::ClientDataSet& cdsZB)
    : QuickRep1(cdsZB),
      PageHeaderBand1(reports::WithTenMillimetrePages(QuickRep1).AddBand(
          "PageHeaderBand1", BandKind::PageHeader, 10.58)),
      QRSysData5(PageHeaderBand1.Add(Title())),
      QRSysData6(PageHeaderBand1.Add(reports::PageNumberElement(
          "QRSysData6", QStringLiteral("Strana :"), 162.98, 4.23, 24.34, 4.50))),
      DetailBand1(QuickRep1.AddBand("DetailBand1", BandKind::Detail, 5.03)),
      QRSysData1(DetailBand1.Add(
          ReportElement("QRSysData1", ElementKind::DetailNumber, 6.35, 0, 15.88, 4.50))),
      QRDBText1(DetailBand1.Add(
          DataElement("QRDBText1", ElementKind::DataText, db::kKeyField, 23.28, 0, 9.00, 4.50))),
      PageFooterBand1(QuickRep1.AddBand("PageFooterBand1", BandKind::PageFooter, 8.47)),
      QRSysData4(PageFooterBand1.Add(
          ReportElement("QRSysData4", ElementKind::DateTime, 167.22, 2.12, 17.99, 4.50))) {}
