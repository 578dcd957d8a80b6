/*
 * Drives the window in two passes over the registry. On first activation it shows the path stored
 * under the first engine key and the path a repair would write. The button checks that the engine
 * file exists, writes its path to each key and then reads the first key back to choose the closing
 * message.
 */
#include "ufrmServerpath.h"

#include <QEvent>
#include <QFileInfo>
#include <QFont>

#include "forms/ApplicationTitle.h"
#include "forms/Guard.h"
#include "registry/Registry.h"

namespace {

const QString kNotRegistered =
    QStringLiteral("** midas.dll is nog niet geregistreerd op deze computer **");

QString FromRegistry(const std::string& text) {
    return QString::fromUtf8(text);
}

}  // namespace

TfrmServerpath::TfrmServerpath(forms::Dialogs& dialogs, std::filesystem::path registryRoot,
                               std::function<QString()> programFile, QWidget* parent)
    : QWidget(parent),
      dialogs_(dialogs),
      registryRoot_(std::move(registryRoot)),
      programFile_(std::move(programFile)) {
    ui.setupUi(this);
    // 8 points at 96 dots per inch; where the face is missing, another sans-serif face stands in.
    QFont font = this->font();
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    // 8 * 96 / 72 = 10.67, rounded up; a size in pixels does not follow the screen's reported dots
    // per inch.
    font.setPixelSize(11);
    setFont(font);
    setBackgroundRole(QPalette::Button);
    for (QLabel* label :
         {ui.Label1, ui.lblHuidigeRegistratie, ui.Label2, ui.lblToekomstigeRegistratie})
        label->adjustSize();
    forms::ConnectGuarded(
        ui.btnCorrigeerMidasRegistrySettings, &QPushButton::clicked, this, dialogs_,
        [this] { btnCorrigeerMidasRegistrySettingsClick(ui.btnCorrigeerMidasRegistrySettings); });
}

// "/opt/tool/serverpath" gives "/opt/tool/MIDAS.DLL". Without a slash lastIndexOf returns -1,
// left(0) is empty and the bare file name remains, which the button's command refuses as not
// absolute.
QString TfrmServerpath::EnginePathFor(const QString& programFile) {
    return programFile.left(programFile.lastIndexOf(u'/') + 1) + QStringLiteral("MIDAS.DLL");
}

bool TfrmServerpath::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate && !activated_) {
        // Set first: a message box closed during the handler activates the window again.
        activated_ = true;
        forms::Guard(dialogs_, [this] { FormActivate(this); });
    }
    return handled;
}

void TfrmServerpath::SetLabel(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
}

void TfrmServerpath::FormActivate(QObject*) {
    // Emptied before the read, so that a read that throws leaves no earlier text standing as the
    // current registration.
    SetLabel(ui.lblHuidigeRegistratie, QString());
    const registry::Registry registry(registryRoot_);
    SetLabel(ui.lblHuidigeRegistratie,
             FromRegistry(registry.ReadDefaultValue(registry::kEngineKeys[0])));
    // A missing key, a missing value and an empty value all read as an empty string, so all three
    // show this text.
    if (ui.lblHuidigeRegistratie->text().isEmpty())
        SetLabel(ui.lblHuidigeRegistratie, kNotRegistered);
    SetLabel(ui.lblToekomstigeRegistratie, EnginePath());
}

void TfrmServerpath::btnCorrigeerMidasRegistrySettingsClick(QObject*) {
    // Taken once: EnginePath() asks for the program file again at each call, and the check, the
    // write and the comparison below must concern the same path.
    const QString enginePath = EnginePath();
    // Only a full name reaches the engine from every folder: a bare one would be registered after
    // a check against the current folder.
    const QFileInfo engine(enginePath);
    if (!engine.isAbsolute() || !engine.isFile()) {
        ShowMessage(QStringLiteral("Kan bestand niet vinden: ") + enginePath);
        return;
    }
    const std::string value = enginePath.toStdString();
    bool firstKeyCreated = true;
    {
        const registry::Registry registry(registryRoot_);
        try {
            // Tried alone first, so that failing to create even the first key gets its own
            // message; the loop's second call finds the key's folder and leaves it.
            registry.CreateKey(registry::kEngineKeys[0]);
        } catch (const registry::RegistryError&) {
            firstKeyCreated = false;
        }
        if (!firstKeyCreated) {
            ShowMessage(QStringLiteral("Kan geen nieuwe registry-key aanmaken."));
        } else {
            // A failure here ends the command in the error box; earlier keys stay written.
            for (const char* key : registry::kEngineKeys) {
                registry.CreateKey(key);
                registry.WriteDefaultValue(key, value);
            }
        }
    }
    const registry::Registry readBack(registryRoot_);
    if (FromRegistry(readBack.ReadDefaultValue(registry::kEngineKeys[0])) == enginePath)
        ShowMessage(QStringLiteral("Registry-settings aangepast.") + QStringLiteral("\r\n") +
                    QStringLiteral("MIDAS.DLL wordt nu gezocht in: ") + enginePath);
    else
        ShowMessage(QStringLiteral("Onbekende fout bij het opslaan van de wijziging."));
}

void TfrmServerpath::ShowMessage(const QString& text) {
    dialogs_.Message(text, forms::ApplicationTitle(), forms::Buttons::Ok);
}
