// The RTF reader's parser, one object per document read. Its work is spread over files by job:
// RtfParser.cpp (groups, words, destinations, text), RtfTables.cpp (fonts, colours, formats),
// RtfCodePages.cpp (code pages), RtfLists.cpp (lists, numbering, notes); RtfWords.h holds the
// control words it knows. Only the reader includes this.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "richtext/CodePage.h"
#include "richtext/ListNumbers.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfTokenizer.h"
#include "richtext/RtfWords.h"

namespace richtext::rtf {

enum class Destination {
    Text,
    Skip,
    FontTable,
    ColorTable,
    ListTable,
    List,
    ListLevel,
    LevelText,
    ListOverrideTable,
    ListOverride,
    OldStyleNumbering,  // {\*\pn ...}
    NumberBefore,       // \pntxtb
    NumberAfter,        // \pntxta
    TextVersions,       // {\upr ...}: only the Unicode version in it, {\*\ud ...}, is text
};

// The numbering of the paragraph, from its properties.
struct Numbering {
    int listOverride = 0;  // \ls; 0: none
    int listLevel = 0;     // \ilvl
    int oldStyle = -1;     // the paragraph's {\*\pn} group, an index into the parser's list
};

// The character format as the group holds it: indexes into the font and colour tables.
struct CharState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool hidden = false;
    int font = -1;  // -1: the document's default font (\deff)
    int halfPoints = 0;
    int color = 0;  // 0: automatic
    Script script = Script::Normal;
    int raise = 0;
    bool caps = false;  // \caps wins over \scaps where both are on
    bool smallCaps = false;
    int highlight = 0;  // \highlight, shown over \cb; 0: none
    int shading = 0;    // \cb
    bool operator==(const CharState&) const = default;
};

struct GroupState {
    Destination destination = Destination::Text;
    bool startsDestination = false;  // this group, not an outer one, started `destination`
    bool numberText = false;         // a \listtext or \pntext group: the number written out
    CharState chars;
    ParagraphFormat paragraph;
    Numbering numbering;
    int unicodeSkip = 1;  // \uc
};

struct FontEntry {
    std::string nameBytes;
    int charset = -1;
    int codePage = 0;  // \cpg
    bool nameDone = false;
    std::u16string name;               // decoded, blanks trimmed
    unsigned long nameGeneration = 0;  // the tables' generation that `name` was decoded in
};

inline int Clamp(long long value, int low, int high) {
    return static_cast<int>(std::clamp<long long>(value, low, high));
}

class Parser {
  public:
    Parser(std::string_view input, RtfSink& sink) : tokens_(input), sink_(sink) {}

    void Run();

  private:
    // groups, words, destinations and the text they make: RtfParser.cpp. The steps of Run's loop
    // are folded into it (RtfParser.cpp says why).
    // A run of text bytes, taken in one go.
    inline void PlainBytes(std::string_view span);
    void OpenGroup();
    // Passes over the rest of a group that holds nothing the document shows, up to its closing
    // brace: false when the bytes end first. Nothing in such a group changes what the parser
    // makes of the bytes after it.
    bool SkipGroup();
    // True when the outermost group has closed.
    bool CloseGroup();
    void Finish();
    inline void ControlSymbol(const Token& token);
    inline void HexEscape(int value);
    inline void ControlWord(const WordToken& token);
    // A destination that only exists inside `parent`.
    bool Inside(Destination parent, Destination child);
    bool StartsDestination(Word word, bool starred);
    void SkipBinary();
    void TextWord(WordInfo info, bool hasParam, long long param);
    void UnicodeChar(long long value);
    void TextByte(unsigned char byte, bool escaped);
    void AppendText(std::u16string_view text);
    inline void AppendChar(char16_t ch);
    inline void Put(char16_t ch);
    void Emit(char16_t ch, const CharState& chars);
    void EndParagraph();
    void Flush();
    // A byte of text in `page`: the lead byte of a double-byte character waits for its trail.
    inline void PageByte(const CodePage& page, unsigned char byte);
    // A lead byte that no trail byte followed.
    inline void FlushLead();

    // font and colour tables, formats: RtfTables.cpp
    void FontTableWord(Word word, long long param);
    void ColorTableWord(Word word, long long param);
    void FontNameByte(unsigned char byte, bool escaped);
    FontEntry* FindFont(int font);
    // The font and colour tables, the default font or the code page changed.
    void TablesChanged();
    const std::u16string& NameOf(FontEntry& font) const;
    // Runs mostly repeat the format before them; the last resolution is kept.
    const TextFormat& Resolve(const CharState& chars);
    // An entry of the colour table; none for 0, an automatic entry or one the table lacks.
    std::optional<Rgb> ColorAt(int index) const;
    int EffectiveFont(int font) const { return font != -1 ? font : defaultFont_; }

