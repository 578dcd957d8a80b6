// The entries report's layout (number, key and description per record, no pictures), apart from
// its form so that cdstool can build it without widgets.
#pragma once

#include "report/Report.h"

class EntriesReportLayout {
  public:
    explicit EntriesReportLayout(db::ClientDataSet& cdsZB);

    report::Report QuickRep1;
    report::Band& PageHeaderBand1;
    report::Element& QRSysData4;
    report::Band& DetailBand1;
    report::Element& QRSysData3;
    report::Element& QRDBText1;
    report::Band& ChildBand1;
    report::Element& QRDBRichText1;
    report::Band& PageFooterBand1;
    report::Element& QRSysData1;
    report::Element& QRSysData2;
};
