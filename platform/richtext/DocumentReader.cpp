#include "richtext/DocumentReader.h"

#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <limits>
#include <optional>

#include "richtext/DocumentFormats.h"
#include "richtext/PlainText.h"
#include "richtext/RtfReader.h"
#include "richtext/WrapMode.h"

namespace richtext {
namespace {

QString ToQString(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

// Thrown by the builder when the text holds a word too long for wrapping at word boundaries.
struct LongWord {};

class DocumentBuilder : public RtfSink {
  public:
    // `longestWord`: the longest word the document may take before LongWord is thrown.
    DocumentBuilder(QTextDocument& document, std::size_t longestWord)
        : cursor_(&document), longestWord_(longestWord) {}

    void Text(std::u16string_view text, const TextFormat& format) override {
        words_.Add(text);
        if (words_.Longest() > longestWord_) throw LongWord{};
        // Runs mostly share a format; building a QTextCharFormat is not free.
        if (!lastFormat_ || !(*lastFormat_ == format)) {
            lastFormat_ = format;
            lastCharFormat_ = ToCharFormat(format);
        }
        cursor_.insertText(ToQString(text), lastCharFormat_);
    }

    void EndParagraph(const ParagraphFormat& format, const TextFormat& mark) override {
        cursor_.setBlockFormat(ToBlockFormat(format));
        if (cursor_.block().length() == 1) cursor_.setBlockCharFormat(ToCharFormat(mark));
    }

    void StartParagraph() override {
        words_.Break();
        cursor_.insertBlock();
    }

    QTextCursor& cursor() { return cursor_; }

  private:
    QTextCursor cursor_;
    std::size_t longestWord_;
    WordMeter words_;
    std::optional<TextFormat> lastFormat_;
    QTextCharFormat lastCharFormat_;
};

// Loads with undo off, so that the loaded content is not an edit the user can undo.
template <typename Load>
void Replace(QTextDocument& document, Load load) {
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    try {
        load();
    } catch (...) {
        document.clear();
        document.setUndoRedoEnabled(undo);
        throw;
    }
    document.setUndoRedoEnabled(undo);
}

void BuildFromRtf(QTextDocument& document, std::string_view rtf,
                  std::size_t longestWord = std::numeric_limits<std::size_t>::max()) {
    DocumentBuilder builder(document, longestWord);
    builder.cursor().beginEditBlock();
    try {
        ReadRtf(rtf, builder);
    } catch (...) {
        builder.cursor().endEditBlock();
        throw;
    }
    builder.cursor().endEditBlock();
}

// Read once, with wrapping at word boundaries, which nearly every description keeps. A word too
// long for it stops the read before anything much is laid out, and the description is read again
// wrapped anywhere.
void ReadRtfFitted(QTextDocument& document, std::string_view rtf) {
    if (!WrapDependsOnWords(document)) {
        Replace(document, [&] { BuildFromRtf(document, rtf); });
        return;
    }
    try {
        Replace(document, [&] {
            WrapAnywhere(document, false);
            BuildFromRtf(document, rtf, kLongestWrappedWord);
        });
    } catch (const LongWord&) {
        Replace(document, [&] {
            WrapAnywhere(document, true);
            BuildFromRtf(document, rtf);
        });
    }
}

}  // namespace

void ReadRtfInto(QTextDocument& document, std::string_view rtf) {
    Replace(document, [&] { BuildFromRtf(document, rtf); });
}

void ReadPlainTextInto(QTextDocument& document, std::string_view bytes) {
    Replace(document, [&] { document.setPlainText(ToQString(DecodePlainText(bytes))); });
}

ContentKind ReadDescription(QTextDocument& document, std::string_view bytes) {
    if (LooksLikeRtf(bytes)) {
        try {
            ReadRtfFitted(document, bytes);
            return ContentKind::Rtf;
        } catch (const RtfError&) {
            // shown as plain text, like any other bytes that are not RTF
        }
    }
    const std::u16string text = DecodePlainText(bytes);
    Replace(document, [&] {
        FitWrapMode(document, LongestWord(text));
        document.setPlainText(ToQString(text));
    });
    return ContentKind::PlainText;
}

}  // namespace richtext
