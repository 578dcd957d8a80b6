/*
 * Shows the progress of a load or save that runs on the calling thread. Run hangs Step on the data
 * set as its progress callback and then calls the work; Step is called back from inside it,
 * updates the strip and lets the windows paint. Run takes the callback off again whether the work
 * returns or throws.
 */
#include "FileProgress.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

#include "db/ClientDataSet.h"

namespace {

constexpr int kSteps = 1000;
constexpr qint64 kRepaintEveryMs = 30;

// Reading the file fills the first half of the bar, building the records the second.
int BarValue(const db::Progress& p) {
    // An unknown total leaves the bar empty. Otherwise 30 of 40 gives 375 of 1000 while reading
    // and 875 while building; `done` beyond the total counts as the total.
    if (p.total == 0) return 0;
    const double part = double(std::min(p.done, p.total)) / double(p.total);
    const double start = p.phase == db::Progress::Phase::Building ? 0.5 : 0.0;
    return int((start + part / 2) * kSteps);
}

QString Mebibytes(uint64_t bytes) {
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 0) + QStringLiteral(" MiB");
}

}  // namespace

FileProgress::FileProgress(QWidget* parent, const QRect& area, int delayMs)
    : strip_(new QWidget(parent)),
      label_(new QLabel(strip_)),
      bar_(new QProgressBar(strip_)),
      delayMs_(delayMs) {
    // The strip belongs to `parent`, and the label and bar to the strip; this class deletes none
    // of them.
    strip_->setObjectName(QStringLiteral("FileProgress"));
    strip_->setGeometry(area);
    auto* layout = new QHBoxLayout(strip_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label_, 1);
    layout->addWidget(bar_, 1);
    bar_->setTextVisible(false);
    strip_->hide();
}

void FileProgress::Run(db::ClientDataSet& cds, bool saving, const QString& fileName,
                       const std::function<void()>& work) {
    busy_ = true;
    saving_ = saving;
    fileName_ = fileName;
    started_.start();
    sincePaint_.start();
    cds.SetProgress([this](const db::Progress& p) { Step(p); });
    // Shared by both ways out: the callback holds `this`, so it must not stay on the data set
    // after the work.
    auto finish = [&] {
        cds.SetProgress(nullptr);
        strip_->hide();
        busy_ = false;
    };
    try {
        work();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void FileProgress::Step(const db::Progress& progress) {
    if (started_.elapsed() < delayMs_) return;
    // The limit on repaints holds only once the strip shows, so its first appearance is not held
    // back by it.
    if (strip_->isVisible() && sincePaint_.elapsed() < kRepaintEveryMs) return;
    sincePaint_.restart();
    if (saving_) {
        label_->setText(QStringLiteral("Ukládám %1: %2").arg(fileName_, Mebibytes(progress.done)));
        bar_->setRange(0, 0);  // the size is known only at the end
    } else {
        label_->setText(QStringLiteral("Načítám %1").arg(fileName_));
        bar_->setRange(0, kSteps);
        bar_->setValue(BarValue(progress));
    }
    if (!strip_->isVisible()) {
        strip_->show();
        // Siblings created later would otherwise cover the strip.
        strip_->raise();
    }
    // Paint only: typing, clicks and commands wait until the store is free again.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
