/*
 * Checks which notifications a ClientDataSet sends as it is opened, moved, edited, posted or
 * closed, through its AfterScroll handler and through a DataSource to a DataLink. The first test
 * runs a table of operations, each on a new store, counting handler calls and checking the final
 * state. The others attach a KeyLink, which logs the events it gets and copies the current key
 * into a string. Typed text travels the other way: it waits in the link until the store asks for
 * it, before a post or a move.
 */
#include <gtest/gtest.h>

#include <functional>

#include "TestSupport.h"
#include "db/BuiltInSchema.h"
#include "db/ClientDataSet.h"
#include "db/DataLink.h"

namespace {

using db::ClientDataSet;
using db::DataSetState;
using Op = std::function<void(ClientDataSet&)>;

class DbNotificationsTest : public ::testing::Test, public dbtest::EngineFixture {};

// Needs no Edit() first: the "Field set" case calls this in Browse and expects the state to become
// Edit. Nothing is posted here, so the caller decides whether the key is kept.
void SetKey(ClientDataSet& s, const char* key) {
    s.FieldByName(db::kKeyField).SetAsString(key);
}

TEST_F(DbNotificationsTest, AfterScrollIsSentExactlyWhereExpected) {
    struct Case {
        const char* name;
        std::vector<std::string> keys;  // the store holds these, first current
        // Runs before the handler is set, so scrolls it causes are not counted.
        Op prepare;
        Op op;
        int notifications;
        DataSetState after;
    };
    const Op none = [](ClientDataSet&) {};
    // The load and save rows capture this by reference, so it has to outlive the table.
    const std::string saved = (dir() / "saved.cds").string();
    const Case cases[] = {
        {"Open not empty",
         {"a"},
         [](auto& s) { s.Close(); },
         [](auto& s) { s.Open(); },
         1,
         DataSetState::Browse},
        {"Open empty",
         {},
         [](auto& s) { s.Close(); },
         [](auto& s) { s.Open(); },
         0,
         DataSetState::Browse},
        {"Load not empty",
         {"a"},
         [&](auto& s) { s.SaveToFile(saved); },
         [&](auto& s) { s.LoadFromFile(saved); },
         1,
         DataSetState::Browse},
        {"Append", {"a"}, none, [](auto& s) { s.Append(); }, 1, DataSetState::Insert},
        {"Edit empty", {}, none, [](auto& s) { s.Edit(); }, 1, DataSetState::Insert},
        {"Edit not empty", {"a"}, none, [](auto& s) { s.Edit(); }, 0, DataSetState::Edit},
        {"Post insert",
         {"a"},
         [](auto& s) { s.Append(), SetKey(s, "b"); },
         [](auto& s) { s.Post(); },
         0,
         DataSetState::Browse},
        {"Post edit",
         {"a"},
         [](auto& s) { s.Edit(), SetKey(s, "b"); },
         [](auto& s) { s.Post(); },
         0,
         DataSetState::Browse},
        {"Cancel insert",
         {"a"},
         [](auto& s) { s.Append(); },
         [](auto& s) { s.Cancel(); },
         1,
         DataSetState::Browse},
        {"Cancel edit",
         {"a"},
         [](auto& s) { s.Edit(); },
         [](auto& s) { s.Cancel(); },
         0,
         DataSetState::Browse},
        {"Delete", {"a", "b"}, none, [](auto& s) { s.Delete(); }, 1, DataSetState::Browse},
        {"Delete in insert",
         {"a"},
         [](auto& s) { s.Append(); },
         [](auto& s) { s.Delete(); },
         1,
         DataSetState::Browse},
        {"Next", {"a", "b"}, none, [](auto& s) { s.Next(); }, 1, DataSetState::Browse},
        {"Next onto Eof", {"a"}, none, [](auto& s) { s.Next(); }, 1, DataSetState::Browse},
        {"Next at Eof",
         {"a"},
         [](auto& s) { s.Next(); },
         [](auto& s) { s.Next(); },
         0,
         DataSetState::Browse},
        {"Locate found",
         {"a", "b"},
         none,
         [](auto& s) {
             // The stored key is "b" and the text is "B", so the expected move shows that these
             // options ignore case.
             s.Locate(db::kKeyField, "B", {true, true});
         },
         1,
         DataSetState::Browse},
        {"Locate not found",
         {"a"},
         none,
         [](auto& s) {
             // A failed search is expected to report no move.
             s.Locate(db::kKeyField, "x", {true, true});
         },
         0,
         DataSetState::Browse},
        {"Locate empty text",
         {"a"},
         none,
         [](auto& s) {
             s.Locate(db::kKeyField, "", {true, true});
         },
         0,
         DataSetState::Browse},
        {"MoveTo", {"a", "b"}, none, [](auto& s) { s.MoveTo(1); }, 1, DataSetState::Browse},
        {"EmptyDataSet", {"a"}, none, [](auto& s) { s.EmptyDataSet(); }, 0, DataSetState::Browse},
        {"CreateDataSet",
         {"a"},
         [](auto& s) { s.Close(); },
         [](auto& s) { s.CreateDataSet(); },
         0,
         DataSetState::Browse},
        {"Close", {"a"}, none, [](auto& s) { s.Close(); }, 0, DataSetState::Closed},
        {"SaveToFile", {"a"}, none, [&](auto& s) { s.SaveToFile(saved); }, 0, DataSetState::Browse},
        {"Field set", {"a"}, none, [](auto& s) { SetKey(s, "z"); }, 0, DataSetState::Edit},
    };
    for (const Case& c : cases) {
        // The rows share the same assertions, so a failure needs the name to tell which one it
        // was.
        SCOPED_TRACE(c.name);
        auto store = OpenStore(c.keys);
        int count = 0;
        c.prepare(*store);
        // Set only after prepare. In "Next at Eof" the first Next would send one notification, as
        // "Next onto Eof" shows, and the expected 0 counts the second alone.
        store->SetAfterScroll([&](ClientDataSet& sender) {
            EXPECT_EQ(&sender, store.get());
            ++count;
        });
        c.op(*store);
        EXPECT_EQ(count, c.notifications);
        EXPECT_EQ(store->State(), c.after);
    }
}

// A control as the editor's would be: shows the key, writes it back when the user typed.
class KeyLink : public db::DataLink {
  public:
    // Kept apart from the field until UpdateData copies it there. Refresh never touches it.
    std::string typed;
    std::vector<std::string> events;
    // Copied on a notification, not read live, so it keeps the old key while the link hears
    // nothing.
    std::string shown;

