// The entries report's form: holds the report for the whole run and is never shown.
#pragma once

#include <QWidget>

#include "Unit7Layout.h"

class TQRFrm3 : public QWidget, public EntriesReportLayout {
  public:
    TQRFrm3(db::ClientDataSet& cdsZB, QWidget* parent = nullptr)
        : QWidget(parent), EntriesReportLayout(cdsZB) {
        setObjectName(QStringLiteral("QRFrm3"));
    }
};
