/*
 * Reads RTF in one pass and hands the sink runs of UTF-16 text with resolved formats, along with
 * the paragraph boundaries. Parser::Run splits the bytes into groups, control words and text;
 * control words change the current GroupState, which an opening brace saves and a closing brace
 * restores. The state's destination decides where text goes: into the document, into a font,
 * colour or list table, or nowhere. Characters gather in a run until the format changes or the
 * paragraph ends, and only then are table indexes turned into names and colours. Tables therefore
 * have to stand before the text that uses them.
 */
#include "richtext/RtfReader.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "richtext/CodePage.h"
#include "richtext/ListNumbers.h"

namespace richtext {
namespace {

// What the current group's content is for. TextByte and Put drop text in a destination they do not
// name, so a new value stays invisible until both know it.
enum class Destination {
    Text,
    // Nested groups inherit this value, so all they hold is dropped too. ControlWord still obeys
    // \bin there, or raw bytes would be read as braces.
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

// The size \plain restores: RTF's default of 12 points.
constexpr int kPlainHalfPoints = 24;
// \up and \dn in half-points: what a bare word moves text by, and the most taken.
constexpr int kDefaultRaise = 6;
constexpr int kMaxRaise = 3276;

// The character format as the group holds it: indexes into the font and colour tables.
struct CharState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool hidden = false;
    int font = -1;  // -1: the document's default font (\deff)
    // 0 until \fs sets it, which leaves the size to the view, unlike the 24 half-points that
    // \plain sets.
    int halfPoints = 0;
    int color = 0;  // 0: automatic
    Script script = Script::Normal;
    int raise = 0;
    bool caps = false;  // \caps wins over \scaps where both are on
    bool smallCaps = false;
    int highlight = 0;  // \highlight, shown over \cb; 0: none
    int shading = 0;    // \cb
    // Emit and Resolve compare whole states. A format field left out of the comparison would merge
    // runs that differ in it and give them a stale resolution.
    bool operator==(const CharState&) const = default;
};

// One level of the brace nesting. A '{' copies it, so a nested group starts with what its parent
// has set, and a '}' brings the parent's copy back.
struct GroupState {
    Destination destination = Destination::Text;
    bool startsDestination = false;  // this group, not an outer one, started `destination`
    bool numberText = false;         // a \listtext or \pntext group: the number written out
    CharState chars;
    ParagraphFormat paragraph;
    Numbering numbering;
    int unicodeSkip = 1;  // \uc
};

// An entry of the font table. The name is kept as raw bytes because the charset or code page that
// decodes it may be read after it.
struct FontEntry {
    std::string nameBytes;
    // -1 until \fcharset is read, so that charset 0 can be told from none given.
    int charset = -1;
    int codePage = 0;  // \cpg
    bool nameDone = false;
    std::u16string name;               // decoded, blanks trimmed
    unsigned long nameGeneration = 0;  // the tables' generation that `name` was decoded in
};

// The control words the reader knows.
enum class Word : std::uint8_t {
    // Also the result for a name that LookUp does not know. Such a word does nothing, unless a \*
    // before it makes its group a skipped one.
    Unknown,
    Bin,
    FontTable,
    ColorTable,
    SkippedDestination,
    FieldResult,
    TextVersions,
    UnicodeVersion,  // structure
    Font,
    Charset,
    Red,
    Green,
    Blue,
    FontCodePage,
    AnsiCodePage,
    MacCodePage,
    PcCodePage,
    PcaCodePage,
    DefaultFont,  // tables
    ListTable,
    List,
    ListLevel,
    LevelText,
    ListOverrideTable,
    ListOverride,
    ListId,
    LevelFormat,
    LevelStartAt,
    LevelFollow,
    ListOverrideNumber,
    ListLevelNumber,
    NumberText,
    OldStyleNumbering,
    NumberBefore,
    NumberAfter,
    NumberLevelBody,
    NumberLevelBullet,
    NumberLevel,
    NumberFormat,
    NumberStart,
    FootnoteMark,
    FootnoteFormat,
    EndnoteFormat,
    FootnoteStart,
    EndnoteStart,  // lists and notes
    Par,
    Line,
    Tab,
    Unicode,
    UnicodeSkip,
    Character,  // text
    Bold,
    Italic,
    StrikeOut,
    Underline,
    UnderlineNone,
    Hidden,
    FontSize,
    Color,
    Superscript,
    Subscript,
    NoSuperSub,
    Up,
    Down,
    Caps,
    SmallCaps,
    Highlight,
    Shading,
    Plain,
    Pard,
    AlignLeft,
    AlignCenter,
    AlignRight,
    AlignJustify,
    LeftIndent,
    RightIndent,
    FirstLineIndent,
    SpaceBefore,
    SpaceAfter,
};

// Names that differ only in a value share one Word and carry the value in `character`: \emdash and
// \endash are both Word::Character.
struct WordInfo {
    Word word = Word::Unknown;
    char16_t character = 0;  // for Word::Character; the NumberStyle for the number formats
};

using WordTable = std::unordered_map<std::string_view, WordInfo>;

// A name that is already in the table keeps its first meaning, since emplace does not overwrite.
void AddWords(WordTable& table, std::initializer_list<std::string_view> names, WordInfo info) {
    for (std::string_view name : names) table.emplace(name, info);
}

// The keys are views of string literals, which live as long as the program; a key built at run
// time would dangle.
WordTable MakeWordTable() {
    WordTable t;
    // Groups whose content is never shown.
    AddWords(t, {"aftncn",     "aftnsep",   "aftnsepc",
                 "annotation", "atnauthor", "atnid",
                 "bkmkend",    "bkmkstart", "colorschememapping",
                 "comment",    "datastore", "docvar",
                 "falt",       "fldinst",   "filetbl",
                 "footer",     "footerf",   "footerl",
                 "footerr",    "footnote",  "ftncn",
                 "ftnsep",     "ftnsepc",   "generator",
                 "header",     "headerf",   "headerl",
                 "headerr",    "info",      "latentstyles",
                 "nonshppict", "object",    "panose",
                 "pgdsctbl",   "pict",      "private",
                 "revtbl",     "rsidtbl",   "rxe",
                 "shp",        "shppict",   "stylesheet",
                 "tc",         "template",  "themedata",
                 "txe",        "userprops", "xe",
                 "xmlnstbl"},
             {Word::SkippedDestination});
    // The styles in this list are all reported as one plain underline, as TextFormat has a single
    // flag for it.
    AddWords(t,
             {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth",
              "ulthd", "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw",
              "ulwave"},
             {Word::Underline});
    // The end of a section, page or table row counts as a paragraph end.
    AddWords(t, {"par", "sect", "page", "row", "nestrow"}, {Word::Par});
    // A cell ends in a tab: a\cell b\cell\row gives a, tab, b, tab and then a paragraph end.
    AddWords(t, {"tab", "cell", "nestcell"}, {Word::Tab});
    AddWords(t, {"strike", "striked"}, {Word::StrikeOut});
    const std::pair<std::string_view, Word> single[] = {
        {"bin", Word::Bin},
        {"fonttbl", Word::FontTable},
        {"colortbl", Word::ColorTable},
        {"f", Word::Font},
        {"fcharset", Word::Charset},
        {"red", Word::Red},
        {"green", Word::Green},
        {"blue", Word::Blue},
        {"cpg", Word::FontCodePage},
        {"ansicpg", Word::AnsiCodePage},
        {"mac", Word::MacCodePage},
        {"pc", Word::PcCodePage},
        {"pca", Word::PcaCodePage},
        {"listtable", Word::ListTable},
        {"list", Word::List},
        {"listlevel", Word::ListLevel},
        {"leveltext", Word::LevelText},
        {"listoverridetable", Word::ListOverrideTable},
        {"listoverride", Word::ListOverride},
        {"listid", Word::ListId},
        {"levelnfc", Word::LevelFormat},
        {"levelnfcn", Word::LevelFormat},
        {"levelstartat", Word::LevelStartAt},
        {"levelfollow", Word::LevelFollow},
        {"ls", Word::ListOverrideNumber},
        {"ilvl", Word::ListLevelNumber},
        {"listtext", Word::NumberText},
        {"pntext", Word::NumberText},
        {"pn", Word::OldStyleNumbering},
        {"pntxtb", Word::NumberBefore},
        {"pntxta", Word::NumberAfter},
        {"pnlvlbody", Word::NumberLevelBody},
        {"pnlvlblt", Word::NumberLevelBullet},
        {"pnlvl", Word::NumberLevel},
        {"pnstart", Word::NumberStart},
        {"chftn", Word::FootnoteMark},
        {"ftnstart", Word::FootnoteStart},
        {"aftnstart", Word::EndnoteStart},
        {"fldrslt", Word::FieldResult},
        {"upr", Word::TextVersions},
        {"ud", Word::UnicodeVersion},
        {"deff", Word::DefaultFont},
        {"line", Word::Line},
        {"u", Word::Unicode},
        {"uc", Word::UnicodeSkip},
        {"b", Word::Bold},
        {"i", Word::Italic},
        {"ulnone", Word::UnderlineNone},
        {"v", Word::Hidden},
        {"fs", Word::FontSize},
        {"cf", Word::Color},
        {"super", Word::Superscript},
        {"sub", Word::Subscript},
        {"nosupersub", Word::NoSuperSub},
        {"up", Word::Up},
        {"dn", Word::Down},
        {"caps", Word::Caps},
        {"scaps", Word::SmallCaps},
        {"highlight", Word::Highlight},
        {"cb", Word::Shading},
        {"plain", Word::Plain},
        {"pard", Word::Pard},
        {"ql", Word::AlignLeft},
        {"qc", Word::AlignCenter},
        {"qr", Word::AlignRight},
        {"qj", Word::AlignJustify},
        {"li", Word::LeftIndent},
        {"ri", Word::RightIndent},
        {"fi", Word::FirstLineIndent},
        {"sb", Word::SpaceBefore},
        {"sa", Word::SpaceAfter},
    };
    for (const auto& [name, word] : single) t.emplace(name, WordInfo{word});
    const std::pair<std::string_view, char16_t> characters[] = {
        {"emdash", 0x2014},    {"endash", 0x2013},    {"emspace", 0x2003}, {"enspace", 0x2002},
        {"qmspace", 0x2005},   {"bullet", 0x2022},    {"lquote", 0x2018},  {"rquote", 0x2019},
        {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"zwj", 0x200D},     {"zwnj", 0x200C},
        {"ltrmark", 0x200E},   {"rtlmark", 0x200F},
    };
    for (const auto& [name, ch] : characters) t.emplace(name, WordInfo{Word::Character, ch});
    // Cardinal and ordinal words (\pncard, \pnord, \pnordt) fall back to decimal digits.
    const std::pair<std::string_view, NumberStyle> styles[] = {
        {"pndec", NumberStyle::Decimal},       {"pnucrm", NumberStyle::UpperRoman},
        {"pnlcrm", NumberStyle::LowerRoman},   {"pnucltr", NumberStyle::UpperLetter},
        {"pnlcltr", NumberStyle::LowerLetter}, {"pnord", NumberStyle::Decimal},
        {"pncard", NumberStyle::Decimal},      {"pnordt", NumberStyle::Decimal},
    };
    // The style travels in the char16_t field; NumberingWord casts it back to NumberStyle, and
    // TextWord does so for the note formats below.
    for (const auto& [name, style] : styles)
        t.emplace(name, WordInfo{Word::NumberFormat, static_cast<char16_t>(style)});
    const std::tuple<std::string_view, Word, NumberStyle> noteStyles[] = {
        {"ftnnar", Word::FootnoteFormat, NumberStyle::Decimal},
        {"ftnnalc", Word::FootnoteFormat, NumberStyle::LowerLetter},
        {"ftnnauc", Word::FootnoteFormat, NumberStyle::UpperLetter},
        {"ftnnrlc", Word::FootnoteFormat, NumberStyle::LowerRoman},
        {"ftnnruc", Word::FootnoteFormat, NumberStyle::UpperRoman},
        {"aftnnar", Word::EndnoteFormat, NumberStyle::Decimal},
        {"aftnnalc", Word::EndnoteFormat, NumberStyle::LowerLetter},
        {"aftnnauc", Word::EndnoteFormat, NumberStyle::UpperLetter},
        {"aftnnrlc", Word::EndnoteFormat, NumberStyle::LowerRoman},
        {"aftnnruc", Word::EndnoteFormat, NumberStyle::UpperRoman},
    };
    for (const auto& [name, word, style] : noteStyles)
        t.emplace(name, WordInfo{word, static_cast<char16_t>(style)});
    return t;
}

// Names are matched with their case, so \PAR is unknown although ControlWord reads it as a word.
WordInfo LookUp(std::string_view name) {
    // Built on the first call and then shared by the parser and RoleOfControlWord.
    static const WordTable table = MakeWordTable();
    const auto it = table.find(name);
    return it == table.end() ? WordInfo{} : it->second;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Expects a character that IsHexDigit accepts. Setting bit 0x20 folds upper case into lower: 'B'
// (0x42) becomes 'b' (0x62), which gives 11.
int HexValue(char c) {
    if (c <= '9') return c - '0';
    return (c | 0x20) - 'a' + 10;
}

// ASCII only, whatever the locale, so that bytes from 0x80 up end a control word and count as
// text.
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Takes the wide value so that the limits apply before the cast: with `high` at INT_MAX, 2^32 + 1
// becomes INT_MAX and not 1.
int Clamp(long long value, int low, int high) {
    return static_cast<int>(std::clamp<long long>(value, low, high));
}

// Reads one document, once: position, tables and list counters build up during Run and are not
// reset. It holds a view of the input and a reference to the sink, so both must outlive it.
class Parser {
  public:
    Parser(std::string_view input, RtfSink& sink) : in_(input), sink_(sink) {}

    // Ends at the brace that closes the outermost group, whatever follows it, or at the end of the
    // input.
    void Run() {
        while (pos_ < in_.size()) {
            const char c = in_[pos_++];
            switch (c) {
                case '{':
                    skipCount_ = 0;
                    OpenGroup();
                    break;
                case '}':
                    skipCount_ = 0;
                    if (CloseGroup()) return;
                    break;
                case '\\':
                    ControlSequence();
                    break;
                // A raw line end is layout of the RTF source: it gives no text and does not use up
                // a fallback character.
                case '\r':
                case '\n':
                    break;
                default:
                    // Steps back so that PlainBytes sees the whole span, this byte included.
                    --pos_;
                    PlainBytes();
            }
        }
        Finish();  // truncated: no closing brace
    }

    // Text bytes up to the next brace, backslash or control byte, taken in one go.
    void PlainBytes() {
        const std::size_t start = pos_;
        while (pos_ < in_.size()) {
            const unsigned char b = static_cast<unsigned char>(in_[pos_]);
            if (b == '{' || b == '}' || b == '\\' || b < 0x20) break;
            ++pos_;
        }
        // An empty span means that a control byte stands here. It is taken alone so that Run moves
        // on; in document text TextByte passes on a tab and drops the others.
        if (pos_ == start) return TextByte(static_cast<unsigned char>(in_[pos_++]), false);
        std::string_view span = in_.substr(start, pos_ - start);
        while (!span.empty() && skipCount_ > 0) {
            --skipCount_;
            span.remove_prefix(1);
        }
        if (span.empty()) return;
        // Tables and collected texts need a look at each byte, for instance for the ';' that ends
        // an entry.
        if (state_.destination != Destination::Text) {
            for (const char c : span) TextByte(static_cast<unsigned char>(c), false);
            return;
        }
        // Leaving here matches Put: hidden text neither starts a paragraph nor makes its number
        // appear.
        if (state_.chars.hidden) return;
        const CodePage& page = CurrentPage();
        // The fast path below needs one byte to be one character that goes straight into the run.
        // A double-byte page, a waiting lead byte or the text of a written number rules that out.
        if (page.IsDoubleByte() || pendingLead_ >= 0 || state_.numberText) {
            for (const char c : span) TextByte(static_cast<unsigned char>(c), false);
            return;
        }
        // The first character goes the full way, which opens the paragraph, writes its number and
        // flushes a run of another format. The others then belong to the same run and are added
        // directly.
        AppendChar(page.ToUnicode(static_cast<unsigned char>(span.front())));
        for (const char c : span.substr(1))
            run_.push_back(page.ToUnicode(static_cast<unsigned char>(c)));
    }

  private:
    void OpenGroup() {
        // Bounds the memory for input that keeps opening groups. Text may already have reached the
        // sink when this is thrown.
        if (static_cast<int>(stack_.size()) >= kMaxRtfDepth)
            throw RtfError("RTF groups are nested too deeply");
        // A lead byte does not wait across a brace. Its replacement character has to be written
        // while the state it was read in still holds.
        FlushLead();
        stack_.push_back(state_);
        // The nested group inherits the destination but did not start it; with the flag still set,
        // its closing brace would end the destination too early.
        state_.startsDestination = false;
        starred_ = false;
    }

    // True when the outermost group has closed.
    bool CloseGroup() {
        starred_ = false;
        FlushLead();
        // The saved state is not restored here, so that Finish closes the last paragraph with the
        // format inside the braces and not with the defaults.
        if (stack_.size() <= 1) {
            Finish();
            return true;
        }
        const GroupState closed = std::move(state_);
        state_ = std::move(stack_.back());
        stack_.pop_back();
        // Runs with the parent's state back in place: what EndDestination sets in state_ belongs
        // to the enclosing group.
        if (closed.startsDestination) EndDestination(closed.destination);
        return false;
    }

    // Keeps what a table or numbering group described once the group has ended.
    void EndDestination(Destination destination) {
        switch (destination) {
            case Destination::List:
                return lists_.AddList(std::move(list_));
            case Destination::ListLevel:
                // Levels are kept in the order read, and those beyond kListLevels are dropped.
                if (list_.levels.size() < kListLevels) list_.levels.push_back(std::move(level_));
                return;
            case Destination::LevelText:
                // The first character is the length of the text; a ';' ends the group.
                level_.text.clear();
                // \'02\'00.; collects the characters 2, 0, '.' and ';', so substr(1, 2) keeps 0
                // and '.' and the ';' falls away. A length larger than what was read takes what
                // there is, and an empty group leaves the text empty.
                if (!collected_.empty())
                    level_.text = collected_.substr(
                        1, std::min<std::size_t>(collected_[0], collected_.size() - 1));
                return;
            case Destination::ListOverride:
                return lists_.AddOverride(overrideNumber_, overrideList_);
            case Destination::OldStyleNumbering:
                oldStyle_.on = true;
                oldStyles_.push_back(std::move(oldStyle_));
                // Set in the enclosing group, so its paragraphs use this entry until \pard,
                // another \pn group or the end of that group. An index stays valid while
                // oldStyles_ grows, where a pointer might not.
                state_.numbering.oldStyle = static_cast<int>(oldStyles_.size()) - 1;
                return;
            // The groups of the two texts close before the \pn group around them, so oldStyle_ is
            // complete when that group's end moves it into the list.
            case Destination::NumberBefore:
                oldStyle_.before = std::move(collected_);
                return;
            case Destination::NumberAfter:
                oldStyle_.after = std::move(collected_);
                return;
            default:
                return;
        }
    }

    void Finish() {
        FlushLead();
        // A written number with no content after it still has to appear. Without one, the
        // unfinished paragraph gets no number here, unlike in EndParagraph.
        if (!numbered_ && !numberText_.empty()) NumberParagraph();
        Flush();
        // Closes text after the last \par, or the one paragraph of a document without \par. In
        // a\par the flag is already set, so no empty second paragraph follows.
        if (!paragraphEnded_) sink_.EndParagraph(state_.paragraph, Resolve(state_.chars));
        paragraphEnded_ = true;
    }

    void ControlSequence() {
        if (pos_ >= in_.size()) return;
        const char c = in_[pos_];
        // Words and hex escapes count fallback characters themselves, since their parameter or
        // digits must be read even when they are skipped.
        if (IsLetter(c)) return ControlWord();
        ++pos_;
        if (c == '\'') return HexEscape();
        if (skipCount_ > 0) {
            --skipCount_;
            return;
        }
        switch (c) {
            case '\\':
            case '{':
            case '}':
                return TextByte(static_cast<unsigned char>(c), false);
            case '*':
                // Holds until the next control word takes it or a brace clears it.
                starred_ = true;
                return;
            case '~':
                return AppendChar(0x00A0);
            case '_':
                return AppendChar(0x2011);
            // A backslash before a line end means \par. With CR LF the CR ends the paragraph, and
            // Run then ignores the LF.
            case '\r':
            case '\n':
                return EndParagraph();
            default:
                return;  // \- optional hyphen, \| and \: index marks
        }
    }

    void HexEscape() {
        // -1 stands for no hex digit at all, which gives no character. \'e9 gives 14 * 16 + 9 =
        // 233; a single digit is the value itself.
        int value = -1;
        if (pos_ < in_.size() && IsHexDigit(in_[pos_])) {
            value = HexValue(in_[pos_++]);
            if (pos_ < in_.size() && IsHexDigit(in_[pos_]))
                value = value * 16 + HexValue(in_[pos_++]);
        }
        if (skipCount_ > 0) {
            --skipCount_;
            return;
        }
        if (value >= 0) TextByte(static_cast<unsigned char>(value), true);
    }

    void ControlWord() {
        const std::size_t start = pos_;
        while (pos_ < in_.size() && IsLetter(in_[pos_])) ++pos_;
        const std::string_view word = in_.substr(start, pos_ - start);
        bool hasParam = false;
        long long param = 0;
        // A '-' belongs to the word only if a digit follows; in \b-x it is text.
        const bool negative = pos_ + 1 < in_.size() && in_[pos_] == '-' && IsDigit(in_[pos_ + 1]);
        if (negative) ++pos_;
        while (pos_ < in_.size() && IsDigit(in_[pos_])) {
            hasParam = true;
            // The cap keeps a long row of digits from overflowing: ten times 2^40 still fits in 64
            // bits. Clamp cuts the value down to its real range later.
            param = std::min<long long>(param * 10 + (in_[pos_++] - '0'), 1LL << 40);
        }
        if (negative) param = -param;
        // One blank ends the word and is part of it; a second one is text.
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;

        const WordInfo info = LookUp(word);
        // Comes before all skipping, because the raw bytes may hold braces and backslashes that
        // would upset the groups even in content that is not shown.
        if (info.word == Word::Bin) return SkipBinary(hasParam ? param : 0);
        // A word within fallback text counts as one character and has no effect.
        if (skipCount_ > 0) {
            --skipCount_;
            starred_ = false;
            return;
        }
        const bool starred = starred_;
        starred_ = false;
        if (state_.destination == Destination::Skip) return;
        // Destinations come first: the word that opens one is used up here, and the words after it
        // are read by the rules of the new destination.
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
                // In these texts just the words matter that add a character or decide how bytes
                // are decoded and skipped.
                if (info.word == Word::Unicode || info.word == Word::UnicodeSkip ||
                    info.word == Word::Font || info.word == Word::Character)
                    return TextWord(info, hasParam, param);
                return;
            default:
                return NumberingWord(info, param);
        }
    }

    // The words that describe lists, their levels and old-style numbering.
    void NumberingWord(WordInfo info, long long param) {
        const int value = Clamp(param, INT_MIN + 1, INT_MAX);
        switch (info.word) {
            case Word::ListId:
                // \listid has two meanings: in a list it is the list's own id, in an override the
                // id of the list referred to.
                if (state_.destination == Destination::List) list_.id = value;
                if (state_.destination == Destination::ListOverride) overrideList_ = value;
                return;
            case Word::ListOverrideNumber:
                if (state_.destination == Destination::ListOverride) overrideNumber_ = value;
                return;
            case Word::LevelFormat:
                level_.style = StyleOfLevelFormat(value);
                return;
            case Word::LevelStartAt:
                // Within a \listoverride group the word is ignored, so a start value given there
                // does not reach a level.
                if (state_.destination == Destination::ListLevel)
                    level_.startAt = Clamp(param, 0, 32767);
                return;
            case Word::LevelFollow:
                level_.follow = value;
                return;
            case Word::NumberLevelBody:
                // Level 0 stands for \pnlvlbody; \pnlvl gives 1 to 9.
                oldStyle_.level = 0;
                oldStyle_.bullet = false;
                return;
            case Word::NumberLevelBullet:
                oldStyle_.bullet = true;
                return;
            case Word::NumberLevel:
                oldStyle_.level = Clamp(param, 1, 9);
                oldStyle_.bullet = false;
                return;
            case Word::NumberFormat:
                oldStyle_.style = static_cast<NumberStyle>(info.character);
                return;
            case Word::NumberStart:
                oldStyle_.startAt = Clamp(param, 0, 32767);
                return;
            case Word::Font:
                // The \leveltext, \pntxtb or \pntxta group inside inherits this font, and with it
                // the code page that decodes its bytes.
                state_.chars.font = Clamp(param, INT_MIN + 1, INT_MAX);
                return;
            default:
                return;
        }
    }

    // A destination that only exists inside `parent`.
    bool Inside(Destination parent, Destination child) {
        // A word outside its parent hides its group, so that the content does not come through as
        // text. The word is used up either way, hence the fixed result.
        state_.destination = state_.destination == parent ? child : Destination::Skip;
        state_.startsDestination = true;
        return true;
    }

    // True when the word decided what the group's content is for, so that ControlWord stops there.
    // The record or text about to be read is cleared first, or parts of the one before would carry
    // over.
    bool StartsDestination(Word word, bool starred) {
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
                state_.destination = Destination::Text;
                state_.startsDestination = true;
                return true;
            default:
                break;
        }
        // Fonts already read stay, so a second font table adds to the first or replaces entries by
        // number. A second colour table starts from nothing.
        if (word == Word::FontTable) {
            state_.destination = Destination::FontTable;
        } else if (word == Word::ColorTable) {
            state_.destination = Destination::ColorTable;
            colors_.clear();
            pendingColor_ = Rgb{};
            pendingColorSet_ = false;
            TablesChanged();
        } else if (starred || word == Word::SkippedDestination) {
            // A \* hides the group of a word not settled above, even one that the reader knows,
            // such as \b.
            state_.destination = Destination::Skip;
        } else {
            return false;
        }
        return true;
    }

