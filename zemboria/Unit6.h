// The keys report's form: holds the report for the whole run and is never shown.
#pragma once

#include <QWidget>

#include "Unit6Layout.h"

class TQRFrm2 : public QWidget, public KeysReportLayout {
  public:
    TQRFrm2(db::ClientDataSet& cdsZB, QWidget* parent = nullptr)
        : QWidget(parent), KeysReportLayout(cdsZB) {
        setObjectName(QStringLiteral("QRFrm2"));
    }
};
