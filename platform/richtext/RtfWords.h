// The control words the RTF reader knows, and what each does to the text.
#pragma once

#include <cstdint>
#include <string_view>

namespace richtext::rtf {

// The control words the reader knows.
enum class Word : std::uint8_t {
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

struct WordInfo {
    Word word = Word::Unknown;
    char16_t character = 0;  // for Word::Character; the NumberStyle for the number formats
};

// What the reader knows of `name`; Word::Unknown for a word it does not.
WordInfo LookUp(std::string_view name);

}  // namespace richtext::rtf
