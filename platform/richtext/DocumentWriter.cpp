/*
 * Writes a document as RTF in one pass over its blocks and their fragments. The body is built
 * first, because resolving each fragment's format adds its font and colours to the tables; the
 * header that lists those tables is made afterwards and put in front. The current run format is
 * carried from fragment to fragment and across paragraphs, and control words are written only for
 * what changes. The tables and the current format are not reset, so a writer serves for one
 * Write() call.
 */
#include "richtext/DocumentWriter.h"

#include <QColor>
#include <QTextBlock>
#include <QTextFragment>
#include <cmath>
#include <vector>

#include "richtext/CodePage.h"
#include "richtext/DocumentFormats.h"
#include "richtext/RtfFormat.h"
#include "text/Cp1250.h"

namespace richtext {
namespace {

// A run's format as the RTF says it: indexes into the font and colour tables.
struct RunFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    // Entry 0 is the document's default font, which \deff0 also selects, so text in that font
    // needs no \f word.
    int font = 0;
    int halfPoints = 0;  // none yet: the first run always names its size, as text without a
                         // size reads back in the control's font, not at RTF's 12 points
    int color = 0;       // automatic
    Script script = Script::Normal;
    int raise = 0;  // half-points, as \up and \dn say
    Capitals capitals = Capitals::None;
    int background = 0;  // none; as \highlight says
};

// `byte` must lie in 0..255, since its upper half indexes the digits: 0xE9 becomes \'e9.
void AppendHex(std::string& out, int byte) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "\\'";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
}

void AppendText(std::string& out, const QString& text, bool inFontTable) {
    for (const QChar qc : text) {
        const char16_t ch = qc.unicode();
        if (ch == '\\' || ch == '{' || ch == '}') {
            out += '\\';
            out += static_cast<char>(ch);
        } else if (inFontTable && ch == ';') {
            continue;  // ends a font name; a name cannot hold it
        } else if (ch == '\t') {
            // The blank ends the control word and is not text; without it a letter that follows
            // would become part of the word.
            out += "\\tab ";
        } else if (ch == QChar::LineSeparator) {
            out += "\\line ";
        } else if (ch == QChar::Nbsp) {
            out += "\\~";
        } else if (ch == QChar::ObjectReplacementCharacter) {
            continue;  // embedded objects are not part of a description
        } else if (ch >= 0x20 && ch < 0x7F) {
            out += static_cast<char>(ch);
        } else if (const int byte = text::cp1250::GetTable().FromUnicode(ch); byte >= 0) {
            AppendHex(out, byte);
        } else {
            out += "\\u" + std::to_string(static_cast<std::int16_t>(ch)) + "?";
        }
    }
}

class Writer {
  public:
    explicit Writer(const QTextDocument& document)
        : document_(document), defaultFont_(document.defaultFont()) {
        // Must be the first font added, so that it gets number 0.
        fonts_.push_back(defaultFont_.family());
    }

    std::string Write() {
        std::string body;
        for (QTextBlock block = document_.begin(); block.isValid(); block = block.next())
            WriteBlock(block, body);
        return Header() + body + "}";
    }

  private:
    std::string Header() const {
        std::string out = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl";
        for (std::size_t i = 0; i < fonts_.size(); ++i) {
            out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset238 ";
            AppendText(out, fonts_[i], true);
            out += ";}";
        }
        out += "}\r\n";
        if (!colors_.empty()) {
            // The lone semicolon is entry 0, the automatic colour. The first colour in `colors_`
            // is therefore number 1, which ColorNumber allows for.
            out += "{\\colortbl ;";
            for (const QColor& c : colors_)
                out += "\\red" + std::to_string(c.red()) + "\\green" + std::to_string(c.green()) +
                       "\\blue" + std::to_string(c.blue()) + ";";
            out += "}\r\n";
        }
        return out + "\\viewkind4\\uc1";
    }

