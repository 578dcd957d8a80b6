// The keys report's layout (numbered list of keys), apart from its form so that cdstool can build
// it without widgets.
#pragma once

#include "report/Report.h"

class KeysReportLayout {
  public:
    explicit KeysReportLayout(db::ClientDataSet& cdsZB);

    report::Report QuickRep1;
    report::Band& PageHeaderBand1;
    report::Element& QRSysData5;
    report::Element& QRSysData6;
    report::Band& DetailBand1;
    report::Element& QRSysData1;
    report::Element& QRDBText1;
    report::Band& PageFooterBand1;
    report::Element& QRSysData4;
};
