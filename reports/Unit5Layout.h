// The pictures report's layout (key, picture, description per record), apart from its form so
// that cdstool can build it without widgets.
#pragma once

#include "report/Report.h"

class PicturesReportLayout {
  public:
    explicit PicturesReportLayout(db::ClientDataSet& cdsZB);

    // The after-print event of DetailBand1: ChildBand1 prints only for a record with a picture.
    void ObrTestTisk(report::Band& sender, bool printed);

    report::Report QuickRep1;
    report::Band& DetailBand1;
    report::Element& QRDBText1;
    report::Band& ChildBand1;
    report::Element& QRDBImage1;
    report::Band& ChildBand2;
    report::Element& QRDBRichText1;
    report::Band& PageFooterBand1;
    report::Element& QRSysData1;
    report::Element& QRSysData2;
};
