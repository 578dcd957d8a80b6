// StarDict dictionaries: the .ifo description, the .idx index (each word in UTF-8 with a NUL,
// then the offset and size of its data, big-endian; 64-bit offsets when idxoffsetbits=64) and the
// .dict data (unpacked from .dict.dz by the caller). An entry's data is a sequence of typed
// fields, typed by sametypesequence or by a type letter before each field; lower-case types are
// text ended by a NUL (the last field of a sametypesequence ends with the data), upper-case ones
// carry their size. Kept: the text fields, m l t y k w as plain text, g as Pango markup, h and x
// as HTML; one paragraph each.
#pragma once

#include <cstdint>
#include <string>

#include "Item.h"

namespace exchange {

class StarDictReader : public ItemSource {
  public:
    // SourceError when the .ifo is not a StarDict description.
    StarDictReader(std::string ifo, std::string idx, std::string dict);
    bool Next(Item& item) override;  // SourceError for an index entry outside the data

  private:
    void ReadFields(std::string_view data, Item& item) const;
    std::string idx_;
    std::string dict_;
    std::string types_;  // sametypesequence, or empty
    int offsetBytes_ = 4;
    std::size_t pos_ = 0;
    long long entry_ = 0;
};

}  // namespace exchange
