#include "report/Walk.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QProgressDialog>
#include <algorithm>
#include <memory>

#include "db/ClientDataSet.h"
#include "report/LayoutPass.h"

namespace report {

namespace {

// Room for the title bar's icon and buttons beside the caption.
constexpr int kTitleBarButtonsPx = 160;

std::unique_ptr<QProgressDialog> ProgressWindow(QWidget* owner, const QString& label,
                                                const QString& caption, int maximum) {
    auto progress =
        std::make_unique<QProgressDialog>(label, QStringLiteral("Zrušit"), 0, maximum, owner);
    progress->setWindowTitle(caption);
    progress->setWindowModality(Qt::ApplicationModal);
    progress->setAutoReset(false);
    progress->setAutoClose(false);
    progress->setMinimumDuration(0);
    // A window sized to its label alone cuts its caption short in the title bar.
    const QFontMetrics titleFont(progress->font());
    progress->setMinimumWidth(
        std::max(progress->sizeHint().width(),
                 titleFont.horizontalAdvance(caption) * 3 / 2 + kTitleBarButtonsPx));
    // Esc rejects the dialog, which by itself would only hide it: it stops the work too.
    QObject::connect(progress.get(), &QDialog::rejected, progress.get(), &QProgressDialog::cancel);
    progress->setValue(0);
    progress->show();
    return progress;
}

}  // namespace

std::optional<PagePlan> LayOutWithProgress(Report& report, QWidget* owner) {
    const auto progress = ProgressWindow(owner, QStringLiteral("Připravuji stránky sestavy..."),
                                         QStringLiteral("Příprava sestavy"), 100);

    // The windows' data-aware controls show the walk's current record only when events are
    // processed, not for every record; the after-scroll notification runs for each.
    db::ClientDataSet& store = report.DataSet();
    struct ControlsFollowLater {
        db::ClientDataSet& store;
        explicit ControlsFollowLater(db::ClientDataSet& s) : store(s) { store.DisableControls(); }
        ~ControlsFollowLater() { store.EnableControls(); }
    } followLater(store);

    QElapsedTimer sinceEvents;
    sinceEvents.start();
    bool first = true;
    auto plan = LayOut(report, [&](int64_t done, int64_t total) {
        if (first || sinceEvents.elapsed() >= kEventIntervalMs) {
            first = false;
            progress->setValue(total > 0 ? static_cast<int>(done * 100 / total) : 100);
            store.EnableControls();
            QCoreApplication::processEvents();
            store.DisableControls();
            sinceEvents.restart();
        }
        return !progress->wasCanceled();
    });
    if (progress->wasCanceled()) return std::nullopt;
    return plan;
}

bool WritePagesWithProgress(QWidget* owner, const QString& caption,
                            const std::function<bool(const PageProgress&)>& write) {
    const auto progress = ProgressWindow(owner, QString(), caption, 1);
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    bool first = true;
    return write([&](int done, int total) {
        if (first || done == total || sinceEvents.elapsed() >= kEventIntervalMs) {
            first = false;
            progress->setMaximum(std::max(1, total));
            progress->setValue(done);
            progress->setLabelText(done < total
                                       ? QStringLiteral("Stránka %1 z %2").arg(done + 1).arg(total)
                                       : QStringLiteral("Stránek: %1").arg(total));
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
        return !progress->wasCanceled();
    });
}

}  // namespace report
