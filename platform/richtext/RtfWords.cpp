/*
 * Turns a control word's name into what the reader does with it, through one hash table built on
 * the first lookup and only read after that. Several names may share one Word, and some entries
 * carry a second value, a character or a number style, in the same field. RoleOfControlWord asks
 * the same table and reduces the answer to the word's effect on text, which the TextSieve's scan
 * relies on. A word that gains a meaning here may therefore need a role there too, or scan and
 * reader disagree.
 */
#include "richtext/RtfWords.h"

#include <initializer_list>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "richtext/ListNumbers.h"
#include "richtext/RtfReader.h"

namespace richtext::rtf {
namespace {

using WordTable = std::unordered_map<std::string_view, WordInfo>;

void AddWords(WordTable& table, std::initializer_list<std::string_view> names, WordInfo info) {
    for (std::string_view name : names) table.emplace(name, info);
}

// The keys are views, not copies, and stay valid because each points into a string literal; a name
// put together at run time would dangle once its buffer is gone. The destinations listed first
// hide the rest of their group even without a \* before them.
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
    AddWords(t,
             {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth",
              "ulthd", "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw",
              "ulwave"},
             {Word::Underline});
    // Ends of sections, pages and table rows are treated as \par, and on the next line ends of
    // cells as \tab, so the text on either side stays apart.
    AddWords(t, {"par", "sect", "page", "row", "nestrow"}, {Word::Par});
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
    const std::pair<std::string_view, NumberStyle> styles[] = {
        {"pndec", NumberStyle::Decimal},       {"pnucrm", NumberStyle::UpperRoman},
        {"pnlcrm", NumberStyle::LowerRoman},   {"pnucltr", NumberStyle::UpperLetter},
        {"pnlcltr", NumberStyle::LowerLetter}, {"pnord", NumberStyle::Decimal},
        {"pncard", NumberStyle::Decimal},      {"pnordt", NumberStyle::Decimal},
    };
    // The style travels in the character field, so that field must be read by the entry's word: a
    // character for Word::Character, a NumberStyle to cast back for the number and note formats.
    for (const auto& [name, style] : styles)
        t.emplace(name, WordInfo{Word::NumberFormat, static_cast<char16_t>(style)});
    // Each name settles two things, which kind of note and which style: \aftnnrlc is the endnote
    // format in lower-case Roman.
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

}  // namespace

// The static table is built once, even if threads make the first call together, and needs no lock
// later as nothing changes it. Case counts: "PAR" is unknown, and an unknown name gives a default
// WordInfo.
WordInfo LookUp(std::string_view name) {
    static const WordTable table = MakeWordTable();
    const auto it = table.find(name);
    return it == table.end() ? WordInfo{} : it->second;
}

}  // namespace richtext::rtf

namespace richtext {

using rtf::LookUp;
using rtf::Word;

// TextSieve::Scan acts on this role, so a wrong one can make a search miss a document: text it is
// not told of looks absent. \row, for example, looks up as Word::Par and comes back as Break.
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
        // The scan takes either as one character that may match anything, so the actual character
        // need not be passed on.
        case Word::Tab:
        case Word::Character:
            return WordRole::Character;
        // Where these stand in text, the scan gives up and reports a possible match; in a skipped
        // group too, except for \v, which hides only text of its own group.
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
        // Words that yield no text themselves end here, unknown ones included. \ftnstart and
        // \ftnnar only shape what \chftn shows, and that one is Special.
        default:
            return WordRole::None;
    }
}

}  // namespace richtext
