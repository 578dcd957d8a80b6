// The registration tool's one window: shows where the registry locates the data engine and, on
// the press of its button, points the five keys of the engine registration record at the
// MIDAS.DLL beside the program.
#pragma once

#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>

#include "forms/Dialogs.h"
#include "ui_ufrmServerpath.h"

class TfrmServerpath : public QWidget {
    Q_OBJECT

  public:
    // `registryRoot`: the registry's folder (registry::Registry::DefaultRoot() in the program).
    // `programFile`: the running program's full file name, asked afresh at every use.
    TfrmServerpath(forms::Dialogs& dialogs, std::filesystem::path registryRoot,
                   std::function<QString()> programFile, QWidget* parent = nullptr);

    // The program file's folder, up to and including its last "/", followed by "MIDAS.DLL".
    static QString EnginePathFor(const QString& programFile);

    // Fills the two labels; runs on the first activation of the window only.
    void FormActivate(QObject* sender);
    // The repair command of the button.
    void btnCorrigeerMidasRegistrySettingsClick(QObject* sender);

    Ui::TfrmServerpath ui;

  protected:
    bool event(QEvent* event) override;

  private:
    QString EnginePath() const { return EnginePathFor(programFile_()); }
    void ShowMessage(const QString& text);
    static void SetLabel(QLabel* label, const QString& text);

    forms::Dialogs& dialogs_;
    std::filesystem::path registryRoot_;
    std::function<QString()> programFile_;
    bool activated_ = false;
};
