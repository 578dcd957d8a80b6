// A modeless find dialog in the shape of the system's standard one: "Find what:" (at most 255
// characters), "Match whole word only", "Match case", "Find Next" as the default button and
// "Cancel". The search always runs forward, so there is no direction choice. The text and the
// two boxes stay as the user left them from one showing to the next; Cancel, Esc and the close
// box only hide the dialog.
#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace forms {

class FindDialog : public QDialog {
  public:
    static constexpr int kMaxFindText = 255;

    explicit FindDialog(QWidget* parent = nullptr);

    // Runs on each "Find Next" (the button, or Enter in the dialog).
    void setOnFindNext(std::function<void()> handler) { onFindNext_ = std::move(handler); }

    // Places the dialog's outer frame at `topLeft` (screen coordinates) and shows it, bringing it
    // to the front when it is already open.
    void execute(QPoint topLeft);

    QString findText() const;
    void setFindText(const QString& text);
    bool wholeWord() const;
    bool matchCase() const;
    void setWholeWord(bool on);
    void setMatchCase(bool on);

    // For tests and the keyboard: presses "Find Next" (nothing while the text is empty).
    void findNext();

    QLineEdit* textEdit() const { return text_; }
    QPushButton* findNextButton() const { return findNext_; }
    QPushButton* cancelButton() const { return cancel_; }

  private:
    QLineEdit* text_;
    QCheckBox* wholeWord_;
    QCheckBox* matchCase_;
    QPushButton* findNext_;
    QPushButton* cancel_;
    std::function<void()> onFindNext_;
};

}  // namespace forms
