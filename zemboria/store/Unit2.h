// The data module: the one record store cdsZB, its data source dsZB, and the handlers that tie
// the store to the main window.
#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "backups/BackupStore.h"
#include "backups/Keeper.h"
#include "db/ClientDataSet.h"
#include "db/DataLink.h"
#include "files/FileLock.h"
#include "store/EditorJournal.h"

class TForm1;

class TdmZB {
  public:
    // Builds the store and opens it from the built-in empty collection, which loads the data
    // engine: an engine that cannot be loaded fails here ("Error loading MIDAS.DLL").
    // `form1` must outlive the data module.
    TdmZB(db::EngineLoader& engine, TForm1& form1);
    ~TdmZB();
    TdmZB(const TdmZB&) = delete;
    TdmZB& operator=(const TdmZB&) = delete;

    // The creation handler: loads Form1's DataPath + DataFile, or tells the user and starts an
    // empty collection.
    void InitDB();
    // After-scroll handler of cdsZB.
    void PoRolovani();
    // The main window's picture-pane layout for the current record.
    void UpravVizaz();

    // Before a load of `fileName`: lets go of the file held and, when another editor holds this
    // one, tells the user that both versions will be kept.
    void BeforeLoad(const QString& fileName);
    // After a load of `fileName`, whether or not it took the file: holds it and notes it as the
    // version on disk that the next save may replace.
    void AfterLoad(const QString& fileName);

    // Saves the collection in the binary form; `emptying` for Vyprázdni. The store keeps a file
    // whose content it did not take as "<name>.bak" before the first save over it. The file on
    // disk is first kept as a dated backup (Keeper); when another writer had changed it, the
    // result names the backup that now holds that version.
    // After a successful save the journal starts again from the saved file.
    std::optional<QString> SaveCollection(const QString& fileName, bool emptying = false);

    backups::BackupStore& backupStore() { return backups_; }

    // After `fileName` was loaded (or a failed load left an empty collection under its name):
    // replays a journal left by a run that did not end normally and says so, then journals every
    // change. A store that is closed gets no journal.
    void AttachJournal(const QString& fileName);
    // Before the store moves to another file: no journal until the next AttachJournal.
    void DetachJournal();
    // "&Konec": the unsaved changes are dropped, and their journal with them.
    void DiscardJournal();

    std::unique_ptr<db::ClientDataSet> cdsZBOwner;
    db::ClientDataSet& cdsZB;
    db::DataSource dsZB;

  private:
    void JournalFailed(const std::string& error);

    TForm1& form1_;
    EditorJournal journal_;
    backups::BackupStore backups_;
    backups::Keeper keeper_;
    files::FileLock lock_;  // on the current file, from its load or save to the switch or the end
};
