/*
 * Builds the description box that the report layouts share, always 178.06 by 8.73 mm and filled
 * with the palette's Base colour as it is when called.
 */
#include "ReportElements.h"

#include <QGuiApplication>
#include <QPalette>

#include "db/BuiltInSchema.h"

namespace reports {

report::Element DescriptionElement(std::string name, double left, double top) {
    report::Element element = DataElement(std::move(name), report::ElementKind::DataRichText,
                                          db::kDescriptionField, left, top, 178.06, 8.73);
    element.font = Arial(10);
    element.background = QGuiApplication::palette().color(QPalette::Base);
    return element;
}

}  // namespace reports