    // code pages: RtfCodePages.cpp
    // A font's \cpg, else its \fcharset, else the document's code page.
    const CodePage& PageOfFont(const FontEntry* font) const;
    void SetCodePage(int number);
    // The page of the current font; asked for every byte of text, looked up when the font changed.
    const CodePage& CurrentPage() {
        if (pageFont_ != state_.chars.font) ChoosePage();
        return *page_;
    }
    void ChoosePage();

    // lists, numbering and notes: RtfLists.cpp
    // Keeps what a table or numbering group described once the group has ended.
    void EndDestination(Destination destination);
    // The words that describe lists, their levels and old-style numbering.
    void NumberingWord(WordInfo info, long long param);
    // The mark of the note that follows it: {\footnote\ftnalt ...} makes it an endnote, counted on
    // its own.
    void NoteMark();
    bool NextNoteIsEndnote() const;
    // Writes the paragraph's number at its start, before its first content. A \listtext or
    // \pntext group that gives the number wins; some writers leave only blanks and a tab in it.
    void NumberParagraph();

    Tokenizer tokens_;
    RtfSink& sink_;

    std::vector<GroupState> stack_;
    GroupState state_;
    bool starred_ = false;
    int skipCount_ = 0;  // fallback characters still to skip after \u

    std::map<int, FontEntry> fonts_;
    int currentFont_ = INT_MIN;
    std::vector<std::optional<Rgb>> colors_;
    Rgb pendingColor_;
    bool pendingColorSet_ = false;
    int defaultFont_ = -1;
    int ansiCodePage_ = 1250;  // what our own descriptions are written in
    int pendingLead_ = -1;     // a lead byte waiting for its trail byte
    const CodePage* leadPage_ = nullptr;

    ListNumbers lists_;
    ListDefinition list_;  // the list, level and override being read
    ListLevel level_;
    int overrideNumber_ = 0;
    int overrideList_ = 0;
    OldStyleNumbering oldStyle_;
    std::vector<OldStyleNumbering> oldStyles_;  // every {\*\pn} group read
    std::u16string collected_;  // the text of a \leveltext, \pntxtb or \pntxta group
    std::vector<std::pair<CharState, char16_t>> numberText_;  // of a \listtext or \pntext group
    bool numbered_ = false;  // the current paragraph's number is written
    bool numberedOldStyle_ = false;
    bool previousOldStyle_ = false;  // the paragraph before had old-style numbering
    struct Notes {
        NumberStyle style;
        int start = 1;  // \ftnstart, \aftnstart
        int count = 0;
    };
    Notes footnotes_{NumberStyle::Decimal};
    Notes endnotes_{NumberStyle::LowerRoman};
    int pageFont_ = INT_MIN;  // the font that page_ was looked up for
    const CodePage* page_ = nullptr;

    CharState resolvedChars_;
    TextFormat resolved_;
    bool resolvedValid_ = false;
    unsigned long generation_ = 1;

    bool paragraphEnded_ = false;
    std::u16string run_;
    CharState runChars_;
};

// The steps that every character of text takes, here so that they inline into their callers.
inline void Parser::AppendChar(char16_t ch) {
    FlushLead();
    Put(ch);
}

inline void Parser::Put(char16_t ch) {
    if (state_.destination != Destination::Text) {
        const bool collecting = state_.destination == Destination::LevelText ||
                                state_.destination == Destination::NumberBefore ||
                                state_.destination == Destination::NumberAfter;
        if (collecting && collected_.size() < 256) collected_.push_back(ch);
        return;
    }
    if (state_.chars.hidden) return;
    if (ch == u'\r' || ch == u'\n' || ch == 0x2029) ch = 0x2028;
    if (ch == 0xFDD0 || ch == 0xFDD1) ch = 0xFFFD;
    if (state_.numberText) {
        numberText_.emplace_back(state_.chars, ch);
        return;
    }
    if (!numbered_) NumberParagraph();
    Emit(ch, state_.chars);
}

inline void Parser::PageByte(const CodePage& page, unsigned char byte) {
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

inline void Parser::FlushLead() {
    if (pendingLead_ < 0) return;
    pendingLead_ = -1;
    Put(0xFFFD);
}

}  // namespace richtext::rtf
