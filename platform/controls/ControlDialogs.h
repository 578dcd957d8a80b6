// The Dialogs service a control uses for its questions and its error box.
#pragma once

#include <functional>

#include "forms/Dialogs.h"

namespace controls {

class ControlDialogs {
  public:
    // `dialogs` must outlive the control; nullptr goes back to the real Qt dialogs.
    void setDialogs(forms::Dialogs* dialogs) { dialogs_ = dialogs; }
    forms::Dialogs& dialogs() const;

    // Runs a handler so that no exception reaches Qt's event code: an error goes to the error
    // box. Returns whether the handler finished without an error.
    bool guarded(const std::function<void()>& handler) const;

  private:
    forms::Dialogs* dialogs_ = nullptr;
};

}  // namespace controls
