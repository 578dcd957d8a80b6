// The font and colour tables, and a run's format resolved through them.
#include "richtext/RtfParser.h"

namespace richtext::rtf {

// INT_MIN in currentFont_ means that no \f has named a font yet; \fcharset and \cpg are then
// dropped, having no entry to go to.
void Parser::FontTableWord(Word word, long long param) {
    if (word == Word::Font) {
        // The lower bound keeps a written number apart from that marker: \f-2147483648 is stored
        // as -2147483647.
        currentFont_ = Clamp(param, INT_MIN + 1, INT_MAX);
        fonts_[currentFont_] = FontEntry{};
        TablesChanged();
    } else if (word == Word::Charset && currentFont_ != INT_MIN) {
        fonts_[currentFont_].charset = Clamp(param, 0, 255);
        TablesChanged();
    } else if (word == Word::FontCodePage && currentFont_ != INT_MIN) {
        fonts_[currentFont_].codePage = Clamp(param, 0, 65535);
        TablesChanged();
    }
}

void Parser::ColorTableWord(Word word, long long param) {
    const int value = Clamp(param, 0, 255);
    switch (word) {
        case Word::Red:
            pendingColor_.red = value;
            break;
        case Word::Green:
            pendingColor_.green = value;
            break;
        case Word::Blue:
            pendingColor_.blue = value;
            break;
        default:
            return;
    }
    pendingColorSet_ = true;
}

void Parser::FontNameByte(unsigned char byte, bool escaped) {
    auto it = fonts_.find(currentFont_);
    if (it == fonts_.end() || it->second.nameDone) return;
    TablesChanged();
    // An escaped ';' belongs to the name; a plain one closes it, and later bytes are ignored until
    // \f starts a fresh entry.
    if (byte == ';' && !escaped) {
        it->second.nameDone = true;
    } else if (byte >= 0x20 || escaped) {
        if (it->second.nameBytes.size() < 256) it->second.nameBytes.push_back(char(byte));
    }
}

FontEntry* Parser::FindFont(int font) {
    auto it = fonts_.find(EffectiveFont(font));
    return it == fonts_.end() ? nullptr : &it->second;
}

// Must accompany each change to the fonts: it drops the resolved format and, through the new
// generation, makes each decoded name stale.
void Parser::TablesChanged() {
    pageFont_ = INT_MIN;
    resolvedValid_ = false;
    ++generation_;
}

// The bytes are decoded only on request, since a \fcharset or \cpg read after them may change the
// page; the result is kept until the next generation.
const std::u16string& Parser::NameOf(FontEntry& font) const {
    if (font.nameGeneration == generation_) return font.name;
    std::u16string name;
    PageOfFont(&font).Decode(font.nameBytes, name);
    const auto first = name.find_first_not_of(u' ');
    const auto last = name.find_last_not_of(u' ');
    font.name =
        first == std::u16string::npos ? std::u16string() : name.substr(first, last - first + 1);
    font.nameGeneration = generation_;
    return font.name;
}

// The result lives in resolved_, so a call with other properties overwrites what an earlier
// reference shows.
const TextFormat& Parser::Resolve(const CharState& chars) {
    if (resolvedValid_ && resolvedChars_ == chars) return resolved_;
    TextFormat& format = resolved_;
    format = TextFormat{};
    format.bold = chars.bold;
    format.italic = chars.italic;
    format.underline = chars.underline;
    format.strikeOut = chars.strikeOut;
    format.halfPoints = chars.halfPoints;
    format.script = chars.script;
    format.raise = chars.raise;
    format.capitals = chars.caps        ? Capitals::All
                      : chars.smallCaps ? Capitals::Small
                                        : Capitals::None;
    if (FontEntry* font = FindFont(chars.font)) format.fontName = NameOf(*font);
    format.color = ColorAt(chars.color);
    format.background = ColorAt(chars.highlight);
    // The highlight wins; the shading counts only where the highlight's index gives no colour.
    if (!format.background) format.background = ColorAt(chars.shading);
    resolvedChars_ = chars;
    resolvedValid_ = true;
    return format;
}

std::optional<Rgb> Parser::ColorAt(int index) const {
    // Index 0 means no colour, whatever the table's first entry holds; with three entries only 1
    // and 2 give one.
    if (index <= 0 || static_cast<std::size_t>(index) >= colors_.size()) return std::nullopt;
    return colors_[static_cast<std::size_t>(index)];
}

}  // namespace richtext::rtf
