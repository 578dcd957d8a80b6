// Shorthands for the report layouts' element tables.
#pragma once

#include <QFont>
#include <QString>

#include "report/Report.h"

namespace reports {

inline report::Element ReportElement(std::string name, report::ElementKind kind, double left,
                                     double top, double width, double height) {
    report::Element element;
    element.name = std::move(name);
    element.kind = kind;
    element.leftMm = left;
    element.topMm = top;
    element.widthMm = width;
    element.heightMm = height;
    return element;
}

inline report::Element DataElement(std::string name, report::ElementKind kind, std::string field,
                                   double left, double top, double width, double height) {
    report::Element element = ReportElement(std::move(name), kind, left, top, width, height);
    element.field = std::move(field);
    return element;
}

// A page-number element: its fixed text, then the page number.
inline report::Element PageNumberElement(std::string name, QString text, double left, double top,
                                         double width, double height) {
    report::Element element =
        ReportElement(std::move(name), report::ElementKind::PageNumber, left, top, width, height);
    element.text = std::move(text);
    return element;
}

// The keys and entries reports' page: 10 mm margins, automatic paper source, page header and
// footer on every page, printed also when the store is empty.
inline report::Report& WithTenMillimetrePages(report::Report& report) {
    report.page.leftMm = report.page.topMm = report.page.rightMm = report.page.bottomMm = 10.0;
    report.page.paperSource = report::PaperSource::Automatic;
    report.options = {.firstPageHeader = true, .lastPageFooter = true, .printIfEmpty = true};
    return report;
}

inline QFont Arial(int points, bool bold = false, bool underline = false) {
    QFont font(QStringLiteral("Arial"), points);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

// The description box: base font Arial 10 points over the system's window colour.
report::Element DescriptionElement(std::string name, double left, double top);

}  // namespace reports
