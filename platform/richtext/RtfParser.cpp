// The parser: groups, control symbols and words, destinations, and the text they make.
#include "richtext/RtfParser.h"

namespace richtext::rtf {
namespace {

// The size \plain restores: RTF's default of 12 points.
constexpr int kPlainHalfPoints = 24;
// \up and \dn in half-points: what a bare word moves text by, and the most taken.
constexpr int kDefaultRaise = 6;
constexpr int kMaxRaise = 3276;

// Never returns, which is why SkipGroup can end with a call to it.
[[noreturn]] void NestedTooDeeply() {
    throw RtfError("RTF groups are nested too deeply");
}
}  // namespace

void Parser::Run() {
    for (;;) {
        const Token token = tokens_.Next();
        switch (token.kind) {
            case TokenKind::End:
                return Finish();  // truncated: no closing brace
            case TokenKind::GroupOpen:
                skipCount_ = 0;
                OpenGroup();
                break;
            case TokenKind::GroupClose:
                skipCount_ = 0;
                if (CloseGroup()) return;
                break;
            case TokenKind::Word:
                ControlWord(token.word);
                // Once a word has made the group one to skip, its remaining bytes are passed over
                // in one go instead of token by token.
                if (state_.destination == Destination::Skip && !SkipGroup()) return Finish();
                break;
            case TokenKind::Binary:
                SkipBinary();
                break;
            case TokenKind::Symbol:
                ControlSymbol(token);
                break;
            case TokenKind::Hex:
                HexEscape(token.hex);
                break;
            case TokenKind::Text:
                PlainBytes(token.text);
                break;
            case TokenKind::ControlByte:
                // Goes in as unescaped, so in text TextByte drops it if it is below 0x20 and not a
                // tab, yet it still counts as a fallback character.
                TextByte(static_cast<unsigned char>(token.byte), false);
                break;
        }
    }
}

// PlainBytes, ControlSymbol, HexEscape and ControlWord are the steps of Run's loop, called from
// it alone. In one file with the whole parser they were folded into the loop; now that the parser
// has its files and external linkage the compiler no longer does so by itself, and the reader,
// which reads every description a search cannot rule out, was 8% slower.
[[gnu::always_inline]] inline void Parser::PlainBytes(std::string_view span) {
    // One byte is one fallback character: with one left to skip, "?abc" leaves "abc".
    while (!span.empty() && skipCount_ > 0) {
        --skipCount_;
        span.remove_prefix(1);
    }
    if (span.empty()) return;
    if (state_.destination != Destination::Text) {
        for (const char c : span) TextByte(static_cast<unsigned char>(c), false);
        return;
    }
    // Comes after the skipping above, so hidden text still uses up its fallback characters.
    if (state_.chars.hidden) return;
    const CodePage& page = CurrentPage();
    // These need the slow path: double-byte text pairs its bytes, a waiting lead byte must meet
    // the next one, and number text is set aside in numberText_ instead of going to run_.
    if (page.IsDoubleByte() || pendingLead_ >= 0 || state_.numberText) {
        for (const char c : span) TextByte(static_cast<unsigned char>(c), false);
        return;
    }
    // The first character takes the full path, which may write the paragraph's number, start a
    // paragraph or flush a run of another format. After it run_ has the current format, which
    // cannot change within the span, so the rest is appended directly.
    AppendChar(page.ToUnicode(static_cast<unsigned char>(span.front())));
    for (const char c : span.substr(1))
        run_.push_back(page.ToUnicode(static_cast<unsigned char>(c)));
}

void Parser::OpenGroup() {
    if (static_cast<int>(stack_.size()) >= kMaxRtfDepth) NestedTooDeeply();
    // A lead byte must not pair with a byte on the other side of a brace; it becomes U+FFFD here.
    FlushLead();
    // The inner group starts with a copy of all the outer one's settings, and closing it restores
    // them.
    stack_.push_back(state_);
    // The destination is inherited but not started here. Without this, a plain group inside a \pn
    // group would end the numbering when it closed.
    state_.startsDestination = false;
    starred_ = false;
}

bool Parser::CloseGroup() {
    starred_ = false;
    FlushLead();
    // The first brace pushed the initial state, so a size of 1 means the outermost group; 0 is a
    // closing brace with no group open. Finish needs state_ as it stands, so nothing is popped.
    if (stack_.size() <= 1) {
        Finish();
        return true;
    }
    const GroupState closed = std::move(state_);
    // Restored before EndDestination runs, since what that writes to state_ would otherwise be
    // lost with the closed group.
    state_ = std::move(stack_.back());
    stack_.pop_back();
    if (closed.startsDestination) EndDestination(closed.destination);
    return false;
}

void Parser::Finish() {
    FlushLead();
    // A number written in the file is kept even if no text follows it. A number from a list alone
    // is not added to such an unfinished paragraph.
    if (!numbered_ && !numberText_.empty()) NumberParagraph();
    Flush();
    // After a final \par nothing is open, so no empty paragraph is added. An empty document still
    // ends one, as paragraphEnded_ starts out false.
    if (!paragraphEnded_) sink_.EndParagraph(state_.paragraph, Resolve(state_.chars));
    paragraphEnded_ = true;
}

[[gnu::always_inline]] inline void Parser::ControlSymbol(const Token& token) {
    if (skipCount_ > 0) {
        --skipCount_;
        return;
    }
    switch (token.symbol) {
        case Symbol::Literal:
            return TextByte(static_cast<unsigned char>(token.byte), false);
        case Symbol::Star:
            // Holds for the next control word only; that word or a brace clears it.
            starred_ = true;
            return;
        case Symbol::NoBreakSpace:
            return AppendChar(0x00A0);
        case Symbol::NoBreakHyphen:
            return AppendChar(0x2011);
        case Symbol::Break:
            return EndParagraph();
        case Symbol::Hex:
        case Symbol::Nothing:
            return;
    }
}

[[gnu::always_inline]] inline void Parser::HexEscape(int value) {
    if (skipCount_ > 0) {
        --skipCount_;
        return;
    }
    // Escaped bytes below 0x20 are let through: a \leveltext begins with its length as such a
    // byte, \'02 for two characters. A negative value makes no text, though it has counted as a
    // fallback character above.
    if (value >= 0) TextByte(static_cast<unsigned char>(value), true);
}

[[gnu::always_inline]] inline void Parser::ControlWord(const WordToken& token) {
    const bool hasParam = token.HasParam();
    const long long param = token.Param();

    const WordInfo info = LookUp(token.word);
    // A whole control word counts as one fallback character and has no effect.
    if (skipCount_ > 0) {
        --skipCount_;
        starred_ = false;
        return;
    }
    const bool starred = starred_;
    starred_ = false;
    if (state_.destination == Destination::Skip) return;
    // Tried before the current destination's own words, since a word that opens a destination is
    // handled alike wherever it stands.
    if (StartsDestination(info.word, starred)) return;
    switch (state_.destination) {
        case Destination::FontTable:
            return FontTableWord(info.word, param);
        case Destination::ColorTable:
            return ColorTableWord(info.word, param);
        case Destination::Text:
        case Destination::TextVersions:  // what it sets holds for the Unicode version too
            return TextWord(info, hasParam, param);
        case Destination::LevelText:
        case Destination::NumberBefore:
        case Destination::NumberAfter:
            // In these groups only words that make a character or decide how bytes are decoded
            // matter; formatting is ignored.
            if (info.word == Word::Unicode || info.word == Word::UnicodeSkip ||
                info.word == Word::Font || info.word == Word::Character)
                return TextWord(info, hasParam, param);
            return;
        default:
            return NumberingWord(info, param);
    }
}

bool Parser::SkipGroup() {
    // The levels still free, so that skipped groups meet the same limit as those opened by
    // OpenGroup.
    const int deeper = kMaxRtfDepth - static_cast<int>(stack_.size());
    switch (tokens_.SkipGroup(deeper, [](const Token&) { return false; })) {
        case Skipped::Closed:
        case Skipped::Stopped:
            return true;
        case Skipped::End:
            return false;
        case Skipped::TooDeep:
            break;
    }
    NestedTooDeeply();
}

// A child outside its parent, such as \listlevel outside a list, turns the group into a skipped
// one, so stray definitions are never stored. The result is always true, for StartsDestination to
// pass on.
bool Parser::Inside(Destination parent, Destination child) {
    state_.destination = state_.destination == parent ? child : Destination::Skip;
    state_.startsDestination = true;
    return true;
}

// True when the word was used up by opening a destination; false sends it on to be read as an
// ordinary word. Working fields are cleared here, at the start, because EndDestination moves their
// contents away at the end.
bool Parser::StartsDestination(Word word, bool starred) {
    switch (word) {
        case Word::ListTable:
            return Inside(Destination::Text, Destination::ListTable);
        case Word::ListOverrideTable:
            return Inside(Destination::Text, Destination::ListOverrideTable);
        case Word::List:
            list_ = ListDefinition{};
            return Inside(Destination::ListTable, Destination::List);
        case Word::ListLevel:
            level_ = ListLevel{};
            return Inside(Destination::List, Destination::ListLevel);
        case Word::LevelText:
            collected_.clear();
            return Inside(Destination::ListLevel, Destination::LevelText);
        case Word::ListOverride:
            overrideNumber_ = overrideList_ = 0;
            return Inside(Destination::ListOverrideTable, Destination::ListOverride);
        case Word::OldStyleNumbering:
            oldStyle_ = OldStyleNumbering{};
            return Inside(Destination::Text, Destination::OldStyleNumbering);
        case Word::NumberBefore:
            collected_.clear();
            return Inside(Destination::OldStyleNumbering, Destination::NumberBefore);
        case Word::NumberAfter:
            collected_.clear();
            return Inside(Destination::OldStyleNumbering, Destination::NumberAfter);
        case Word::FieldResult:
            return false;  // shown, even where a writer marks it as optional
        case Word::TextVersions:
            if (state_.destination != Destination::Text) break;
            state_.destination = Destination::TextVersions;
            state_.startsDestination = true;
            return true;
        case Word::UnicodeVersion:
            if (state_.destination != Destination::TextVersions) break;
            // Back to text inside a group whose own bytes are dropped: this is how only the
            // Unicode version of the two is shown.
            state_.destination = Destination::Text;
            state_.startsDestination = true;
            return true;
        default:
            break;
    }
    if (word == Word::FontTable) {
        state_.destination = Destination::FontTable;
    } else if (word == Word::ColorTable) {
        state_.destination = Destination::ColorTable;
        // A later colour table replaces the earlier one instead of adding to it.
        colors_.clear();
        pendingColor_ = Rgb{};
        pendingColorSet_ = false;
        TablesChanged();
    } else if (starred || word == Word::SkippedDestination) {
        state_.destination = Destination::Skip;
    } else {
        return false;
    }
    return true;
}

// Its bytes, which the tokenizer has passed over, stand for one fallback character of \u.
void Parser::SkipBinary() {
    // However long the data, it counts as one.
    if (skipCount_ > 0) --skipCount_;
}

void Parser::TextWord(WordInfo info, bool hasParam, long long param) {
    // \b and \b1 switch bold on, \b0 switches it off.
    const bool on = !hasParam || param != 0;
    CharState& chars = state_.chars;
    ParagraphFormat& para = state_.paragraph;
    const int twips = Clamp(param, -31680, 31680);
    switch (info.word) {
        case Word::Par:
            return EndParagraph();
        case Word::Line:
            return AppendChar(0x2028);
        case Word::Tab:
            return AppendChar(u'\t');
        case Word::Character:
            return AppendChar(info.character);
        case Word::Unicode:
            return UnicodeChar(param);
        case Word::UnicodeSkip:
            state_.unicodeSkip = Clamp(param, 0, 1 << 20);
            return;
        case Word::Bold:
            chars.bold = on;
            return;
        case Word::Italic:
            chars.italic = on;
            return;
        case Word::StrikeOut:
            chars.strikeOut = on;
            return;
        case Word::Underline:
            chars.underline = on;
            return;
        case Word::UnderlineNone:
            chars.underline = false;
            return;
        case Word::Hidden:
            chars.hidden = on;
            return;
        case Word::Font:
            // INT_MIN is kept out because pageFont_ starts with it: a font of that number would
            // look as if its page had been found already, and CurrentPage would follow a null
            // page_.
            chars.font = Clamp(param, INT_MIN + 1, INT_MAX);
            return;
        case Word::FontSize:
            chars.halfPoints = Clamp(param, 0, 3276);
            return;
        case Word::Color:
            chars.color = Clamp(param, 0, INT_MAX);
            return;
        case Word::Superscript:
            // Super- and subscript share one field, so the later word wins and \super0 also ends a
            // subscript.
            chars.script = on ? Script::Super : Script::Normal;
            return;
        case Word::Subscript:
            chars.script = on ? Script::Sub : Script::Normal;
            return;
        case Word::NoSuperSub:
            chars.script = Script::Normal;
            return;
        case Word::Up:
            chars.raise = hasParam ? Clamp(param, 0, kMaxRaise) : kDefaultRaise;
            return;
        case Word::Down:
            // Lowering is a negative raise: \dn4 gives -4, and \dn0 returns to the baseline,
            // unlike a bare \dn.
            chars.raise = hasParam ? -Clamp(param, 0, kMaxRaise) : -kDefaultRaise;
            return;
        case Word::Caps:
            chars.caps = on;
            return;
        case Word::SmallCaps:
            chars.smallCaps = on;
            return;
        case Word::Highlight:
            chars.highlight = Clamp(param, 0, INT_MAX);
            return;
        case Word::Shading:
            chars.shading = Clamp(param, 0, INT_MAX);
            return;
        case Word::Plain:
            // RTF's defaults, which differ from the start of a document in the size: text
            // with no size at all takes the control's font, text after \plain 12 points.
            chars = CharState{};
            chars.halfPoints = kPlainHalfPoints;
            return;
        case Word::Pard:
            para = ParagraphFormat{};
            // Takes the paragraph out of its list as well. \par does not, so following paragraphs
            // stay numbered until a \pard.
            state_.numbering = Numbering{};
            return;
        case Word::AlignLeft:
            para.alignment = Alignment::Left;
            return;
        case Word::AlignCenter:
            para.alignment = Alignment::Center;
            return;
        case Word::AlignRight:
            para.alignment = Alignment::Right;
            return;
        case Word::AlignJustify:
            para.alignment = Alignment::Justify;
            return;
        case Word::LeftIndent:
            para.leftIndent = twips;
            return;
        case Word::RightIndent:
            para.rightIndent = twips;
            return;
        case Word::FirstLineIndent:
            para.firstLineIndent = twips;
            return;
        case Word::SpaceBefore:
            para.spaceBefore = twips;
            return;
        case Word::SpaceAfter:
            para.spaceAfter = twips;
            return;
        case Word::AnsiCodePage:
            return SetCodePage(Clamp(param, 0, 65535));
        case Word::MacCodePage:
            return SetCodePage(10000);
        case Word::PcCodePage:
            return SetCodePage(437);
        case Word::PcaCodePage:
            return SetCodePage(850);
        case Word::ListOverrideNumber:
            // A negative number becomes 0, which means no list.
            state_.numbering.listOverride = Clamp(param, 0, INT_MAX);
            return;
        case Word::ListLevelNumber:
            state_.numbering.listLevel = Clamp(param, 0, kListLevels - 1);
            return;
        case Word::NumberText:
            // Lasts until the group closes; Put sends its characters to numberText_, where
            // NumberParagraph finds them.
            state_.numberText = true;
            return;
        case Word::FootnoteMark:
            return NoteMark();
        case Word::FootnoteFormat:
            footnotes_.style = static_cast<NumberStyle>(info.character);
            return;
        case Word::EndnoteFormat:
            endnotes_.style = static_cast<NumberStyle>(info.character);
            return;
        case Word::FootnoteStart:
            footnotes_.start = Clamp(param, 0, 32767);
            return;
        case Word::EndnoteStart:
            endnotes_.start = Clamp(param, 0, 32767);
            return;
        case Word::DefaultFont:
            defaultFont_ = Clamp(param, INT_MIN + 1, INT_MAX);
            // Text without a font of its own uses the default one, so formats resolved earlier may
            // no longer hold.
            TablesChanged();
            return;
        default:
            return;
    }
}

void Parser::UnicodeChar(long long value) {
    if (value < 0) value += 65536;
    if (value >= 0 && value <= 0xFFFF) {
        AppendChar(static_cast<char16_t>(value));
    } else if (value > 0xFFFF && value <= 0x10FFFF) {
        // 0x1F600 less 0x10000 is 0xF600; its upper bits 0x3D give 0xD83D and its lower ten bits
        // 0x200 give 0xDE00.
        value -= 0x10000;
        AppendChar(static_cast<char16_t>(0xD800 + (value >> 10)));
        AppendChar(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
    } else {
        AppendChar(0xFFFD);
    }
    skipCount_ = state_.unicodeSkip;
}

void Parser::TextByte(unsigned char byte, bool escaped) {
    if (skipCount_ > 0) {
        --skipCount_;
        return;
    }
    switch (state_.destination) {
        case Destination::Text:
        case Destination::LevelText:
        case Destination::NumberBefore:
        case Destination::NumberAfter:
            if (byte == '\t') return AppendChar(u'\t');
            // Line breaks in the source only wrap it and are no text. An escaped control byte is
            // meant as a character and stays.
            if (byte < 0x20 && !escaped) return;
            return PageByte(CurrentPage(), byte);
        case Destination::FontTable:
            return FontNameByte(byte, escaped);
        case Destination::ColorTable:
            if (byte == ';') {
                // An entry ended with no colour set is automatic. In "{\colortbl;\red255;}" the
                // first ';' adds such an entry at index 0, the second adds red at index 1, which
                // \cf1 picks.
                colors_.push_back(pendingColorSet_ ? std::optional<Rgb>(pendingColor_)
                                                   : std::nullopt);
                pendingColor_ = Rgb{};
                pendingColorSet_ = false;
                TablesChanged();
            }
            return;
        default:
            return;
    }
}

void Parser::AppendText(std::u16string_view text) {
    for (const char16_t ch : text) AppendChar(ch);
}

void Parser::Emit(char16_t ch, const CharState& chars) {
    // A paragraph starts with its first character, not at the \par before it, so a closing \par
    // leaves no empty paragraph behind.
    if (paragraphEnded_) {
        sink_.StartParagraph();
        paragraphEnded_ = false;
    }
    // A run has one format. What was gathered in the old one goes out before the new character is
    // added.
    if (!run_.empty() && !(runChars_ == chars)) Flush();
    if (run_.empty()) runChars_ = chars;
    run_.push_back(ch);
}

void Parser::EndParagraph() {
    if (state_.destination != Destination::Text) return;
    FlushLead();
    // An empty item of a list still shows its number.
    if (!numbered_) NumberParagraph();
    Flush();
    // Nothing was emitted since the last paragraph ended, so this one is empty and still has to be
    // started: the second \par of "\par\par" does this.
    if (paragraphEnded_) sink_.StartParagraph();
    // The properties in force at the \par apply to the whole paragraph, so they are given at its
    // end, after its text.
    sink_.EndParagraph(state_.paragraph, Resolve(state_.chars));
    paragraphEnded_ = true;
    numbered_ = false;
    // Handed over for the next paragraph's number; one paragraph without old-style numbering sets
    // it back to false.
    previousOldStyle_ = numberedOldStyle_;
    numberedOldStyle_ = false;
}

void Parser::Flush() {
    // The sink is never given an empty run.
    if (run_.empty()) return;
    sink_.Text(run_, Resolve(runChars_));
    run_.clear();
}

}  // namespace richtext::rtf
