// What a reader of the XML form hears from the parser, in document order: a start tag with its
// attributes, an end tag, and character data. The character data between two tags may come in
// any number of pieces; a listener must not depend on where they are cut.
#pragma once

#include <cstddef>

namespace midas::packet {

class XmlEvents {
  public:
    virtual ~XmlEvents() = default;
    // `attributes`: name, value, name, value, ..., nullptr; entity and character references
    // replaced and white space normalised as XML does for attributes.
    virtual void Start(const char* name, const char* const* attributes) = 0;
    virtual void End() = 0;
    virtual void Text(const char* text, size_t length) = 0;
};

}  // namespace midas::packet
