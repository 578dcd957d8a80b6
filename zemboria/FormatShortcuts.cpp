/*
 * Toggles bold, italic or underline in a rich-text edit. Has reads one style from a character
 * format and With builds a format that carries that style alone; ToggleCharStyle joins the two for
 * the selection or the caret, and the shortcuts call it.
 */
#include "FormatShortcuts.h"

#include <QShortcut>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

namespace zemboria {

namespace {

bool Has(const QTextCharFormat& format, CharStyle style) {
    switch (style) {
        case CharStyle::Bold:
            // Weights above Bold count as bold too, so toggling them off sets Normal.
            return format.fontWeight() >= QFont::Bold;
        case CharStyle::Italic:
            return format.fontItalic();
        case CharStyle::Underline:
            return format.fontUnderline();
    }
    return false;
}

QTextCharFormat With(CharStyle style, bool on) {
    // Only the one property is set in this format, so merging it leaves font, colour and the other
    // styles of the text as they are.
    QTextCharFormat format;
    switch (style) {
        case CharStyle::Bold:
            format.setFontWeight(on ? QFont::Bold : QFont::Normal);
            break;
        case CharStyle::Italic:
            format.setFontItalic(on);
            break;
        case CharStyle::Underline:
            format.setFontUnderline(on);
            break;
    }
    return format;
}

// Whether every character of the selection has `style` (the format at a position is that of
// the character before it).
bool WholeSelectionHas(const QTextCursor& selection, CharStyle style) {
    QTextCursor probe(selection.document());
    // For a selection from 3 to 6 the probe stands at 4, 5 and 6; position 3 would give the format
    // of the character before the selection.
    for (int at = selection.selectionStart() + 1; at <= selection.selectionEnd(); ++at) {
        probe.setPosition(at);
        if (!Has(probe.charFormat(), style)) return false;
    }
    return true;
}

}  // namespace

void ToggleCharStyle(QTextEdit& edit, CharStyle style) {
    if (edit.isReadOnly()) return;
    QTextCursor cursor = edit.textCursor();
    if (!cursor.hasSelection()) {
        edit.mergeCurrentCharFormat(With(style, !Has(edit.currentCharFormat(), style)));
        return;
    }
    // textCursor() returned a copy, but the merge changes the document itself, so the cursor need
    // not be set back.
    cursor.mergeCharFormat(With(style, !WholeSelectionHas(cursor, style)));
}

void InstallFormatShortcuts(QTextEdit& edit) {
    const std::pair<QKeyCombination, CharStyle> keys[] = {
        {Qt::CTRL | Qt::Key_B, CharStyle::Bold},
        {Qt::CTRL | Qt::Key_I, CharStyle::Italic},
        {Qt::CTRL | Qt::Key_U, CharStyle::Underline},
    };
    for (const auto& entry : keys) {
        const CharStyle style = entry.second;  // clang 14 cannot capture a structured binding
        auto* shortcut = new QShortcut(QKeySequence(entry.first), &edit);
        // Only the edit that has the focus reacts, so several edits in one window can bind the
        // same keys without a clash.
        shortcut->setContext(Qt::WidgetShortcut);
        QObject::connect(shortcut, &QShortcut::activated, &edit,
                         [&edit, style] { ToggleCharStyle(edit, style); });
    }
}

}  // namespace zemboria
