#include "report/Walk.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>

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
    progress.setValue(0);
    progress.show();

    QElapsedTimer sinceEvents;
    sinceEvents.start();
    bool first = true;
    auto plan = LayOut(report, [&](int64_t done, int64_t total) {
        // Between records the store has moved and the main window has followed; its repaints
        // and the user's input wait for the next round of events.
        if (first || sinceEvents.elapsed() >= kEventIntervalMs) {
            first = false;
            progress.setValue(total > 0 ? static_cast<int>(done * 100 / total) : 100);
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
        return !progress.wasCanceled();
    });
    if (progress.wasCanceled()) return std::nullopt;
    return plan;
}

}  // namespace report
