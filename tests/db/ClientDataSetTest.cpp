/*
 * Pins down how db::ClientDataSet behaves over the real engine: key order and equal keys, edit
 * states, moves, search, and saving and loading. Each test opens its own store, changes it through
 * fields with Post or Cancel, and reads it back with Keys and CurrentKey. Failures are expected as
 * db::DbError, and the tests then check what the failure left behind, since callers go on from
 * that state. Stores that are closed and opened again rely on the snapshot kept at closing.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "db/BuiltInSchema.h"
#include "db/ClientDataSet.h"
#include "db/DbError.h"
#include "db/PictureValue.h"
#include "midas/dsintf.h"
#include "text/Cp1250.h"

namespace {

using db::ClientDataSet;
using db::DataSetState;
using db::Field;
using dbtest::AddRecord;
using dbtest::CurrentKey;
using dbtest::Keys;
using Strings = std::vector<std::string>;

class DbStoreTest : public ::testing::Test, public dbtest::EngineFixture {};

TEST_F(DbStoreTest, OpensTheBuiltInEmptyCollection) {
    auto store = OpenStore();
    EXPECT_TRUE(store->Active());
    EXPECT_EQ(store->State(), DataSetState::Browse);
    EXPECT_EQ(store->RecordCount(), 0);
    EXPECT_TRUE(store->Eof());
    ASSERT_EQ(store->Fields().size(), 3u);
    const auto& f = store->Fields();
    EXPECT_EQ(f[0]->FieldName(), "Kluce");
    EXPECT_EQ(f[0]->Kind(), db::FieldKind::String);
    EXPECT_EQ(f[0]->Size(), 40u);
    EXPECT_EQ(f[1]->FieldName(), "Pokecy");
    EXPECT_EQ(f[1]->Kind(), db::FieldKind::FormattedMemo);
    EXPECT_EQ(f[2]->FieldName(), "Obrazky");
    EXPECT_EQ(f[2]->Kind(), db::FieldKind::Graphic);
    EXPECT_TRUE(store->FieldByName("kLUCE").IsNull());  // names compare without case
    // An untouched store must save to the same bytes as the built-in packet, so opening it adds
    // nothing to the content.
    EXPECT_EQ(store->SaveToBytes(midas::PacketForm::Binary), db::BuiltInEmptyPacket());
}

TEST_F(DbStoreTest, KeepsKeyOrderAndTellsCaseApart) {
    auto store = OpenStore({"b", "ABC", "a"});
    AddRecord(*store, "abc");  // differs from ABC in letter case only
    const Strings keys = Keys(*store);
    ASSERT_EQ(keys.size(), 4u);
    // Only first letters are compared, without case. That puts "b" after the three keys starting
    // with a or A, but leaves the order among "a", "abc" and "ABC" open.
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end(), [](auto& x, auto& y) {
        return std::tolower(x[0]) < std::tolower(y[0]);
    }));
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "abc"), 1);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "ABC"), 1);
    EXPECT_EQ(CurrentKey(*store), "abc");  // a posted record stays current
}

// A refused Post keeps the insert open with its value, so the user can correct the key or cancel.
TEST_F(DbStoreTest, EqualKeyFailsAtPostAndCancelLeavesTheLastRecordCurrent) {
    auto store = OpenStore({"alpha", "beta", "gamma"});
    store->Append();
    store->FieldByName(db::kKeyField).SetAsString("beta");
    try {
        store->Post();
        FAIL() << "posted an equal key";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.code(), db::ErrorCode::KeyViolation);
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // message begins with the store's name.
        EXPECT_EQ(std::string(e.what()).rfind("cdsZB: ", 0), 0u) << e.what();
    }
    EXPECT_EQ(store->State(), DataSetState::Insert);
    EXPECT_EQ(CurrentKey(*store), "beta");  // the entered value is kept
    store->Cancel();
    EXPECT_EQ(Keys(*store), (Strings{"alpha", "beta", "gamma"}));
    // Cancelling an appended record settles on the last record in key order, not on "beta", the
    // one it clashed with.
    EXPECT_EQ(CurrentKey(*store), "gamma");
}

TEST_F(DbStoreTest, LongKeyIsCutToFortyAndComparedOnForty) {
    auto store = OpenStore();
    const std::string forty(40, 'k');
    AddRecord(*store, forty + "abcde");
    EXPECT_EQ(Keys(*store), Strings{forty});
    store->Append();
    // Both keys have 45 characters and differ only after the fortieth, so once cut they are equal
    // and the second is refused.
    store->FieldByName(db::kKeyField).SetAsString(forty + "zzzzz");
    EXPECT_THROW(store->Post(), db::DbError);
    store->Cancel();
    EXPECT_EQ(store->RecordCount(), 1);
}

TEST_F(DbStoreTest, EqualKeysFromAFileStayEditableUntilTheKeyChanges) {
    // Two records with the same key can only come from a file: write one with distinct keys and
    // make them equal in its XML form.
    auto store = OpenStore({"dup", "dupXYZ", "third"});
    const auto xmlFile = dir() / "dups.xml";
    store->SaveToFile(xmlFile.string());
    std::string xml = dbtest::ReadFile(xmlFile);
    // The longer key is searched for because "dup" alone would also match the first record.
    // Replacing its 6 characters with "dup" leaves two equal keys.
    const auto at = xml.find("dupXYZ");
    ASSERT_NE(at, std::string::npos) << "keys are not plain text in the XML form";
    xml.replace(at, 6, "dup");
    dbtest::WriteFile(xmlFile, xml);

    store->LoadFromFile(xmlFile.string());
    ASSERT_EQ(Keys(*store), (Strings{"dup", "dup", "third"}));
    store->First();
    // Setting a field while browsing starts the edit by itself. The post succeeds although another
    // record has the same key, because the key was not changed.
    store->FieldByName(db::kDescriptionField).SetBytes("{\\rtf1 changed}");
    EXPECT_EQ(store->State(), DataSetState::Edit);
    store->Post();
    EXPECT_EQ(store->RecordCount(), 3);

    store->First();
    // Once the key is changed it is checked again, and "third" is already taken.
    store->FieldByName(db::kKeyField).SetAsString("third");
    EXPECT_THROW(store->Post(), db::DbError);
    store->Cancel();
    EXPECT_EQ(Keys(*store), (Strings{"dup", "dup", "third"}));
}

TEST_F(DbStoreTest, EditAndDeleteMoveTheCurrentRecordAsCallersExpect) {
    auto store = OpenStore();
    // There is no record to edit here, so the state becomes Insert and not Edit.
    store->Edit();  // empty collection: acts as an insert
    EXPECT_EQ(store->State(), DataSetState::Insert);
    EXPECT_TRUE(store->FieldByName(db::kKeyField).IsNull());
    EXPECT_TRUE(store->Eof()) << "the blank record does not make the collection less empty";
    store->Cancel();
    store->Append();
    EXPECT_TRUE(store->Eof());
    store->Cancel();

    AddRecord(*store, "a");
    AddRecord(*store, "b");
    AddRecord(*store, "c");
    store->Locate(db::kKeyField, "c", {true, true});
    store->Delete();  // the last: the new last becomes current
    EXPECT_EQ(CurrentKey(*store), "b");
    store->First();
    store->Delete();  // the following record becomes current
    EXPECT_EQ(CurrentKey(*store), "b");
    store->Delete();  // the only one
    EXPECT_EQ(store->RecordCount(), 0);
    EXPECT_TRUE(store->Eof());
    // Record numbers start at 0, so -1 stands for no current record.
    EXPECT_EQ(store->RecNo(), -1);
    EXPECT_TRUE(store->FieldByName(db::kKeyField).IsNull());
}

// The search text must match from the start of the key: "ab" finds "Abc" before "abd", while "x"
// finds nothing although "axb" contains it. A star or an apostrophe is an ordinary character, and
// empty text finds nothing.
TEST_F(DbStoreTest, KeySearchIsLiteralCaseInsensitiveFirstInKeyOrder) {
    auto store = OpenStore({"Abc", "abd", "b", "O'Neil Street", "a*b", "axb"});
    struct Case {
        const char* text;
        const char* found;  // nullptr: nothing found
    };
    const Case cases[] = {
        {"ab", "Abc"}, {"O'Neil", "O'Neil Street"}, {"a*", "a*b"}, {"A*B", "a*b"}, {"x", nullptr},
        {"", nullptr}, {"abcd", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case starts from "b", which none of the searches should find, so a failed search
        // can be seen to leave the current record where it was.
        store->Locate(db::kKeyField, "b", {true, true});
        const bool found = store->Locate(db::kKeyField, c.text, {true, true});
        EXPECT_EQ(found, c.found != nullptr);
        EXPECT_EQ(CurrentKey(*store), c.found ? c.found : "b");
    }
    // With the default options letter case counts: "abd" is found and "ABD" is not.
    EXPECT_TRUE(store->Locate(db::kKeyField, "abd", {}));
    EXPECT_FALSE(store->Locate(db::kKeyField, "ABD", {}));
}

// Reaching the last record is not yet the end. From "a" the first Next goes to "b" with Eof still
// false; the second stays on "b" and sets it. A loop that tests Eof after each Next therefore
// still handles the last record.
TEST_F(DbStoreTest, NextAtTheEndSetsEofOnce) {
    auto store = OpenStore({"a", "b"});
    store->Next();
    EXPECT_EQ(CurrentKey(*store), "b");
    EXPECT_FALSE(store->Eof());
    store->Next();
    EXPECT_EQ(CurrentKey(*store), "b");
    EXPECT_TRUE(store->Eof());
    store->First();
    EXPECT_FALSE(store->Eof());
    store->Next();
    store->Next();
    ASSERT_TRUE(store->Eof());
    store->Edit();
    store->Cancel();  // settles on the record again
    EXPECT_FALSE(store->Eof());
}

TEST_F(DbStoreTest, PendingChangesAreResolvedBeforeMoves) {
    auto store = OpenStore({"a", "c"});
    store->Append();
    store->FieldByName(db::kKeyField).SetAsString("b");
    // The posted "b" sorts between "a" and "c", and the move counts from there, so "c" becomes
    // current.
    store->Next();  // posts "b", then moves on from it
    EXPECT_EQ(Keys(*store), (Strings{"a", "b", "c"}));
    EXPECT_EQ(CurrentKey(*store), "c");

    store->Append();  // nothing entered: the insert is dropped
    store->First();
    EXPECT_EQ(store->RecordCount(), 3);
    EXPECT_EQ(store->State(), DataSetState::Browse);

    store->Append();
    store->FieldByName(db::kKeyField).SetAsString("a");
    // The key "a" is already taken. The exception leaves the store in Insert, so the entered
    // record is not lost by moving away.
    EXPECT_THROW(store->Next(), db::DbError);  // a failed post stops the move
    EXPECT_EQ(store->State(), DataSetState::Insert);
}

TEST_F(DbStoreTest, FieldValuesAndRandomAccess) {
    auto store = OpenStore({"a", "b", "c"});
    Field& pic = store->FieldByName(db::kPictureField);
    pic.Clear();  // a cleared picture is a value of zero length, which counts as none
    EXPECT_EQ(store->State(), DataSetState::Edit);
    EXPECT_TRUE(pic.IsNull());
    store->FieldByName(db::kDescriptionField).SetBytes("{\\rtf1 x}");
    store->Post();
    const int rtf = store->FieldByName(db::kDescriptionField).Index();
    store->Locate(db::kKeyField, "c", {true, true});
    // Positions are zero-based in key order: 0 is "a", edited above, and 1 is "b", which has no
    // description.
    EXPECT_EQ(store->ValueAt(0, rtf), "{\\rtf1 x}");  // read without moving
    EXPECT_TRUE(store->IsNullAt(1, rtf));
    EXPECT_EQ(CurrentKey(*store), "c");
    EXPECT_EQ(store->RecNo(), 2);
    // Three records give the positions 0 to 2, so 3 is the first one out of range.
    EXPECT_THROW(store->ValueAt(3, rtf), db::DbError);
}

// Closing drops the fields but keeps the content, and opening again starts on the first record. An
// emptied store comes back empty with its three fields, so the earlier records do not return.
TEST_F(DbStoreTest, SnapshotBringsBackWhatWasClosed) {
    auto store = OpenStore({"a", "b"});
    store->Close();
    EXPECT_FALSE(store->Active());
    EXPECT_TRUE(store->Fields().empty());
    store->Open();
    EXPECT_EQ(Keys(*store), (Strings{"a", "b"}));
    EXPECT_EQ(CurrentKey(*store), "a");

    store->EmptyDataSet();
    store->Close();
    store->Open();
    EXPECT_EQ(store->RecordCount(), 0);
    EXPECT_EQ(store->Fields().size(), 3u);
}

// The two cases differ in what they leave: a zero-length file keeps the store open with its
// records, while a missing one throws and leaves it closed. In both, the old content survives.
TEST_F(DbStoreTest, ZeroLengthOrMissingFileKeepsWhatWasHeld) {
    auto store = OpenStore({"kept"});
    dbtest::WriteFile(dir() / "empty.cds", "");
    store->LoadFromFile((dir() / "empty.cds").string());
    EXPECT_TRUE(store->Active());
    EXPECT_EQ(Keys(*store), Strings{"kept"});

    EXPECT_THROW(store->LoadFromFile((dir() / "missing.cds").string()), db::DbError);
    EXPECT_FALSE(store->Active());
    store->Open();  // closed with its snapshot
    EXPECT_EQ(Keys(*store), Strings{"kept"});
}

TEST_F(DbStoreTest, UnreadableContentLeavesTheStoreClosedAndOpenFailsAlike) {
    // The contents are plain text, six bytes that begin like a binary file and then stop, and a
    // real packet cut to 100 bytes. The explicit length 6 is needed because the literal contains a
    // zero byte, which would otherwise end the string early.
    for (const std::string& content :
         {std::string("not a packet"), std::string("\x96\x19\xE0\xBD\x01\x00", 6),
          db::BuiltInEmptyPacket().substr(0, 100)}) {
        auto store = OpenStore({"a"});
        dbtest::WriteFile(dir() / "bad.cds", content);
        std::string first;
        try {
            store->LoadFromFile((dir() / "bad.cds").string());
            FAIL() << "loaded";
        } catch (const db::DbError& e) {
            first = e.what();
        }
        EXPECT_EQ(first.rfind("cdsZB: ", 0), 0u) << first;
        EXPECT_FALSE(store->Active());
        try {
            store->Open();
            FAIL() << "opened";
        } catch (const db::DbError& e) {
            // Unlike after a missing file, opening does not bring back "a": it fails with the same
            // message as the load did. CreateDataSet is the way out, giving an empty, open store.
            EXPECT_EQ(first, e.what());
        }
        store->CreateDataSet();
        EXPECT_TRUE(store->Active());
        EXPECT_EQ(store->RecordCount(), 0);
    }
}

TEST_F(DbStoreTest, BinaryAndXmlRoundTripsAreByteForByte) {
    // The accented letters take two bytes each in UTF-8 but one in Windows-1250, so only the
    // converted key is exactly 40 bytes and fills the field without being cut.
    const std::string key = "Žluťoučký kůň úpěl ďábelské ódy 12345678";  // UTF-8 here, 40 chars
    const std::string stored = text::cp1250::FromUtf8(key).value();
    ASSERT_EQ(stored.size(), 40u);
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\b tu\\'e8n\\b0  text\\par}";
    const std::string picture = db::MakePictureValue(dbtest::SmallBitmap());

    // The extension picks the form, whatever its letter case: round.cds is written as binary and
    // both XML names as text.
    for (const char* name : {"round.cds", "round.xml", "ROUND.XML"}) {
        SCOPED_TRACE(name);
        auto store = OpenStore();
        AddRecord(*store, stored, rtf, picture);
        AddRecord(*store, "second");
        const auto file = dir() / name;
        store->SaveToFile(file.string());
        const std::string head = dbtest::ReadFile(file).substr(0, 4);
        // The two sides must agree, so this checks that round.cds starts with the binary signature
        // and also that the XML files do not.
        EXPECT_EQ(head == "\x96\x19\xE0\xBD", std::string(name) == "round.cds");

        auto loaded = OpenStore();
        loaded->LoadFromFile(file.string());
        ASSERT_EQ(loaded->RecordCount(), 2);
        ASSERT_TRUE(loaded->Locate(db::kKeyField, stored, {}));
        EXPECT_EQ(loaded->FieldByName(db::kKeyField).AsString(), stored);
        EXPECT_EQ(loaded->FieldByName(db::kDescriptionField).AsBytes(), rtf);
        EXPECT_EQ(loaded->FieldByName(db::kPictureField).AsBytes(), picture);
        EXPECT_TRUE(loaded->Locate(db::kKeyField, "second", {}));
        // A picture that was never set must come back as null, next to a record that has one.
        EXPECT_TRUE(loaded->FieldByName(db::kPictureField).IsNull());
    }
}

TEST_F(DbStoreTest, EmptyCollectionSavesAsTheBuiltInPacket) {
    auto store = OpenStore({"x"});
    store->EmptyDataSet();
    const auto file = dir() / "empty.cds";
    store->SaveToFile(file.string());
    // Compared byte for byte, so no trace of the removed record "x" may remain in the file.
    EXPECT_EQ(dbtest::ReadFile(file), db::BuiltInEmptyPacket());
    store->Close();
    store->LoadFromFile(file.string());
    EXPECT_EQ(store->Fields().size(), 3u);
    EXPECT_EQ(store->RecordCount(), 0);
}

}  // namespace
