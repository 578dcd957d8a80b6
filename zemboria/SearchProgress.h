// Progress of a long find-next: nothing for the first moments, then a progress window over the
// main window that Esc (or its Cancel) stops. While it shows, the program's other windows take no
// input, so no command can run in the middle of the search.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <cstdint>
#include <memory>

class QProgressDialog;
class QWidget;

namespace zemboria {

class SearchProgress {
  public:
    // Records from `first` to `end` (exclusive) are to be searched.
    SearchProgress(QWidget* owner, int64_t first, int64_t end, int delayMs);
    ~SearchProgress();
    SearchProgress(const SearchProgress&) = delete;
    SearchProgress& operator=(const SearchProgress&) = delete;

    // The search has reached `position`; false once the user has stopped it.
    bool KeepGoing(int64_t position);

  private:
    QWidget* owner_;
    int64_t first_;
    int64_t end_;
    int delayMs_;
    QElapsedTimer clock_;
    qint64 nextUpdateMs_ = 0;
    bool stopped_ = false;
    std::unique_ptr<QProgressDialog> dialog_;
};

}  // namespace zemboria
