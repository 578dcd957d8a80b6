// The pictures report's form: holds the report for the whole run and is never shown.
#pragma once

#include <QWidget>

#include "Unit5Layout.h"

class TQRFrm1 : public QWidget, public PicturesReportLayout {
  public:
    TQRFrm1(db::ClientDataSet& cdsZB, QWidget* parent = nullptr)
        : QWidget(parent), PicturesReportLayout(cdsZB) {
        setObjectName(QStringLiteral("QRFrm1"));
    }
};
