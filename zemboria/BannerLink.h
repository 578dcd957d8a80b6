// The banner as a link that the keyboard reaches too: the last stop of the tab order, after the
// description; Enter or Space there opens it as a click does.
#pragma once

#include <functional>

class QLabel;
class QWidget;

namespace zemboria {

// `open` runs on Enter or Space while `banner` has the focus. `after` is the stop before it.
void MakeBannerKeyboardLink(QLabel* banner, QWidget* after, std::function<void()> open);

}  // namespace zemboria
