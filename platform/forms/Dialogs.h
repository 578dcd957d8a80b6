// The Dialogs service: every message box and common dialog a window shows goes through one
// object handed to it, so a program installs QtDialogs and a test installs ScriptedDialogs.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <optional>

class QPrinter;
class QWidget;

namespace forms {

enum class Buttons { Ok, OkCancel };
enum class Icon { None, Information, Warning, Question, Stop };

struct MessageRequest {
    QString text;
    QString caption;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;

    bool operator==(const MessageRequest&) const = default;
};

// What a file dialog must insist on before it closes with a name.
enum class FileMust { Nothing, ExistingFile, ExistingFolder };

struct FileRequest {
    QString caption;     // empty: the dialog's own title
    QString folder;      // the folder shown first
    QString fileName;    // the proposed name; empty: none
    QString filter;      // "Description|*.ext" pairs joined by '|': "ClientDataSet|*.cds"
    QString defaultExt;  // added to a typed name without extension, with or without the dot
    FileMust must = FileMust::Nothing;
    bool confirmOverwrite = false;  // ask before an existing file is replaced

    bool operator==(const FileRequest&) const = default;
};

// A font as the font dialog edits it: family, size, style and effects, and the text colour.
struct FontChoice {
    QFont font;
    QColor color;

    bool operator==(const FontChoice&) const = default;
};

class Dialogs {
  public:
    virtual ~Dialogs();

    // A message box; returns mrOk or mrCancel (Esc and the close box: Cancel when there is a
    // Cancel button, else OK). `owner` nullptr: modal to all windows, centred on the screen.
    virtual int ShowMessage(QWidget* owner, const MessageRequest& request) = 0;

    // The chosen full file name, or nullopt when the user cancelled.
    virtual std::optional<QString> OpenFileName(QWidget* owner, const FileRequest& request) = 0;
    virtual std::optional<QString> SaveFileName(QWidget* owner, const FileRequest& request) = 0;

    // The font dialog for screen fonts with effects; nullopt when cancelled.
    virtual std::optional<FontChoice> ChooseFont(QWidget* owner, const FontChoice& initial) = 0;

    // The printer setup dialog for `printer`; true when confirmed (settings then in `printer`).
    virtual bool PrinterSetup(QWidget* owner, QPrinter& printer) = 0;

    // The print dialog for `printer`: the printer, pages and copies; true when the user chose to
    // print (settings then in `printer`).
    virtual bool Print(QWidget* owner, QPrinter& printer) = 0;

    // The application message box: fixed text and caption, no icon, "OK" or "OK" and "Cancel",
    // modal to all windows of the program. Returns mrOk or mrCancel; only mrOk is consent.
    int Message(const QString& text, const QString& caption, Buttons buttons = Buttons::Ok);

    // The error box: the application title as caption, a stop icon, "OK", and the text with
    // the full-stop rule applied.
    void ErrorBox(const QString& text);
};

}  // namespace forms
