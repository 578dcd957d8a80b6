#include "richtext/DocumentReader.h"

#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <limits>
#include <utility>
#include <vector>

#include "richtext/DocumentFormats.h"
#include "richtext/PlainText.h"
#include "richtext/QtString.h"
#include "richtext/RtfReader.h"
#include "richtext/WrapMode.h"

namespace richtext {
namespace {

// Up to this many characters a loaded document keeps its shaped glyphs after layout (some 40 bytes
// a character), so that painting it does not shape the text again each time.
constexpr int kKeepGlyphsUpTo = 20000;

void KeepGlyphs(QTextDocument& document) {
    if (document.characterCount() > kKeepGlyphsUpTo) return;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        block.layout()->setCacheEnabled(true);
}

// Each block's layout in the document's default font, a copy local to this document, instead of
// the application's font that a new layout starts with: copies of that one share a reference count
// that threads laying out texts at once contend for. The runs' own fonts are laid out as before.
void LayOutInDefaultFont(QTextDocument& document) {
    const QFont font = document.defaultFont();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        block.layout()->setFont(font);
}

// Thrown by the builder when the text holds a word too long for wrapping at word boundaries.
struct LongWord {};

class DocumentBuilder : public RtfSink {
  public:
    // `longestWord`: the longest word the document may take before LongWord is thrown.
    DocumentBuilder(QTextDocument& document, const DeviceLengths& lengths, std::size_t longestWord)
        : cursor_(&document), lengths_(lengths), longestWord_(longestWord) {}

    void Text(std::u16string_view text, const TextFormat& format) override {
        words_.Add(text);
        if (words_.Longest() > longestWord_) throw LongWord{};
        cursor_.insertText(ToQString(text), CharFormat(format));
    }

    void EndParagraph(const ParagraphFormat& format, const TextFormat& mark) override {
        QTextBlockFormat block = ToBlockFormat(format);
        if (lengths_.indentScale != 1) {
            block.setLeftMargin(block.leftMargin() * lengths_.indentScale);
            block.setRightMargin(block.rightMargin() * lengths_.indentScale);
            block.setTextIndent(block.textIndent() * lengths_.indentScale);
        }
        cursor_.setBlockFormat(block);
        if (cursor_.block().length() == 1) cursor_.setBlockCharFormat(CharFormat(mark));
    }

    void StartParagraph() override {
        words_.Break();
        cursor_.insertBlock();
    }

  private:
    // A description switches among a few formats (plain, bold, a colour) run after run, and
    // building a QTextCharFormat costs more than inserting the run: the latest ones are kept.
    const QTextCharFormat& CharFormat(const TextFormat& format) {
        for (auto kept = formats_.rbegin(); kept != formats_.rend(); ++kept)
            if (kept->first == format) return kept->second;
        if (formats_.size() == kFormatsKept) formats_.erase(formats_.begin());
        formats_.emplace_back(format, ToCharFormat(format, lengths_.runFont));
        return formats_.back().second;
    }

    static constexpr std::size_t kFormatsKept = 8;
    QTextCursor cursor_;
    const DeviceLengths& lengths_;
    std::size_t longestWord_;
    WordMeter words_;
    std::vector<std::pair<TextFormat, QTextCharFormat>> formats_;
};

// Loads with undo off, so that the loaded content is not an edit the user can undo. One edit
// block around the load: the document is laid out once, when it ends, with the glyphs kept. Every
// load runs inside it.
template <typename Load>
void Replace(QTextDocument& document, Load load, bool inDefaultFont = false) {
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    QTextCursor whole(&document);
    whole.beginEditBlock();
    try {
        load();
        if (inDefaultFont) LayOutInDefaultFont(document);
        KeepGlyphs(document);
    } catch (...) {
        whole.endEditBlock();
        document.clear();
        document.setUndoRedoEnabled(undo);
        throw;
    }
    whole.endEditBlock();
    document.setUndoRedoEnabled(undo);
}

void BuildFromRtf(QTextDocument& document, std::string_view rtf, const DeviceLengths& lengths,
                  std::size_t longestWord = std::numeric_limits<std::size_t>::max()) {
    DocumentBuilder builder(document, lengths, longestWord);
    ReadRtf(rtf, builder);
}

// Read once, with wrapping at word boundaries, which nearly every description keeps. A word too
// long for it stops the read before anything much is laid out, and the description is read again
// wrapped anywhere.
void ReadRtfFitted(QTextDocument& document, std::string_view rtf, const DeviceLengths& lengths) {
    if (!WrapDependsOnWords(document)) {
        Replace(
            document, [&] { BuildFromRtf(document, rtf, lengths); }, lengths.inDefaultFont);
        return;
    }
    try {
        Replace(
            document,
            [&] {
                WrapAnywhere(document, false);
                BuildFromRtf(document, rtf, lengths, kLongestWrappedWord);
            },
            lengths.inDefaultFont);
    } catch (const LongWord&) {
        Replace(
            document,
            [&] {
                WrapAnywhere(document, true);
                BuildFromRtf(document, rtf, lengths);
            },
            lengths.inDefaultFont);
    }
}

// The screen's lengths: the document's default font, indents as they are.
DeviceLengths ScreenLengths(const QTextDocument& document) {
    return {document.defaultFont(), 1};
}

}  // namespace

void ReadRtfInto(QTextDocument& document, std::string_view rtf) {
    const DeviceLengths lengths = ScreenLengths(document);
    Replace(document, [&] { BuildFromRtf(document, rtf, lengths); });
}

void ReadPlainTextInto(QTextDocument& document, std::string_view bytes) {
    Replace(document, [&] { document.setPlainText(ToQString(DecodePlainText(bytes))); });
}

ContentKind ReadDescription(QTextDocument& document, std::string_view bytes) {
    return ReadDescription(document, bytes, ScreenLengths(document));
}

ContentKind ReadDescription(QTextDocument& document, std::string_view bytes,
                            const DeviceLengths& lengths) {
    if (LooksLikeRtf(bytes)) {
        try {
            ReadRtfFitted(document, bytes, lengths);
            return ContentKind::Rtf;
        } catch (const RtfError&) {
            // shown as plain text, like any other bytes that are not RTF
        }
    }
    const std::u16string text = DecodePlainText(bytes);
    Replace(
        document,
        [&] {
            FitWrapMode(document, LongestWord(text));
            document.setPlainText(ToQString(text));
        },
        lengths.inDefaultFont);
    return ContentKind::PlainText;
}

}  // namespace richtext
