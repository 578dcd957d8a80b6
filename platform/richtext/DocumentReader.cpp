#include "richtext/DocumentReader.h"

#include <QFont>
#include <QTextBlock>
#include <QTextCursor>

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

class DocumentBuilder : public RtfSink {
  public:
    explicit DocumentBuilder(QTextDocument& document) : cursor_(&document) {}

    void Text(std::u16string_view text, const TextFormat& format) override {
        cursor_.insertText(ToQString(text), ToCharFormat(format));
    }

    void EndParagraph(const ParagraphFormat& format, const TextFormat& mark) override {
        cursor_.setBlockFormat(ToBlockFormat(format));
        if (cursor_.block().length() == 1) cursor_.setBlockCharFormat(ToCharFormat(mark));
    }

    void StartParagraph() override { cursor_.insertBlock(); }

    QTextCursor& cursor() { return cursor_; }

  private:
    QTextCursor cursor_;
};

// Loads with undo off, so that the loaded content is not an edit the user can undo.
template <typename Load>
void Replace(QTextDocument& document, Load load, const std::u16string* plainText = nullptr) {
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    if (plainText) FitWrapMode(document, *plainText);
    try {
        load();
    } catch (...) {
        document.clear();
        document.setUndoRedoEnabled(undo);
        throw;
    }
    document.setUndoRedoEnabled(undo);
}

void BuildFromRtf(QTextDocument& document, std::string_view rtf) {
    DocumentBuilder builder(document);
    builder.cursor().beginEditBlock();
    try {
        ReadRtf(rtf, builder);
    } catch (...) {
        builder.cursor().endEditBlock();
        throw;
    }
    builder.cursor().endEditBlock();
}

}  // namespace

void ReadRtfInto(QTextDocument& document, std::string_view rtf) {
    Replace(document, [&] { BuildFromRtf(document, rtf); });
}

void ReadPlainTextInto(QTextDocument& document, std::string_view bytes) {
    Replace(document, [&] { document.setPlainText(ToQString(DecodePlainText(bytes))); });
}

ContentKind ReadDescription(QTextDocument& document, std::string_view bytes) {
    // The document's text will equal the plain text, which the reader makes in a fraction of the
    // document's time: the wrapping is chosen from it before anything is laid out.
    const std::u16string plainText = PlainTextUtf16(bytes);
    if (LooksLikeRtf(bytes)) {
        try {
            Replace(
                document, [&] { BuildFromRtf(document, bytes); }, &plainText);
            return ContentKind::Rtf;
        } catch (const RtfError&) {
            // shown as plain text, like any other bytes that are not RTF
        }
    }
    Replace(
        document, [&] { document.setPlainText(ToQString(DecodePlainText(bytes))); }, &plainText);
    return ContentKind::PlainText;
}

}  // namespace richtext
