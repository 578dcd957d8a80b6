// Where a reading of the XML form stands between two constructs, enough for a parser to go on
// from there as if it had read everything before: the elements still open and the position.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace midas::packet {

struct XmlResume {
    std::vector<std::string> open;  // the names of the open elements, the root first
    bool rootClosed = false;        // the root element has ended: only white space may follow
    uint64_t line = 1;              // as expat counts: lines from 1, characters from 0
    uint64_t column = 0;
};

}  // namespace midas::packet
