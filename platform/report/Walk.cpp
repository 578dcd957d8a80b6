#include "report/Walk.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>

#include "db/ClientDataSet.h"
#include "report/LayoutPass.h"

namespace report {

std::optional<PagePlan> LayOutWithProgress(Report& report, QWidget* owner) {
    QProgressDialog progress(QStringLiteral("Připravuji stránky sestavy..."),
                             QStringLiteral("Zrušit"), 0, 100, owner);
    progress.setWindowTitle(QStringLiteral("Příprava sestavy"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setMinimumDuration(0);
    // Esc rejects the dialog, which by itself would only hide it: it stops the pass too.
    QObject::connect(&progress, &QDialog::rejected, &progress, &QProgressDialog::cancel);
    progress.setValue(0);
    progress.show();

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
            progress.setValue(total > 0 ? static_cast<int>(done * 100 / total) : 100);
            store.EnableControls();
            QCoreApplication::processEvents();
            store.DisableControls();
            sinceEvents.restart();
        }
        return !progress.wasCanceled();
    });
    if (progress.wasCanceled()) return std::nullopt;
    return plan;
}

}  // namespace report