    // If Edit() refuses, neither the text nor the modified mark changes. The text is stored before
    // Modified() so that it is in place whenever the link is asked for it.
    void UserTypes(const std::string& text) {
        if (Edit()) {
            typed = text;
            Modified();
        }
    }
    void ActiveChanged() override { events.push_back("active"), Refresh(); }
    void DataSetChanged() override { events.push_back("changed"), Refresh(); }
    void DataSetScrolled() override { events.push_back("scrolled"), Refresh(); }
    void RecordLocated() override { events.push_back("located"), Refresh(); }
    // Rereads the key whichever field is named.
    void RecordChanged(const db::Field*) override { events.push_back("record"), Refresh(); }
    // The one event that does not refresh.
    void StateChanged() override { events.push_back("state"); }
    // The typed text reaches the record here, not when the user types.
    void UpdateData() override { DataSet()->FieldByName(db::kKeyField).SetAsString(typed); }

  private:
    void Refresh() {
        // Active() is tested first, so the record number is asked for only on an active link. A
        // negative number means there is no record to read.
        shown = Active() && DataSet()->RecNo() >= 0
                    ? DataSet()->FieldByName(db::kKeyField).AsString()
                    : "";
    }
};

TEST_F(DbNotificationsTest, LinksFollowTheCurrentRecordAndWriteBeforeAPost) {
    auto store = OpenStore({"a", "c"});
    db::DataSource source(store.get());
    KeyLink link;
    link.SetDataSource(&source);
    // Attaching the source is enough to fill the link; no move is needed.
    EXPECT_EQ(link.shown, "a");

    link.UserTypes("b");
    EXPECT_EQ(store->State(), DataSetState::Edit);
    store->Post();  // the link's value reaches the record first
    EXPECT_EQ(dbtest::Keys(*store), (std::vector<std::string>{"b", "c"}));
    EXPECT_FALSE(link.IsModified());

    // Drops the events of attaching, typing and posting, so the next check sees Locate alone: one
    // "located" and no "scrolled" beside it.
    link.events.clear();
    store->Locate(db::kKeyField, "c", {true, true});
    EXPECT_EQ(link.events, std::vector<std::string>{"located"});
    EXPECT_EQ(link.shown, "c");

    link.UserTypes("d");
    store->First();  // a pending change is resolved through the link too
    EXPECT_EQ(dbtest::Keys(*store), (std::vector<std::string>{"b", "d"}));
    EXPECT_EQ(link.shown, "b");

    // Only the link holds "zzz". Cancel has to clear its modified mark as well, or a later post
    // could still write the text.
    link.UserTypes("zzz");
    store->Cancel();
    EXPECT_EQ(link.shown, "b");
    EXPECT_FALSE(link.IsModified());

    store->Close();
    EXPECT_EQ(link.shown, "");
    EXPECT_FALSE(link.Active());
    EXPECT_FALSE(link.Edit());
}

TEST_F(DbNotificationsTest, DisabledControlsSeeMovesOnlyWhenEnabledAgain) {
    auto store = OpenStore({"a", "b", "c"});
    db::DataSource source(store.get());
    KeyLink link;
    link.SetDataSource(&source);
    int afterScroll = 0;
    store->SetAfterScroll([&](ClientDataSet&) { ++afterScroll; });

    // Calls nest: two disables need two enables before the link hears of moves.
    store->DisableControls();
    store->DisableControls();
    link.events.clear();
    store->Next();
    store->Next();
    EXPECT_TRUE(link.events.empty());
    EXPECT_EQ(link.shown, "a");
    EXPECT_EQ(afterScroll, 2);  // the store's own notification is not held back
    store->EnableControls();
    EXPECT_TRUE(link.events.empty());  // still disabled once
    store->EnableControls();
    // Two moves arrive as one event, and the link goes from "a" straight to "c" without showing
    // "b".
    EXPECT_EQ(link.events, std::vector<std::string>{"scrolled"});
    EXPECT_EQ(link.shown, "c");

    // Without a move in between, enabling shows nothing; other changes pass while disabled.
    store->DisableControls();
    link.events.clear();
    store->EmptyDataSet();
    EXPECT_EQ(link.events, std::vector<std::string>{"changed"});
    // No move is owed, so the list must still hold just the one "changed".
    store->EnableControls();
    EXPECT_EQ(link.events, std::vector<std::string>{"changed"});
    EXPECT_FALSE(store->ControlsDisabled());
}

TEST_F(DbNotificationsTest, SourcesAndLinksMayGoInAnyOrder) {
    auto store = OpenStore({"a"});
    // On the heap so that it can be destroyed while its source lives.
    auto link = std::make_unique<KeyLink>();
    {
        db::DataSource source(store.get());
        link->SetDataSource(&source);
        EXPECT_EQ(source.Links().size(), 1u);
    }
    // The source went first and must have detached the link, which can then take a new one.
    EXPECT_EQ(link->Source(), nullptr);
    db::DataSource source(store.get());
    link->SetDataSource(&source);
    link.reset();
    EXPECT_TRUE(source.Links().empty());
    // The store goes before its source, which must drop its pointer and report Closed.
    store.reset();
    EXPECT_EQ(source.DataSet(), nullptr);
    EXPECT_EQ(source.State(), DataSetState::Closed);
}

}  // namespace
