// The editor's windows and data module, created in start-up order and destroyed in reverse.
#pragma once

#include <memory>

#include "ProgramFiles.h"

class TForm1;
class TdmZB;
class TDetail;
class TAboutBox;
class TForm4;
class TQRFrm1;
class TQRFrm2;
class TQRFrm3;
namespace db {
class EngineLoader;
}
namespace forms {
class Dialogs;
}

struct Program {
    std::unique_ptr<TForm1> Form1;
    std::unique_ptr<TdmZB> dmZB;
    std::unique_ptr<TDetail> Detail;
    std::unique_ptr<TAboutBox> AboutBox;
    std::unique_ptr<TForm4> Form4;
    std::unique_ptr<TQRFrm1> QRFrm1;
    std::unique_ptr<TQRFrm2> QRFrm2;
    std::unique_ptr<TQRFrm3> QRFrm3;

    ~Program();
};

// Creates the main window (which reads the settings), the data module (which opens the built-in
// empty collection and so loads the engine, then runs InitDB), the editor dialog, the About box,
// the help window (which reads the help file) and the report forms. An error while building a
// window or the data module passes to the caller, which shows it and ends; an error of InitDB or
// of the help window's create event is shown in the error box and start-up goes on. Nothing is
// shown yet.
std::unique_ptr<Program> StartUp(const zemboria::ProgramFiles& files, forms::Dialogs& dialogs,
                                 db::EngineLoader& engine);
