/*
 * Builds the program's windows and data module and connects them to the main window. Later objects
 * are given earlier ones, so the order of creation matters.
 */
#include "Program.h"

#include "AboutForm.h"
#include "Unit1.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"
#include "forms/Guard.h"
#include "store/Unit2.h"

// The dialogs got Form1 as their parent, and a Qt parent deletes the children it still has. They
// must therefore go before it, or they would be deleted twice.
Program::~Program() {
    QRFrm3.reset();
    QRFrm2.reset();
    QRFrm1.reset();
    Form4.reset();
    AboutBox.reset();
    Detail.reset();
    dmZB.reset();
    Form1.reset();
}

std::unique_ptr<Program> StartUp(const zemboria::ProgramFiles& files, forms::Dialogs& dialogs,
                                 db::EngineLoader& engine) {
    auto program = std::make_unique<Program>();
    program->Form1 = std::make_unique<TForm1>(files, dialogs);
    program->dmZB = std::make_unique<TdmZB>(engine, *program->Form1);
    // The grid, picture and description view get their data source here, before InitDB runs.
    program->Form1->Attach(*program->dmZB);
    forms::Guard(dialogs, [&] { program->dmZB->InitDB(); });
    program->Detail = std::make_unique<TDetail>(*program->dmZB, dialogs, program->Form1.get());
    program->Form1->SetDetail(*program->Detail);
    program->AboutBox = std::make_unique<TAboutBox>(program->Form1.get());
    program->Form1->SetAboutBox(*program->AboutBox);
    program->Form4 = std::make_unique<TForm4>(dialogs, program->Form1.get());
    program->Form1->SetForm4(*program->Form4);
    program->QRFrm1 = std::make_unique<TQRFrm1>(program->dmZB->cdsZB);
    program->QRFrm2 = std::make_unique<TQRFrm2>(program->dmZB->cdsZB);
    program->QRFrm3 = std::make_unique<TQRFrm3>(program->dmZB->cdsZB);
    program->Form1->SetReports(*program->QRFrm1, *program->QRFrm2, *program->QRFrm3);
    return program;
}
