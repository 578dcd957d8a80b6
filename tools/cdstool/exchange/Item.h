// What an import source yields: one entry as the source writes it, before the store's rules.
#pragma once

#include <stdexcept>
#include <string>

namespace exchange {

// How the description is written. Guess: "{\rtf" begins RTF, "<" begins HTML, anything else is
// plain text.
enum class TextKind { Guess, Plain, Rtf, Html, Pango, Markdown };

struct Item {
    std::string where;  // for messages: "line 12", "entry 3", "file a.md"
    std::string key;    // UTF-8
    std::string text;   // UTF-8, except Rtf: the RTF bytes as they are
    TextKind kind = TextKind::Guess;
    std::string picture;  // a picture file relative to the source's folder; empty: none
    std::string problem;  // not empty: the entry cannot be taken, and why
};

// The source as a whole cannot be read (bad offsets, a broken archive): nothing of it counts.
class SourceError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Entries one at a time, so a large source is never held whole beside the collection.
class ItemSource {
  public:
    virtual ~ItemSource() = default;
    // Fills `item` with the next entry; false at the end. Throws SourceError.
    virtual bool Next(Item& item) = 0;
    // Finishes what Next left for later: it may be called for many items at once, on other
    // threads. Next may leave the raw bytes in `text` for this.
    virtual void Prepare(Item&) const {}
};

}  // namespace exchange
