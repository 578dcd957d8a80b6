// The Dialogs service for tests: answers each question from a queue of prepared answers, records
// every question asked, and fails the running test when asked something it was not prepared for
// or when prepared answers are left over at its end.
//
// A message box with the one button "OK" has only one answer, so it needs no prepared answer
// (a prepared message answer is still used first when one is queued).
#pragma once

#include <QPrinter>
#include <deque>
#include <iosfwd>
#include <optional>
#include <variant>
#include <vector>

#include "forms/Dialogs.h"

namespace forms {

class ScriptedDialogs : public Dialogs {
  public:
    enum class Kind { Message, OpenFile, SaveFile, Font, PrinterSetup, Print };

    struct Question {
        Kind kind;
        MessageRequest message;  // Message
        FileRequest file;        // OpenFile, SaveFile
        FontChoice font;         // Font: the initial font
        // The class of the modal window that was open when the question came, if any: a real
        // dialog would be shown above it.
        QString modalOpen;
    };

    ~ScriptedDialogs() override;

    void AnswerMessage(int result);
    void AnswerOpenFile(std::optional<QString> name);
    void AnswerSaveFile(std::optional<QString> name);
    void AnswerFont(std::optional<FontChoice> choice);
    void AnswerPrinterSetup(bool confirmed);
    void AnswerPrint(bool confirmed);

    const std::vector<Question>& questions() const { return questions_; }
    // The message boxes asked, in order.
    std::vector<MessageRequest> messages() const;
    std::size_t unusedAnswers() const { return answers_.size(); }

    int ShowMessage(QWidget* owner, const MessageRequest& request) override;
    std::optional<QString> OpenFileName(QWidget* owner, const FileRequest& request) override;
    std::optional<QString> SaveFileName(QWidget* owner, const FileRequest& request) override;
    std::optional<FontChoice> ChooseFont(QWidget* owner, const FontChoice& initial) override;
    bool PrinterSetup(QWidget* owner, QPrinter& printer) override;
    bool Print(QWidget* owner, QPrinter& printer) override;

  private:
    using Answer = std::variant<int, std::optional<QString>, std::optional<FontChoice>, bool>;
    struct Prepared {
        Kind kind = Kind::Message;
        Answer answer;
    };

    void Queue(Kind kind, Answer answer);

    std::optional<Answer> Take(const Question& asked);

    std::deque<Prepared> answers_;
    std::vector<Question> questions_;
};

// Readable test output for the recorded requests.
void PrintTo(const MessageRequest& request, std::ostream* os);

}  // namespace forms

// Readable test output for texts.
void PrintTo(const QString& text, std::ostream* os);
