// Formats that the RTF reader reports with each run of text and each paragraph.
#pragma once

#include <optional>
#include <string>

namespace richtext {

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const Rgb&) const = default;
};

// Where a run sits against the line's baseline: superscript and subscript text is also smaller.
enum class Script { Normal, Super, Sub };

// Letters shown as capitals whatever case they are stored in; small capitals show the lower-case
// ones as smaller capitals.
enum class Capitals { None, All, Small };

// A run's character format. Unset parts (empty font name, zero size, no colour) mean "the
// document's default": a view shows them in its own font and text colour, on no background.
struct TextFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::u16string fontName;
    int halfPoints = 0;
    std::optional<Rgb> color;
    Script script = Script::Normal;
    int raise = 0;  // half-points above the baseline at full size; below it when negative
    Capitals capitals = Capitals::None;
    std::optional<Rgb> background;
    bool operator==(const TextFormat&) const = default;
};

enum class Alignment { Left, Center, Right, Justify };

// Indents and spacing in twips (1/1440 inch).
struct ParagraphFormat {
    Alignment alignment = Alignment::Left;
    int leftIndent = 0;
    int rightIndent = 0;
    int firstLineIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    bool operator==(const ParagraphFormat&) const = default;
};

}  // namespace richtext
