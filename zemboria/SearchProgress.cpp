#include "SearchProgress.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace zemboria {
namespace {

// The progress bar counts in steps of at most this many, whatever the number of records.
constexpr int64_t kSteps = 1000;
// Repainting and reading keys costs time; a few times a second is enough for both.
constexpr qint64 kUpdateMs = 50;

}  // namespace

SearchProgress::SearchProgress(QWidget* owner, int64_t first, int64_t end, int delayMs)
    : owner_(owner), first_(first), end_(std::max(end, first + 1)), delayMs_(delayMs) {
    clock_.start();
    nextUpdateMs_ = delayMs;
}

SearchProgress::~SearchProgress() = default;

bool SearchProgress::KeepGoing(int64_t position) {
    if (stopped_) return false;
    const qint64 now = clock_.elapsed();
    if (now < nextUpdateMs_) return true;
    nextUpdateMs_ = now + kUpdateMs;
    if (!dialog_) {
        dialog_ = std::make_unique<QProgressDialog>(
            QStringLiteral("Hledám..."), QStringLiteral("Cancel"), 0, int(kSteps), owner_);
        dialog_->setWindowTitle(QStringLiteral("Hledej"));
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setMinimumDuration(0);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        // Esc rejects the dialog as any dialog; the Cancel button cancels it.
        QObject::connect(dialog_.get(), &QProgressDialog::canceled, [this] { stopped_ = true; });
        QObject::connect(dialog_.get(), &QDialog::rejected, [this] { stopped_ = true; });
        dialog_->show();
    }
    dialog_->setValue(int((position - first_) * kSteps / (end_ - first_)));
    QCoreApplication::processEvents();
    return !stopped_;
}

}  // namespace zemboria
