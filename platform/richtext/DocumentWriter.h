// Writing a QTextDocument as RTF, walking its blocks and their fragments.
//
// The RTF is Windows-1250 ("\ansicpg1250", fonts with "\fcharset238"): characters that
// Windows-1250 holds are written as themselves (ASCII) or as \'hh, every other character as \uN
// with "?" for readers that cannot take it (\uc1). Kept: paragraphs with their alignment, indents
// and spacing; line breaks; tabs; bold, italic, underline, strike-out; font names and sizes
// (\fs, half-points); colours; superscript and subscript (\super, \sub, \nosupersub); raised and
// lowered text (\up, \dn, half-points); capitals and small capitals (\caps, \scaps); a
// background colour (\highlight). Formats that a run leaves unset are written as the
// document's default font and the automatic colour, so the bytes do not depend on who reads them.
// Every paragraph ends with \par, as a rich-text control writes it.
#pragma once

#include <QTextDocument>
#include <string>

namespace richtext {

std::string WriteRtf(const QTextDocument& document);

}  // namespace richtext
