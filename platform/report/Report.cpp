/*
 * Builds the report's bands and elements and finds them again by linear search. Child bands sit in
 * the same owning list as the others; a parent merely points at its child.
 */
#include "report/Report.h"

#include <stdexcept>

namespace report {

Element& Band::Add(Element element) {
    elements_.push_back(std::make_unique<Element>(std::move(element)));
    return *elements_.back();
}

const Element* Band::GrowingElement() const {
    for (const auto& element : elements_)
        if (element->Grows()) return element.get();
    return nullptr;
}

Band& Report::AddBand(std::string name, BandKind kind, double heightMm) {
    bands_.push_back(std::make_unique<Band>(std::move(name), kind, heightMm));
    return *bands_.back();
}

Band& Report::AddChild(Band& parent, std::string name, double heightMm) {
    // Checked before the band is made, so a refused call leaves no unchained band in the list.
    if (parent.child_) throw std::logic_error("band " + parent.Name() + " has a child already");
    Band& child = AddBand(std::move(name), BandKind::Child, heightMm);
    parent.child_ = &child;
    return child;
}

// The first band of the kind, in the order added, wins.
Band* Report::Find(BandKind kind) const {
    for (const auto& band : bands_)
        if (band->Kind() == kind) return band.get();
    return nullptr;
}

}  // namespace report
