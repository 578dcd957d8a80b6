// Shorthands for the report layouts' element tables.
#pragma once

#include <QFont>
#include <QString>

#include "report/Report.h"

namespace zemboria {

// The measures are millimetres in the order left, top, width, height; as all four are doubles, the
// compiler accepts them swapped. Fields of report::Element not set here keep their defaults.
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

// The field name comes before the measures; the rest is filled in by ReportElement.
inline report::Element DataElement(std::string name, report::ElementKind kind, std::string field,
                                   double left, double top, double width, double height) {
    report::Element element = ReportElement(std::move(name), kind, left, top, width, height);
    element.field = std::move(field);
    return element;
}

// The size is in points, unlike the millimetres of the elements.
inline QFont Arial(int points, bool bold = false, bool underline = false) {
    QFont font(QStringLiteral("Arial"), points);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

// The description box: base font Arial 10 points over the system's window colour.
report::Element DescriptionElement(std::string name, double left, double top);

}  // namespace zemboria
