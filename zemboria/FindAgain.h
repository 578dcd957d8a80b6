// F3 in the main window and in its find dialog: the find-next again with the dialog's text and
// boxes. With no text yet there is nothing to repeat, so it opens the find dialog as "&Hledej"
// does.
#pragma once

class TForm1;

namespace zemboria {

void InstallFindAgain(TForm1& form);

}  // namespace zemboria
