// Which code page a byte of text is in, and double-byte characters.
#include "richtext/RtfParser.h"

namespace richtext::rtf {

void Parser::PageByte(const CodePage& page, unsigned char byte) {
    if (pendingLead_ >= 0) {
        const auto lead = static_cast<std::uint8_t>(pendingLead_);
        pendingLead_ = -1;
        if (const char16_t ch = leadPage_->ToUnicode(lead, byte)) return Put(ch);
        Put(0xFFFD);
    }
    if (page.IsLeadByte(byte)) {
        pendingLead_ = byte;
        leadPage_ = &page;
        return;
    }
    Put(page.ToUnicode(byte));
}

void Parser::FlushLead() {
    if (pendingLead_ < 0) return;
    pendingLead_ = -1;
    Put(0xFFFD);
}

const CodePage& Parser::PageOfFont(const FontEntry* font) const {
    if (font) {
        if (const CodePage* page = CodePage::Find(font->codePage)) return *page;
        if (const CodePage* page = CodePage::Find(CodePageOfCharset(font->charset))) return *page;
    }
    return CodePage::Get(ansiCodePage_);
}

void Parser::SetCodePage(int number) {
    ansiCodePage_ = number;
    TablesChanged();
}

const CodePage& Parser::CurrentPage() {
    if (pageFont_ != state_.chars.font) {
        page_ = &PageOfFont(FindFont(state_.chars.font));
        pageFont_ = state_.chars.font;
    }
    return *page_;
}

}  // namespace richtext::rtf
