/*
 * Checks that the bytes begin as RTF, throwing RtfError otherwise, then runs one parser over them.
 */
#include "richtext/RtfReader.h"

#include "richtext/RtfParser.h"

namespace richtext {

bool LooksLikeRtf(std::string_view bytes) {
    return bytes.starts_with("{\\rtf");
}

void ReadRtf(std::string_view rtf, RtfSink& sink) {
    if (!LooksLikeRtf(rtf)) throw RtfError("The text is not in RTF");
    rtf::Parser(rtf, sink).Run();
}

}  // namespace richtext
