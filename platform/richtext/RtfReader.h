// The RTF reader: a tolerant, bounds-safe parser of RTF 1.x as a rich-text control writes it.
//
// It reports the document as a stream of runs and paragraph ends to an RtfSink. Paragraph ends
// are reported at each \par; the next paragraph is started only when something follows, so the
// \par that a control writes after its last paragraph adds no empty paragraph at the end.
//
// Text arrives in UTF-16. \'hh bytes decode by the code page of the run's font (\cpg, then
// \fcharset) or of the document (\ansicpg, \mac, \pc, \pca; Windows-1250 when the file names none,
// as our own descriptions are). In double-byte code pages a lead byte and its trail byte make one
// character, whether written as \'hh or as themselves; a lead byte that no trail byte follows gives
// U+FFFD. \uN is read with its fallback skipped as \ucN says. \line arrives as U+2028 and \tab as
// U+0009; control characters that would start a paragraph of their own (CR, LF, U+2029) arrive as
// U+2028 too, so a run never splits a paragraph.
//
// What a reader of the document sees arrives as text, whoever produced it: the shown result of a
// field (never its instruction), note marks (\chftn: footnotes 1, 2, 3 and endnotes i, ii, iii
// unless \ftnn..., \aftnn..., \ftnstart, \aftnstart say otherwise; the notes themselves stay out),
// and list numbers. Text written twice, in the document's code page and in Unicode
// ({\upr{...}{\*\ud{...}}}), arrives once, from its Unicode version. A paragraph's number comes
// from its \listtext or \pntext group when that writes one out, otherwise from the list tables
// (\ls, \ilvl) or its {\*\pn} group.
#pragma once

#include <stdexcept>
#include <string_view>

#include "richtext/RtfFormat.h"

namespace richtext {

class RtfError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class RtfSink {
  public:
    virtual ~RtfSink() = default;
    // A run of text in one format; never empty.
    virtual void Text(std::u16string_view text, const TextFormat& format) = 0;
    // The current paragraph ends with `format`; `mark` is the format of its paragraph mark.
    virtual void EndParagraph(const ParagraphFormat& format, const TextFormat& mark) = 0;
    // A new paragraph starts after the one that last ended; comes before its first content.
    virtual void StartParagraph() = 0;
};

// Groups may nest this deep; deeper nesting is an error.
inline constexpr int kMaxRtfDepth = 1000;

// True when the bytes begin with "{\rtf".
bool LooksLikeRtf(std::string_view bytes);

// What a control word does to the document's text, for scanners that must agree with the reader
// (a control word of a group being skipped does nothing, whatever its role).
enum class WordRole {
    None,            // formatting, tables, unknown words: no text
    Destination,     // the rest of its group is not text
    Break,           // ends a paragraph or a line
    Character,       // one character of text
    Special,         // \u, \v, \bin: changes which bytes or characters are text
    TextVersions,    // \upr in text: the rest of its group is not text, but for its \ud part
    UnicodeVersion,  // \ud: in a \upr group, the rest of its group is text
};
WordRole RoleOfControlWord(std::string_view word);

// Reads the document in `rtf` into `sink`. Bytes after the outermost group's end are ignored and
// a missing closing brace at the end is tolerated. Throws RtfError when the bytes do not begin
// with "{\rtf" or the groups nest deeper than kMaxRtfDepth; the sink may have received part of
// the document by then.
void ReadRtf(std::string_view rtf, RtfSink& sink);

}  // namespace richtext
