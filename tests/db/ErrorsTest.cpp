/*
 * Checks the exact text of the errors a ClientDataSet throws as db::DbError, and the calls that
 * must stay quiet instead. A table drives the main test: a row names a start state, one operation
 * and the whole expected message, and the loop builds a new store for it, so rows do not affect
 * one another. Two smaller tests cover a well-formed packet without the key field and calls on a
 * store that has nothing to do. Engine, temporary folder and filled stores come from the shared
 * fixture.
 */
#include <gtest/gtest.h>

#include <functional>

#include "TestSupport.h"
#include "db/BuiltInSchema.h"
#include "db/ClientDataSet.h"
#include "db/DbError.h"
#include "db/EngineLoader.h"

namespace {

using db::ClientDataSet;

class DbErrorsTest : public ::testing::Test, public dbtest::EngineFixture {};

// The prefix is the store's name. The stores built by hand below pass "cdsZB" themselves; those
// from OpenStore must carry the same name for their rows to match.
const std::string kClosed = "cdsZB: Cannot perform this operation on a closed dataset";

TEST_F(DbErrorsTest, EveryMessageOfTheStore) {
    // Closed has been open before, NoSnapshot has not: it gets field definitions but no data,
    // which is why Open fails there.
    enum Start { Closed, Open, OpenWithRecord, NoSnapshot, NoFieldDefs };
    struct Case {
        const char* name;
        Start start;
        std::function<void(ClientDataSet&)> op;
        std::string message;
    };
    // Nothing creates this path, so it serves both as a file to load and, with "/x.cds" added, as
    // a folder that does not exist.
    const std::string missing = (dir() / "missing.cds").string();
    const std::string folder = dir().path().string();
    const Case cases[] = {
        {"Append closed", Closed, [](auto& s) { s.Append(); }, kClosed},
        {"Edit closed", Closed, [](auto& s) { s.Edit(); }, kClosed},
        {"Delete closed", Closed, [](auto& s) { s.Delete(); }, kClosed},
        {"EmptyDataSet closed", Closed, [](auto& s) { s.EmptyDataSet(); }, kClosed},
        {"RecordCount closed", Closed, [](auto& s) { s.RecordCount(); }, kClosed},
        {"Locate closed", Closed,
         [](auto& s) {
             s.Locate(db::kKeyField, "a", {true, true});
         },
         kClosed},
        {"Next closed", Closed, [](auto& s) { s.Next(); }, kClosed},
        {"CreateDataSet open", Open, [](auto& s) { s.CreateDataSet(); },
         "cdsZB: Cannot perform this operation on an open dataset"},
        {"CreateDataSet without fields", NoFieldDefs, [](auto& s) { s.CreateDataSet(); },
         "No fields defined.  Cannot create dataset"},
        {"Delete empty", Open, [](auto& s) { s.Delete(); },
         "cdsZB: Cannot perform this operation on an empty dataset"},
        {"Post browse", OpenWithRecord, [](auto& s) { s.Post(); },
         "cdsZB: Dataset not in edit or insert mode"},
        {"Post closed", Closed, [](auto& s) { s.Post(); },
         "cdsZB: Dataset not in edit or insert mode"},
        {"Open without snapshot", NoSnapshot, [](auto& s) { s.Open(); },
         "cdsZB: Missing data provider or data packet"},
        {"FieldByName unknown", Open, [](auto& s) { s.FieldByName("Nazov"); },
         "cdsZB: Field 'Nazov' not found"},
        {"FieldByName closed", Closed, [](auto& s) { s.FieldByName(db::kKeyField); },
         "cdsZB: Field 'Kluce' not found"},
        {"Load missing file", Open, [&](auto& s) { s.LoadFromFile(missing); },
         "Cannot open file " + missing},
        {"Load a folder", Open, [&](auto& s) { s.LoadFromFile(folder); },
         "Cannot open file " + folder},
        {"Save empty name", Open, [](auto& s) { s.SaveToFile(""); }, "Cannot create file "},
        {"Save over a folder", Open, [&](auto& s) { s.SaveToFile(folder); },
         "Cannot create file " + folder},
        {"Save into a missing folder", Open, [&](auto& s) { s.SaveToFile(missing + "/x.cds"); },
         "Cannot create file " + missing + "/x.cds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ClientDataSet> store;
        // These two states need a store that was not opened, so they bypass OpenStore.
        if (c.start == NoFieldDefs)
            store = std::make_unique<ClientDataSet>(engine(), "cdsZB", std::vector<db::FieldDef>{},
                                                    db::kKeyField, "");
        else if (c.start == NoSnapshot)
            store = std::make_unique<ClientDataSet>(engine(), "cdsZB", db::BuiltInFieldDefs(),
                                                    db::kKeyField, "");
        else
            store = OpenStore(c.start == OpenWithRecord ? std::vector<std::string>{"a"}
                                                        : std::vector<std::string>{});
        if (c.start == Closed) store->Close();
        try {
            c.op(*store);
            // ADD_FAILURE lets the loop go on to the remaining rows; FAIL would return from the
            // test at the first one.
            ADD_FAILURE() << "no error";
        } catch (const db::DbError& e) {
            // The message is a std::string, so this compares text and not pointers.
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

TEST_F(DbErrorsTest, CollectionWithoutTheKeyFieldCannotOpen) {
    std::string packet = db::BuiltInEmptyPacket();
    // If the name were not found, replace would throw std::out_of_range, so the test cannot pass
    // on an unaltered packet.
    const auto at = packet.find("Kluce");
    packet.replace(at, 5, "Slovo");  // same length: still a well-formed packet
    dbtest::WriteFile(dir() / "nokey.cds", packet);
    auto store = OpenStore();
    try {
        store->LoadFromFile((dir() / "nokey.cds").string());
        FAIL() << "opened";
    } catch (const db::DbError& e) {
        // Both sides are C strings here, and EXPECT_EQ would compare their addresses.
        EXPECT_STREQ(e.what(), "cdsZB: Field 'Kluce' not found");
    }
    EXPECT_FALSE(store->Active());
    // Open fails too, unlike after a read error, where it brings back the records held before.
    EXPECT_THROW(store->Open(), db::DbError);
}

TEST_F(DbErrorsTest, OperationsThatDoNothingInsteadOfFailing) {
    auto store = OpenStore();
    store->Close();
    EXPECT_NO_THROW(store->Close());
    EXPECT_NO_THROW(store->Cancel());
    EXPECT_NO_THROW(store->SaveToFile((dir() / "never.cds").string()));
    EXPECT_FALSE(std::filesystem::exists(dir() / "never.cds"));  // closed store writes nothing
    store->Open();
    // Open on an open store is accepted, whereas CreateDataSet on one is an error in the table
    // above.
    EXPECT_NO_THROW(store->Open());
    EXPECT_NO_THROW(store->Cancel());
    // A key that is not there is a plain false; only the closed store makes Locate throw.
    EXPECT_FALSE(store->Locate(db::kKeyField, "", {true, true}));
}

}  // namespace
