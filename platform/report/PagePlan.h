// The result of the layout pass: which band of which record goes where on which page. Checkable
// without painting; the paint pass draws one page of it.
#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

namespace report {

class Band;

struct PlacedBand {
    const Band* band = nullptr;
    int64_t record = -1;       // position in key order; -1: none (header, footer, empty detail)
    int64_t detailNumber = 0;  // running number of the record; 0: none
    double topMm = 0;          // from the page's top edge
    double heightMm = 0;       // the room the band takes on this page
    // A band whose growing element is split across pages: the part of that element's text shown
    // here, in millimetres of the laid-out text from its top. textToMm < 0: to the end.
    double textFromMm = 0;
    double textToMm = -1;
    // A piece after the first one of a split band: only the growing text is drawn, from the top.
    bool continuation = false;
    QDateTime placedAt;  // for date-and-time elements

    bool IsSplit() const { return textFromMm > 0 || textToMm >= 0; }
};

struct PlannedPage {
    int number = 0;  // from 1
    std::vector<PlacedBand> bands;
};

struct PagePlan {
    QString title;
    std::vector<PlannedPage> pages;
};

}  // namespace report
