// Tab-separated entries: one a line, the key, a tab, the description and optionally a tab and a
// picture file. Inside a field "\n" is a line break, "\t" a tab and "\\" a backslash; a backslash
// before anything else stands for itself. Lines are UTF-8, ending in LF or CR LF; empty lines are
// skipped.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "Item.h"
#include "Lines.h"

namespace exchange {

class TsvReader : public ItemSource {
  public:
    explicit TsvReader(std::istream& in) : input_(in) {}
    // Next gives the line; Prepare splits and checks it.
    bool Next(Item& item) override;
    void Prepare(Item& item) const override;

  private:
    ByteInput input_;
    std::string line_;
    long long lineNumber_ = 0;
};

// Splits one line into its fields, undoing the escapes (exposed for tests).
std::string UnescapeTsvField(std::string_view field);
std::string EscapeTsvField(std::string_view field);

// One line of the import's columns; the picture column only when `picture` is not empty.
void WriteTsvRow(std::ostream& out, std::string_view key, std::string_view text,
                 std::string_view picture);

}  // namespace exchange
