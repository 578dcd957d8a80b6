#include "forms/Guard.h"

#include <exception>

namespace forms {

QString TextOfCurrentException() {
    try {
        throw;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

void Guard(Dialogs& dialogs, const std::function<void()>& handler) noexcept {
    try {
        handler();
        return;
    } catch (...) {
        const QString text = TextOfCurrentException();
        try {
            dialogs.ErrorBox(text);
        } catch (...) {
            // The error box itself failed; there is nowhere left to show it.
            qCritical("%s", qUtf8Printable(text));
        }
    }
}

}  // namespace forms
