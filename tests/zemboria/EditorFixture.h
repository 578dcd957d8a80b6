// The editor in-process: its real windows on the offscreen platform, the real store over the
// built MIDAS.DLL with a registry in a temporary folder, the scripted Dialogs service, and a
// program folder (settings file, database files) in a temporary folder. That folder is also the
// current folder, and it holds the shipped help file, which the help window reads from there.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>

#include "AboutForm.h"
#include "Program.h"
#include "Unit1.h"
#include "Unit3.h"
#include "Unit4.h"
#include "db/ClientDataSet.h"
#include "db/EngineLoader.h"
#include "forms/ModalResult.h"
#include "forms/testing/ScriptedDialogs.h"
#include "store/Unit2.h"

class EditorTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite();

    EditorTest();
    ~EditorTest() override;

    // The program folder, with its trailing "/".
    QString folder() const { return dir_.path() + u'/'; }
    QString settingsFile() const { return folder() + QStringLiteral("zemboria.INI"); }
    QString helpFile() const { return folder() + QStringLiteral("zembor_hlp.RTF"); }
    zemboria::ProgramFiles files() const {
        zemboria::ProgramFiles files{folder() + QStringLiteral("zemboria")};
        files.backupFolder = backupFolder();
        return files;
    }
    QString backupFolder() const { return folder() + QStringLiteral("backups/"); }

    // Creates the windows and the data module as the program does, and shows the main window.
    void Start();
    void Start(const zemboria::ProgramFiles& files);

    TForm1& form() { return *program_->Form1; }
    TDetail& detail() { return *program_->Detail; }
    TdmZB& dm() { return *program_->dmZB; }
    TAboutBox& aboutBox() { return *program_->AboutBox; }
    TForm4& form4() { return *program_->Form4; }
    db::ClientDataSet& cds() { return program_->dmZB->cdsZB; }

    // Runs `action` on the editor dialog once a command has shown it modally; `start` is the
    // command. Fails the test when the dialog does not open or `action` leaves it open.
    void InDetail(const std::function<void()>& start, const std::function<void(TDetail&)>& action);

    // Adds a record straight to the store, bypassing the windows. Keys are UTF-8.
    void AddRecord(const QString& key, bool withPicture, const std::string& rtf = {});
    // The current record's key as UTF-8.
    QString CurrentKey();
    QStringList Keys();
    // A database file holding `keys` (UTF-8), written through a store of its own, as another
    // program would write it.
    void WriteCollection(const QString& name, const QStringList& keys);
    // The keys of the database file `name`, read through a store of its own.
    QStringList KeysIn(const QString& name);

  public:
    // Types `text` into `widget` as key presses carrying the characters (also beyond ASCII).
    static void Type(QWidget* widget, const QString& text);

    static QByteArray ReadFile(const QString& name);
    static void WriteFile(const QString& name, const QByteArray& bytes);
    static QImage SampleImage(int width = 40, int height = 30);

  protected:
    QTemporaryDir dir_;
    QString previousCurrentFolder_;
    forms::ScriptedDialogs dialogs;
    std::unique_ptr<db::EngineLoader> engine_;
    std::unique_ptr<Program> program_;
};
