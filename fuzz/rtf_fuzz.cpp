// Any bytes go to the RTF reader, the plain-text extractor and the search's quick test. Besides
// not crashing or hanging, the reader must keep its promises to the document builder: no empty
// runs, no character that would split a paragraph inside a run, paragraphs started only after one
// has ended; and the quick test must let through every piece of the plain text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "richtext/PlainText.h"
#include "richtext/RtfReader.h"
#include "richtext/TextSieve.h"

namespace {

[[noreturn]] void Crash(const char* what) {
    std::fprintf(stderr, "rtf_fuzz: %s\n", what);
    std::abort();
}

class CheckingSink : public richtext::RtfSink {
  public:
    void Text(std::u16string_view text, const richtext::TextFormat& format) override {
        if (text.empty()) Crash("empty run");
        for (char16_t ch : text)
            if (ch == u'\r' || ch == u'\n' || ch == 0x2029) Crash("paragraph break inside a run");
        if (format.halfPoints < 0) Crash("negative size");
        open_ = true;
    }
    void EndParagraph(const richtext::ParagraphFormat&, const richtext::TextFormat&) override {
        if (!open_) Crash("paragraph ended twice");
        open_ = false;
    }
    void StartParagraph() override {
        if (open_) Crash("paragraph started before the last one ended");
        open_ = true;
    }

  private:
    bool open_ = true;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckingSink sink;
    try {
        richtext::ReadRtf(bytes, sink);
    } catch (const richtext::RtfError&) {
    }
    const std::u16string text = richtext::PlainTextUtf16(bytes);
    for (char16_t ch : text)
        if (ch == 0x2028 || ch == 0x2029 || ch == 0x00A0)
            Crash("view character left in plain text");
    if (!richtext::LooksLikeRtf(bytes) && text.size() > size) Crash("plain text longer than bytes");
    richtext::PlainTextUtf8(bytes);
    // Pieces of the plain text at places and lengths taken from the input itself.
    for (std::size_t i = 0; i < 3 && !text.empty() && size > i; ++i) {
        const std::size_t from = (data[i] * 131u + i * 7919u) % text.size();
        const std::u16string_view piece = std::u16string_view(text).substr(from, 1 + data[i] % 6);
        for (const bool matchCase : {true, false}) {
            richtext::TextSieve sieve(piece, matchCase);
            if (!sieve.MayContain(bytes)) Crash("quick test turned away a piece of the plain text");
        }
    }
    return 0;
}