    // \pard resets the paragraph's properties but not the run's. So each paragraph names only what
    // differs from the defaults, while `current_` stays true from one paragraph to the next.
    void WriteBlock(const QTextBlock& block, std::string& out) {
        // The blank ends the control words, so the paragraph's text cannot run into them.
        out += "\\pard" + ParagraphWords(block.blockFormat()) + " ";
        bool empty = true;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            ChangeFormat(fragment.charFormat(), out);
            AppendText(out, fragment.text(), false);
            empty = false;
        }
        // An empty paragraph has no fragment to carry a format, so the block's own character
        // format is written; it keeps the font and size of the blank line.
        if (empty) ChangeFormat(block.charFormat(), out);
        out += "\\par\r\n";
    }

    std::string ParagraphWords(const QTextBlockFormat& format) const {
        std::string words;
        // Left alignment matches no branch below and needs no word, as \pard has already restored
        // it.
        const Qt::Alignment align = format.alignment() & Qt::AlignHorizontal_Mask;
        if (align & Qt::AlignHCenter)
            words += "\\qc";
        else if (align & (Qt::AlignRight | Qt::AlignTrailing))
            words += "\\qr";
        else if (align & Qt::AlignJustify)
            words += "\\qj";
        // Rounds to whole twips; negative lengths, such as a hanging first line, keep their sign.
        const auto twips = [](double pixels) {
            return std::to_string(std::lround(pixels * kTwipsPerPixel));
        };
        if (format.leftMargin() != 0) words += "\\li" + twips(format.leftMargin());
        if (format.rightMargin() != 0) words += "\\ri" + twips(format.rightMargin());
        if (format.textIndent() != 0) words += "\\fi" + twips(format.textIndent());
        if (format.topMargin() != 0) words += "\\sb" + twips(format.topMargin());
        if (format.bottomMargin() != 0) words += "\\sa" + twips(format.bottomMargin());
        return words;
    }

    // Writes the control words that turn the current run format into `format`'s.
    void ChangeFormat(const QTextCharFormat& format, std::string& out) {
        const RunFormat next = Resolve(format);
        std::string words;
        const auto toggle = [&](bool was, bool is, const char* on, const char* off) {
            if (was != is) words += is ? on : off;
        };
        toggle(current_.bold, next.bold, "\\b", "\\b0");
        toggle(current_.italic, next.italic, "\\i", "\\i0");
        toggle(current_.underline, next.underline, "\\ul", "\\ulnone");
        toggle(current_.strikeOut, next.strikeOut, "\\strike", "\\strike0");
        if (current_.font != next.font) words += "\\f" + std::to_string(next.font);
        if (current_.halfPoints != next.halfPoints)
            words += "\\fs" + std::to_string(next.halfPoints);
        if (current_.color != next.color) words += "\\cf" + std::to_string(next.color);
        if (current_.script != next.script) words += ScriptWord(next.script);
        if (current_.raise != next.raise) words += RaiseWords(next.raise);
        // All capitals and small capitals are two separate switches, so a change from one to the
        // other turns the first off and the second on: \caps0\scaps.
        toggle(current_.capitals == Capitals::All, next.capitals == Capitals::All, "\\caps",
               "\\caps0");
        toggle(current_.capitals == Capitals::Small, next.capitals == Capitals::Small, "\\scaps",
               "\\scaps0");
        if (current_.background != next.background)
            words += "\\highlight" + std::to_string(next.background);
        current_ = next;
        // One blank ends the whole row of words. With no words it must be left out, because it
        // would then be read as text.
        if (!words.empty()) out += words + " ";
    }

    static const char* ScriptWord(Script script) {
        switch (script) {
            case Script::Super:
                return "\\super";
            case Script::Sub:
                return "\\sub";
            case Script::Normal:
                break;
        }
        return "\\nosupersub";
    }

    static std::string RaiseWords(int halfPoints) {
        if (halfPoints < 0) return "\\dn" + std::to_string(-halfPoints);
        return "\\up" + std::to_string(halfPoints);
    }

    RunFormat Resolve(const QTextCharFormat& format) {
        // Whatever the run leaves unset is filled in from the default font, so the comparison in
        // ChangeFormat works on complete values.
        const QFont font = format.font().resolve(defaultFont_);
        RunFormat run;
        run.bold = font.bold();
        run.italic = font.italic();
        run.underline = font.underline();
        run.strikeOut = font.strikeOut();
        run.font = IndexOf(fonts_, font.family());
        double points = font.pointSizeF();
        // A font sized in pixels reports no point size; at 96 pixels to the inch, 16 pixels are 12
        // points.
        if (points <= 0 && font.pixelSize() > 0) points = font.pixelSize() * 72.0 / 96.0;
        // Half-points keep sizes such as 10.5, written as 21. A font without any size is written
        // as 24, which is 12 points.
        run.halfPoints = points > 0 ? static_cast<int>(std::lround(points * 2)) : 24;
        run.color = ColorNumber(format, QTextFormat::ForegroundBrush);
        run.background = ColorNumber(format, QTextFormat::BackgroundBrush);
        run.script = ScriptOf(format.verticalAlignment());
        if (format.baselineOffset() != 0)
            run.raise = HalfPointsOfBaselineOffset(format.baselineOffset(), font);
        run.capitals = CapitalsOf(font.capitalization());
        return run;
    }

    // The colour table's number for the colour of the brush `property`; 0 for none.
    int ColorNumber(const QTextCharFormat& format, QTextFormat::Property property) {
        if (!format.hasProperty(property) || format.brushProperty(property).style() == Qt::NoBrush)
            return 0;
        // Converted to RGB before the search, since QColor also compares the colour model: the
        // same red given as HSV would otherwise get a second entry. Text and background colours
        // share the one table.
        return IndexOf(colors_, format.brushProperty(property).color().toRgb()) + 1;
    }

    // New values go to the end and none is removed or moved, so numbers already written into the
    // body stay valid.
    template <typename T>
    static int IndexOf(std::vector<T>& table, const T& value) {
        for (std::size_t i = 0; i < table.size(); ++i)
            if (table[i] == value) return static_cast<int>(i);
        table.push_back(value);
        return static_cast<int>(table.size() - 1);
    }

    const QTextDocument& document_;
    QFont defaultFont_;
    std::vector<QString> fonts_;
    std::vector<QColor> colors_;
    // The format in force after the words written so far.
    RunFormat current_;
};

}  // namespace

std::string WriteRtf(const QTextDocument& document) {
    return Writer(document).Write();
}

}  // namespace richtext
