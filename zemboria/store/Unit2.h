// The data module: the one record store cdsZB, its data source dsZB, and the handlers that tie
// the store to the main window.
#pragma once

#include <QString>
#include <memory>

#include "db/ClientDataSet.h"
#include "db/DataLink.h"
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

    // Saves the collection in the binary form. The store keeps a file whose content it could not
    // read as "<name>.bak" before the first save over it.
    // After a successful save the journal starts again from the saved file.
    void SaveCollection(const QString& fileName);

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
};
