#include "forms/testing/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <ostream>

#include "forms/ModalResult.h"

namespace forms {

namespace {

const char* NameOf(ScriptedDialogs::Kind kind) {
    switch (kind) {
        case ScriptedDialogs::Kind::Message:
            return "message box";
        case ScriptedDialogs::Kind::OpenFile:
            return "open-file dialog";
        case ScriptedDialogs::Kind::SaveFile:
            return "save-file dialog";
        case ScriptedDialogs::Kind::Font:
            return "font dialog";
        case ScriptedDialogs::Kind::PrinterSetup:
            return "printer setup dialog";
        case ScriptedDialogs::Kind::Print:
            return "print dialog";
    }
    return "dialog";
}

// Adds what tells one question from another of its kind: text and caption for a message box, the
// starting folder for the file dialogs. Take uses it in its failure messages.
std::string Describe(const ScriptedDialogs::Question& q) {
    std::string text = NameOf(q.kind);
    if (q.kind == ScriptedDialogs::Kind::Message)
        text += " \"" + q.message.text.toStdString() + "\" (caption \"" +
                q.message.caption.toStdString() + "\")";
    if (q.kind == ScriptedDialogs::Kind::OpenFile || q.kind == ScriptedDialogs::Kind::SaveFile)
        text += " in \"" + q.file.folder.toStdString() + "\"";
    return text;
}

}  // namespace

ScriptedDialogs::~ScriptedDialogs() {
    // ADD_FAILURE does not end the test, so each leftover answer gets its own report. The object
    // must be destroyed while its test still runs for the failures to count there.
    for (const Prepared& left : answers_)
        ADD_FAILURE() << "a prepared answer for a " << NameOf(left.kind) << " was never asked for";
}

// Built in place: moving a whole Prepared made GCC 12 at -O3 warn of an uninitialised variant.
void ScriptedDialogs::Queue(Kind kind, Answer answer) {
    Prepared& prepared = answers_.emplace_back();
    prepared.kind = kind;
    prepared.answer = std::move(answer);
}

void ScriptedDialogs::AnswerMessage(int result) {
    Queue(Kind::Message, Answer(result));
}
void ScriptedDialogs::AnswerOpenFile(std::optional<QString> name) {
    Queue(Kind::OpenFile, Answer(std::move(name)));
}
void ScriptedDialogs::AnswerSaveFile(std::optional<QString> name) {
    Queue(Kind::SaveFile, Answer(std::move(name)));
}
void ScriptedDialogs::AnswerFont(std::optional<FontChoice> choice) {
    Queue(Kind::Font, Answer(std::move(choice)));
}
void ScriptedDialogs::AnswerPrinterSetup(bool confirmed) {
    Queue(Kind::PrinterSetup, Answer(confirmed));
}

void ScriptedDialogs::AnswerPrint(bool confirmed) {
    Queue(Kind::Print, Answer(confirmed));
}

std::vector<MessageRequest> ScriptedDialogs::messages() const {
    std::vector<MessageRequest> asked;
    for (const Question& q : questions_)
        if (q.kind == Kind::Message) asked.push_back(q.message);
    return asked;
}

std::optional<ScriptedDialogs::Answer> ScriptedDialogs::Take(const Question& asked) {
    // Recorded before an answer is looked for, so questions() also lists the questions that fail.
    questions_.push_back(asked);
    if (const QWidget* modal = QApplication::activeModalWidget())
        questions_.back().modalOpen = QString::fromLatin1(modal->metaObject()->className());
    // An answer of another kind at the front stays where it is; the queue is not searched for a
    // later match.
    if (!answers_.empty() && answers_.front().kind == asked.kind) {
        Answer answer = std::move(answers_.front().answer);
        answers_.pop_front();
        return answer;
    }
    const bool okOnly = asked.kind == Kind::Message && asked.message.buttons == Buttons::Ok;
    // With only an open-file answer queued, a box with the one button OK gets mrOk here and that
    // answer remains for the file dialog.
    if (okOnly) return Answer{mrOk};
    if (answers_.empty())
        ADD_FAILURE() << "unexpected " << Describe(asked) << ": no answer was prepared";
    else
        ADD_FAILURE() << "unexpected " << Describe(asked) << ": the next prepared answer is for a "
                      << NameOf(answers_.front().kind);
    return std::nullopt;
}

int ScriptedDialogs::ShowMessage(QWidget*, const MessageRequest& request) {
    const auto answer = Take({Kind::Message, request, {}, {}, {}});
    // The fallback is reached after Take has reported a failure; it stands for the user declining.
    return answer ? std::get<int>(*answer) : mrCancel;
}

std::optional<QString> ScriptedDialogs::OpenFileName(QWidget*, const FileRequest& request) {
    const auto answer = Take({Kind::OpenFile, {}, request, {}, {}});
    return answer ? std::get<std::optional<QString>>(*answer) : std::nullopt;
}

std::optional<QString> ScriptedDialogs::SaveFileName(QWidget*, const FileRequest& request) {
    const auto answer = Take({Kind::SaveFile, {}, request, {}, {}});
    return answer ? std::get<std::optional<QString>>(*answer) : std::nullopt;
}

std::optional<FontChoice> ScriptedDialogs::ChooseFont(QWidget*, const FontChoice& initial) {
    const auto answer = Take({Kind::Font, {}, {}, initial, {}});
    return answer ? std::get<std::optional<FontChoice>>(*answer) : std::nullopt;
}

bool ScriptedDialogs::PrinterSetup(QWidget*, QPrinter&) {
    const auto answer = Take({Kind::PrinterSetup, {}, {}, {}, {}});
    return answer && std::get<bool>(*answer);
}

bool ScriptedDialogs::Print(QWidget*, QPrinter&) {
    const auto answer = Take({Kind::Print, {}, {}, {}, {}});
    return answer && std::get<bool>(*answer);
}

void PrintTo(const MessageRequest& request, std::ostream* os) {
    // Both tables are indexed by the enumerators' numeric values, so a change to Buttons or Icon
    // needs the same change here.
    static const char* const kButtons[] = {"OK", "OK+Cancel"};
    static const char* const kIcons[] = {"none", "information", "warning", "question", "stop"};
    *os << "{text \"" << request.text.toStdString() << "\", caption \""
        << request.caption.toStdString() << "\", buttons "
        << kButtons[static_cast<int>(request.buttons)] << ", icon "
        << kIcons[static_cast<int>(request.icon)] << "}";
}

}  // namespace forms

// Stands outside the namespace because GoogleTest finds PrintTo by argument-dependent lookup, and
// QString is a global type.
void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