    void SkipBinary(long long count) {
        // A count past the end stops at the end of the input; zero or a negative count skips
        // nothing.
        if (count > 0)
            pos_ += static_cast<std::size_t>(std::min<long long>(count, in_.size() - pos_));
        // The word and its data together are one fallback character.
        if (skipCount_ > 0) --skipCount_;
    }

    void FontTableWord(Word word, long long param) {
        // \f opens an entry and empties an earlier one with the same number. Clamping from INT_MIN
        // + 1 keeps INT_MIN free as the mark that no font has been named yet.
        if (word == Word::Font) {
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

    void ColorTableWord(Word word, long long param) {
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
        // One component is enough: \red255; gives (255, 0, 0). With none before the ';' TextByte
        // stores an entry without a colour.
        pendingColorSet_ = true;
    }

    void TextWord(WordInfo info, bool hasParam, long long param) {
        // A bare word switches on, and so does a parameter other than 0: \b and \b1 set bold, \b0
        // clears it.
        const bool on = !hasParam || param != 0;
        CharState& chars = state_.chars;
        ParagraphFormat& para = state_.paragraph;
        // Limits indents and spacing to 22 inches either way (31680 / 1440).
        const int twips = Clamp(param, -31680, 31680);
        switch (info.word) {
            case Word::Par:
                return EndParagraph();
            case Word::Line:
                // U+2028 breaks the line within the paragraph; a paragraph end has to go through
                // EndParagraph so that the sink learns of it.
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
                chars.font = Clamp(param, INT_MIN + 1, INT_MAX);
                return;
            case Word::FontSize:
                chars.halfPoints = Clamp(param, 0, 3276);
                return;
            case Word::Color:
                chars.color = Clamp(param, 0, INT_MAX);
                return;
            case Word::Superscript:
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
                // \par leaves the numbering as it is, so the paragraphs after it stay in the list
                // until \pard, a new \ls or the end of the group.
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
                state_.numbering.listOverride = Clamp(param, 0, INT_MAX);
                return;
            case Word::ListLevelNumber:
                // A larger \ilvl uses the deepest level, so the value stays within the levels that
                // a list can hold.
                state_.numbering.listLevel = Clamp(param, 0, kListLevels - 1);
                return;
            case Word::NumberText:
                // Holds to the end of the group. Put meanwhile saves the characters in numberText_
                // and does not write them.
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
                TablesChanged();
                return;
            default:
                return;
        }
    }

    void UnicodeChar(long long value) {
        if (value < 0) value += 65536;
        if (value >= 0 && value <= 0xFFFF) {
            AppendChar(static_cast<char16_t>(value));
        } else if (value > 0xFFFF && value <= 0x10FFFF) {
            // Splits a character beyond 16 bits into a surrogate pair: 128512 - 65536 = 62976
            // gives 0xD800 + 61 = 0xD83D and 0xDC00 + 512 = 0xDE00.
            value -= 0x10000;
            AppendChar(static_cast<char16_t>(0xD800 + (value >> 10)));
            AppendChar(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
        } else {
            AppendChar(0xFFFD);
        }
        skipCount_ = state_.unicodeSkip;
    }

    void TextByte(unsigned char byte, bool escaped) {
        if (skipCount_ > 0) {
            --skipCount_;
            return;
        }
        switch (state_.destination) {
            case Destination::Text:
            case Destination::LevelText:
            case Destination::NumberBefore:
            case Destination::NumberAfter:
                // AppendChar flushes a waiting lead byte first; through PageByte the tab could be
                // taken for its trail.
                if (byte == '\t') return AppendChar(u'\t');
                // An escaped control code is kept where a raw one is not: \leveltext gives its
                // length and the places of the level numbers as escapes such as \'02.
                if (byte < 0x20 && !escaped) return;
                return PageByte(CurrentPage(), byte);
            case Destination::FontTable:
                return FontNameByte(byte, escaped);
            case Destination::ColorTable:
                if (byte == ';') {
                    // {\colortbl;\red255\green0\blue0;} gives two entries: none at 0 and red at 1,
                    // which \cf1 then picks.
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

    // A byte of text in `page`: the lead byte of a double-byte character waits for its trail.
    void PageByte(const CodePage& page, unsigned char byte) {
        // The lead is read in the page it came from, as a font change may stand between the two
        // bytes. A result of 0 means that the pair gives no character: the lead becomes U+FFFD,
        // and this byte is read again by itself, perhaps as a new lead.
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

    // A lead byte that no trail byte followed.
    void FlushLead() {
        // Called where a pair cannot go on: at a brace, before a character that does not come from
        // the code page, and at the end of a paragraph or the document. Format words do not call
        // it, so they may stand between lead and trail.
        if (pendingLead_ < 0) return;
        pendingLead_ = -1;
        Put(0xFFFD);
    }

    void FontNameByte(unsigned char byte, bool escaped) {
        auto it = fonts_.find(currentFont_);
        // Bytes before the first \f and after the ';' of the name are dropped.
        if (it == fonts_.end() || it->second.nameDone) return;
        TablesChanged();
        // An escaped ';' is part of the name; a raw one ends it.
        if (byte == ';' && !escaped) {
            it->second.nameDone = true;
        } else if (byte >= 0x20 || escaped) {
            if (it->second.nameBytes.size() < 256) it->second.nameBytes.push_back(char(byte));
        }
    }

    // The mark of the note that follows it: {\footnote\ftnalt ...} makes it an endnote, counted on
    // its own.
    void NoteMark() {
        if (state_.destination != Destination::Text) return;  // a version of the text not shown
        Notes& notes = NextNoteIsEndnote() ? endnotes_ : footnotes_;
        // With a start of 1 the marks are 1 + 0, 1 + 1 and so on. The count goes up for a hidden
        // mark too, although Put drops its characters.
        AppendText(FormatNumber(notes.start + notes.count++, notes.style));
    }

    bool NextNoteIsEndnote() const {
        constexpr std::string_view kNote = "\\footnote";
        // Looks ahead without moving pos_, because the mark comes before the group that tells its
        // kind. A note that starts beyond these 128 bytes counts as a footnote.
        const std::string_view ahead = in_.substr(pos_, 128);
        std::size_t p = ahead.find(kNote);
        if (p == std::string_view::npos) return false;
        p += kNote.size();
        // The control words that open the note, up to its first text or group.
        while (p < ahead.size()) {
            if (ahead[p] == ' ') {
                ++p;
                continue;
            }
            // In \footnote\pard\ftnalt the loop passes \pard and finds \ftnalt. A brace, text or
            // an escape such as \'e9 ends the search with false.
            if (ahead[p] != '\\' || p + 1 >= ahead.size() || !IsLetter(ahead[p + 1])) break;
            const std::size_t start = ++p;
            while (p < ahead.size() && IsLetter(ahead[p])) ++p;
            if (ahead.substr(start, p - start) == "ftnalt") return true;
            while (p < ahead.size() && (IsDigit(ahead[p]) || ahead[p] == '-')) ++p;
        }
        return false;
    }

    void AppendText(std::u16string_view text) {
        for (const char16_t ch : text) AppendChar(ch);
    }

    void AppendChar(char16_t ch) {
        // Puts the replacement of an unfinished pair in front of the new character. PageByte calls
        // Put directly, as it settles the lead itself.
        FlushLead();
        Put(ch);
    }

    void Put(char16_t ch) {
        if (state_.destination != Destination::Text) {
            const bool collecting = state_.destination == Destination::LevelText ||
                                    state_.destination == Destination::NumberBefore ||
                                    state_.destination == Destination::NumberAfter;
            // Room for the length of a \leveltext and the 255 characters that a one-byte length
            // can announce. \v has no effect on these texts, since hidden text is tested further
            // down.
            if (collecting && collected_.size() < 256) collected_.push_back(ch);
            return;
        }
        if (state_.chars.hidden) return;
        if (ch == u'\r' || ch == u'\n' || ch == 0x2029) ch = 0x2028;
        // Two Unicode noncharacters that QTextDocument uses itself, as marks for the start and end
        // of a frame.
        if (ch == 0xFDD0 || ch == 0xFDD1) ch = 0xFFFD;
        if (state_.numberText) {
            // Kept with its own format until the paragraph's first content, when NumberParagraph
            // decides whether to use it.
            numberText_.emplace_back(state_.chars, ch);
            return;
        }
        if (!numbered_) NumberParagraph();
        Emit(ch, state_.chars);
    }

    void Emit(char16_t ch, const CharState& chars) {
        // A later paragraph is opened at its first character and not at the \par before it, so a
        // \par at the end of the document leaves no empty paragraph behind.
        if (paragraphEnded_) {
            sink_.StartParagraph();
            paragraphEnded_ = false;
        }
        // A run has one format, so the text so far goes out before a character in another.
        if (!run_.empty() && !(runChars_ == chars)) Flush();
        if (run_.empty()) runChars_ = chars;
        run_.push_back(ch);
    }

    // Writes the paragraph's number at its start, before its first content. A \listtext or
    // \pntext group that gives the number wins; some writers leave only blanks and a tab in it.
    void NumberParagraph() {
        numbered_ = true;
        const Numbering& numbering = state_.numbering;
        std::u16string number;
        // A known \ls wins over a \pn group. Next is called even if the written number is used in
        // the end, so that the count stays in step for later items.
        if (lists_.Knows(numbering.listOverride)) {
            number = lists_.Next(numbering.listOverride, numbering.listLevel);
        } else if (numbering.oldStyle >= 0) {
            number = lists_.Next(oldStyles_[static_cast<std::size_t>(numbering.oldStyle)],
                                 previousOldStyle_);
            // EndParagraph passes this on as previousOldStyle_, by which Next learns whether the
            // paragraph before was numbered in this way.
            numberedOldStyle_ = true;
        }
        const bool written = std::any_of(numberText_.begin(), numberText_.end(), [](const auto& c) {
            return c.second != u' ' && c.second != u'\t' && c.second != 0x00A0 &&
                   c.second != 0x2028;
        });
        // If the group holds just a tab and the list gives a number, that number is written and
        // the tab dropped. If there is no number, even blanks are written as they stand.
        if (written || number.empty()) {
            for (const auto& [chars, ch] : numberText_) Emit(ch, chars);
        } else {
            // A number made from a list's texts may hold any character: a paragraph break in it
            // stays inside its paragraph, as in other text.
            for (char16_t ch : number) {
                if (ch == u'\r' || ch == u'\n' || ch == 0x2029) ch = 0x2028;
                // A number made here takes the format in force at the content or \par that called
                // for it, while a written one keeps its own.
                Emit(ch, state_.chars);
            }
        }
        numberText_.clear();
    }

    void EndParagraph() {
        if (state_.destination != Destination::Text) return;
        FlushLead();
        // An empty item of a list still shows its number.
        if (!numbered_) NumberParagraph();
        Flush();
        // Still set, this means that nothing was written since the last \par: the paragraph is
        // empty and has yet to be opened.
        if (paragraphEnded_) sink_.StartParagraph();
        // The paragraph takes the format in force at its \par, not the one at its start.
        sink_.EndParagraph(state_.paragraph, Resolve(state_.chars));
        paragraphEnded_ = true;
        numbered_ = false;
        previousOldStyle_ = numberedOldStyle_;
        numberedOldStyle_ = false;
    }

    void Flush() {
        if (run_.empty()) return;
        // The format is resolved at this point, against the tables read so far.
        sink_.Text(run_, Resolve(runChars_));
        run_.clear();
    }

    int EffectiveFont(int font) const { return font != -1 ? font : defaultFont_; }

    // Null for a font that the table lacks. Its text is then reported without a font name and read
    // in the document's code page.
    FontEntry* FindFont(int font) {
        auto it = fonts_.find(EffectiveFont(font));
        return it == fonts_.end() ? nullptr : &it->second;
    }

    // A font's \cpg, else its \fcharset, else the document's code page.
    const CodePage& PageOfFont(const FontEntry* font) const {
        if (font) {
            if (const CodePage* page = CodePage::Find(font->codePage)) return *page;
            if (const CodePage* page = CodePage::Find(CodePageOfCharset(font->charset)))
                return *page;
        }
        return CodePage::Get(ansiCodePage_);
    }

    void SetCodePage(int number) {
        ansiCodePage_ = number;
        TablesChanged();
    }

    const CodePage& CurrentPage() {
        // The page is looked up again only when the font number changes. INT_MIN, set by
        // TablesChanged, equals no font number and forces a new lookup.
        if (pageFont_ != state_.chars.font) {
            page_ = &PageOfFont(FindFont(state_.chars.font));
            pageFont_ = state_.chars.font;
        }
        return *page_;
    }

    // The font and colour tables, the default font or the code page changed.
    void TablesChanged() {
        // A change to the tables, default font or code page that bypasses this would leave text
        // decoded in an old page or reported in an old format. Font names are not cleared: NameOf
        // compares their generation when they are next used.
        pageFont_ = INT_MIN;
        resolvedValid_ = false;
        ++generation_;
    }

    const std::u16string& NameOf(FontEntry& font) const {
        // A new entry has generation 0 while generation_ starts at 1, so the first use decodes the
        // name.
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

    // Runs mostly repeat the format before them; the last resolution is kept.
    const TextFormat& Resolve(const CharState& chars) {
        // The result refers to resolved_, which the next call for a different format overwrites.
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
        // \cb also applies where \highlight names an automatic or missing colour, since ColorAt
        // gives none for it.
        if (!format.background) format.background = ColorAt(chars.shading);
        resolvedChars_ = chars;
        resolvedValid_ = true;
        return format;
    }

    // An entry of the colour table; none for 0, an automatic entry or one the table lacks.
    std::optional<Rgb> ColorAt(int index) const {
        if (index <= 0 || static_cast<std::size_t>(index) >= colors_.size()) return std::nullopt;
        return colors_[static_cast<std::size_t>(index)];
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    RtfSink& sink_;

    // The saved states of the enclosing groups, outermost first; the current one is in state_.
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

    // False at the start: the first paragraph is open without a StartParagraph, so the sink gets
    // that call between paragraphs and not before the first.
    bool paragraphEnded_ = false;
    std::u16string run_;
    // The format of all that run_ holds; it has no meaning while run_ is empty.
    CharState runChars_;
};

}  // namespace

// Sorts the words for a scan that does not run the parser. It has to agree with StartsDestination
// and TextWord: a word that gains an effect on the text there needs a matching role here.
WordRole RoleOfControlWord(std::string_view word) {
    switch (LookUp(word).word) {
        case Word::FontTable:
        case Word::ColorTable:
        case Word::SkippedDestination:
        // The list tables' groups, which hold no text wherever they stand.
        case Word::ListTable:
        case Word::ListOverrideTable:
        case Word::List:
        case Word::ListLevel:
        case Word::LevelText:
        case Word::ListOverride:
        case Word::NumberBefore:
        case Word::NumberAfter:
            return WordRole::Destination;
        case Word::Par:
        case Word::Line:
            return WordRole::Break;
        case Word::TextVersions:
            return WordRole::TextVersions;
        case Word::UnicodeVersion:
            return WordRole::UnicodeVersion;
        case Word::Tab:
        case Word::Character:
            return WordRole::Character;
        case Word::Bin:
        case Word::Unicode:
        case Word::Hidden:
        // Text that the reader makes up or keeps from a group a scan would skip.
        case Word::FieldResult:
        case Word::ListOverrideNumber:
        case Word::NumberText:
        case Word::OldStyleNumbering:
        case Word::FootnoteMark:
            return WordRole::Special;
        // Formats, details of the tables and unknown words, which write no character themselves.
        default:
            return WordRole::None;
    }
}

bool LooksLikeRtf(std::string_view bytes) {
    // Tests the first five bytes and no more; a blank or a byte-order mark in front of the brace
    // makes this false.
    return bytes.starts_with("{\\rtf");
}

void ReadRtf(std::string_view rtf, RtfSink& sink) {
    // Thrown before the sink gets a call. Groups nested too deeply throw later, when the sink may
    // already hold part of the text, which the caller then has to discard.
    if (!LooksLikeRtf(rtf)) throw RtfError("The text is not in RTF");
    Parser(rtf, sink).Run();
}

}  // namespace richtext
