// Which code page a byte of text is in.
#include "richtext/RtfParser.h"

namespace richtext::rtf {

// The font's own code page comes first, then that of its charset; the document's page serves when
// neither is found or there is no font.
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

void Parser::ChoosePage() {
    page_ = &PageOfFont(FindFont(state_.chars.font));
    // Remembers which font `page_` was chosen for.
    pageFont_ = state_.chars.font;
}

}  // namespace richtext::rtf
