/*
 * Picks the dialogs a control uses, with one Qt fallback shared by all controls that have set
 * none, and runs handlers under forms::Guard.
 */
#include "ControlDialogs.h"

#include "forms/Guard.h"
#include "forms/QtDialogs.h"

namespace controls {

forms::Dialogs& ControlDialogs::dialogs() const {
    static forms::QtDialogs fallback;
    return dialogs_ ? *dialogs_ : fallback;
}

bool ControlDialogs::guarded(const std::function<void()>& handler) const {
    bool finished = false;
    // The flag is set only after the handler returns, so an exception leaves it false.
    forms::Guard(dialogs(), [&] {
        handler();
        finished = true;
    });
    return finished;
}

}  // namespace controls
