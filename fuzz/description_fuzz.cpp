// Any bytes as an imported description (HTML, Pango markup, Markdown, plain text, chosen by the
// first byte) through Qt's readers and the RTF writer; the RTF written must read back. And any
// bytes as a stored description through the HTML export.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Description.h"
#include "HtmlText.h"
#include "QtFuzzSupport.h"
#include "richtext/RtfReader.h"

namespace {

class NullSink : public richtext::RtfSink {
  public:
    void Text(std::u16string_view, const richtext::TextFormat&) override {}
    void EndParagraph(const richtext::ParagraphFormat&, const richtext::TextFormat&) override {}
    void StartParagraph() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qtfuzz::StartApplication();
    if (size == 0) return 0;
    static constexpr exchange::TextKind kKinds[] = {
        exchange::TextKind::Html, exchange::TextKind::Pango, exchange::TextKind::Markdown,
        exchange::TextKind::Plain, exchange::TextKind::Guess};
    const exchange::TextKind kind = kKinds[data[0] % 5];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        const std::string rtf = exchange::StoredDescription(text, kind);
        if (!rtf.empty() && kind != exchange::TextKind::Guess) {
            NullSink sink;
            richtext::ReadRtf(rtf, sink);  // throws if what we wrote is not RTF
        }
    } catch (const exchange::DescriptionError&) {
    } catch (const richtext::RtfError&) {
        std::fprintf(stderr, "description_fuzz: the RTF written does not read back\n");
        std::abort();
    }
    const std::string html = exchange::DescriptionHtml(text);
    if (html.find("<script") != std::string::npos) std::abort();
    return 0;
}
