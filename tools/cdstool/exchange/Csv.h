// Comma-separated entries (RFC 4180): the key, the description and optionally a picture file;
// fields with commas, quotes or line ends in double quotes, a quote inside them doubled. A first
// row "key,description" or "key,description,picture" (any letter case) is a header. UTF-8;
// records end in CR LF or LF; a line end inside a quoted field is a line break of the text.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "Item.h"
#include "Lines.h"

namespace exchange {

class CsvReader : public ItemSource {
  public:
    explicit CsvReader(std::istream& in) : input_(in) {}
    bool Next(Item& item) override;

  private:
    // One record's fields; false at the end of input. `problem` tells why the record is bad.
    bool ReadRecord(std::vector<std::string>& fields, std::string& problem);
    ByteInput input_;
    long long lineNumber_ = 1;  // the line the next record begins on
    bool first_ = true;
};

void WriteCsvRow(std::ostream& out, std::string_view key, std::string_view text,
                 std::string_view picture);

}  // namespace exchange
