// Shows how far a long load or save of a database file has come, as a line with the file's name
// and a progress bar in the main window's top strip. It appears only once the work has taken
// about half a second. While it runs the windows repaint but take no input, and the main window
// refuses to close (the store is busy).
#pragma once

#include <QElapsedTimer>
#include <QRect>
#include <QString>
#include <functional>

namespace db {
class ClientDataSet;
struct Progress;
}  // namespace db

class QLabel;
class QProgressBar;
class QWidget;

class FileProgress {
  public:
    // The strip is a child of `parent` at `area` (client coordinates), hidden until needed.
    FileProgress(QWidget* parent, const QRect& area, int delayMs = 500);

    // Runs `work`, a load or save of `fileName` on `cds`, showing its progress. `saving` chooses
    // the wording. Any error of `work` passes to the caller once the strip is hidden.
    void Run(db::ClientDataSet& cds, bool saving, const QString& fileName,
             const std::function<void()>& work);

    bool busy() const { return busy_; }
    void setDelay(int delayMs) { delayMs_ = delayMs; }
    QWidget* strip() const { return strip_; }

  private:
    void Step(const db::Progress& progress);

    QWidget* strip_;
    QLabel* label_;
    QProgressBar* bar_;
    int delayMs_;
    bool busy_ = false;
    bool saving_ = false;
    QString fileName_;
    QElapsedTimer started_;
    QElapsedTimer sincePaint_;
};
