// Start-up of the editor: the windows and the data module in their fixed order, then the message
// loop. An error while they are built ends the program after the error box.
#include <exception>

#include "Program.h"
#include "Unit1.h"
#include "db/EngineLoader.h"
#include "forms/Application.h"
#include "forms/QtDialogs.h"
#include "forms/ScreenFit.h"

int main(int argc, char* argv[]) {
    forms::QtDialogs dialogs;
    forms::Application app(argc, argv, dialogs);
    // At twice the size, or on a small screen, the windows' design places would leave them
    // partly off it.
    forms::KeepOnScreen keepOnScreen;
    db::EngineLoader engine;
    std::unique_ptr<Program> program;
    try {
        program = StartUp(zemboria::ProgramFiles::Running(), dialogs, engine);
    } catch (const std::exception& error) {
        dialogs.ErrorBox(QString::fromStdString(error.what()));
        return 1;
    }
    program->Form1->show();
    return app.exec();
}
