// The journal of posted changes: its bytes, its file, the store's change reports, and replay.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "TestSupport.h"
#include "db/BuiltInSchema.h"
#include "db/Journal.h"
#include "db/JournalFile.h"
#include "db/JournalReplay.h"
#include "midas/dsintf.h"

namespace {

using db::StoreChange;
using Kind = db::StoreChange::Kind;
namespace journal = db::journal;

// The values differ from one another, so a field lost or swapped in the header shows up in the
// comparison. The time needs more than 32 bits and the hash has its top bit set, which a narrower
// type would not carry.
journal::Base SampleBase() {
    journal::Base b;
    b.fileExists = true;
    b.device = 2049;
    b.inode = 123456789;
    b.size = 4096;
    b.mtimeNs = 1700000000123456789;
    b.contentHash = 0xDEADBEEFCAFEF00Dull;
    b.records = 3;
    b.fields = "Kluce\nPokecy\nObrazky";
    b.path = "/data/Zemboria.cds";
    return b;
}

// Covers the four kinds, with -1 for a position that a kind does not have. An absent value and an
// empty string are different values and must stay so: the first insert ends in an absent one, the
// last holds three empty ones. The explicit length 4 keeps the zero byte, where a plain literal
// would end.
std::vector<StoreChange> SampleChanges() {
    return {
        {Kind::Insert, -1, std::nullopt, 2, {"klíč", std::string("{\\rtf1 a}"), std::nullopt}},
        {Kind::Modify, 2, "klíč", 0, {"a", std::nullopt, std::string("BM\0\1", 4)}},
        {Kind::Delete, 1, std::nullopt, -1, {}},
        {Kind::Empty, -1, std::nullopt, -1, {}},
        {Kind::Insert, -1, std::nullopt, 0, {std::string(), std::string(), std::string()}},
    };
}

// Builds a journal in memory as the file holds it: the header, then the records with nothing
// between them. `headerSize` receives the offset of the first record, which the damage cases count
// from.
std::string Journal(const std::vector<StoreChange>& changes, size_t* headerSize = nullptr) {
    std::string bytes = journal::EncodeHeader(SampleBase());
    if (headerSize) *headerSize = bytes.size();
    for (const auto& c : changes) bytes += journal::EncodeRecord(c);
    return bytes;
}

TEST(JournalFormat, ReadsBackWhatWasWritten) {
    const journal::Contents c = journal::Read(Journal(SampleChanges()));
    ASSERT_EQ(c.status, journal::Contents::Status::Ok) << c.problem;
    EXPECT_EQ(c.base, SampleBase());
    EXPECT_EQ(c.changes, SampleChanges());
    EXPECT_FALSE(c.tornTail);
    // wholeLength is the offset just past the last complete record, here the end of the bytes.
    EXPECT_EQ(c.wholeLength, Journal(SampleChanges()).size());
}

TEST(JournalFormat, ATornLastRecordIsDroppedAndOnlyIt) {
    const auto changes = SampleChanges();
    const std::string whole = Journal(changes);
    const std::string upToLast = Journal({changes.begin(), changes.end() - 1});
    // Every cut inside the last record, and the zeros a power loss can leave after it.
    for (size_t cut = upToLast.size() + 1; cut < whole.size(); ++cut) {
        const journal::Contents c = journal::Read(std::string_view(whole).substr(0, cut));
        ASSERT_EQ(c.status, journal::Contents::Status::Ok) << cut;
        EXPECT_TRUE(c.tornTail) << cut;
        EXPECT_EQ(c.changes.size(), changes.size() - 1) << cut;
        // This is the offset at which appending can resume, as JournalFile::ContinueAt uses it
        // below.
        EXPECT_EQ(c.wholeLength, upToLast.size()) << cut;
    }
    // The zeros written ahead end the records; a record cut short before them is torn.
    const std::string ahead(4096, '\0');
    const journal::Contents zeros = journal::Read(whole + ahead);
    EXPECT_FALSE(zeros.tornTail);
    EXPECT_EQ(zeros.changes, changes);
    EXPECT_EQ(zeros.wholeLength, whole.size());
    // With 5 bytes gone, the record's length reaches into the zeros: there are enough bytes, but
    // not the ones that were written.
    const journal::Contents cutBeforeZeros =
        journal::Read(whole.substr(0, whole.size() - 5) + ahead);
    EXPECT_TRUE(cutBeforeZeros.tornTail);
    EXPECT_EQ(cutBeforeZeros.changes.size(), changes.size() - 1);
    // The last record whole but with a wrong byte: its append had not finished.
    std::string lastDamaged = whole;
    // One flipped bit leaves the length right, so the checksum has to reveal it.
    lastDamaged.back() ^= 0x40;
    const journal::Contents d = journal::Read(lastDamaged);
    ASSERT_EQ(d.status, journal::Contents::Status::Ok);
    EXPECT_TRUE(d.tornTail);
    EXPECT_EQ(d.changes.size(), changes.size() - 1);
}

// Unlike a torn tail, damage that an unfinished append cannot explain rejects the whole journal:
// no change is handed out, not even those ahead of the damage, and `problem` says why.
TEST(JournalFormat, DamageBeforeTheEndMakesItUnreadable) {
    size_t headerSize = 0;
    const std::string whole = Journal(SampleChanges(), &headerSize);
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases = {
        {"empty", ""},
        {"another file", "96 19 E0 BD and more bytes than a header"},
        {"header only cut", whole.substr(0, headerSize - 3)},
    };
    std::string header = whole;
    header[12] ^= 1;
    cases.push_back({"header byte", header});
    std::string middle = whole;
    // A record starts with 8 bytes of frame, 4 of length and 4 of checksum, so offset 12 is the
    // fifth byte of the payload. The same kind of flip in the last record would count only as a
    // torn tail.
    middle[headerSize + 12] ^= 1;
    cases.push_back({"first record byte", middle});
    std::string length = whole;
    // Byte 3 is the highest of the little-endian length, which becomes at least 0x7f000000, about
    // 2 GB. The record then seems to run past the end as a torn one does, yet it must not pass for
    // one, or the records behind it would be dropped silently.
    length[headerSize + 3] = '\x7f';
    cases.push_back({"first record's length", length});
    // A record whose checksum fits but whose content is nonsense: a hostile journal.
    std::string hostile = journal::EncodeHeader(SampleBase());
    // The escape ends at 'g', which is no hex digit, so the payload is 8 bytes: 0x09 and
    // "garbage".
    const std::string payload = "\x09garbage";
    std::string frame(8, '\0');
    const uint32_t n = static_cast<uint32_t>(payload.size()), crc = journal::Crc32(payload);
    // Low byte first: a length of 8 becomes 08 00 00 00. The checksum covers the payload alone.
    for (int i = 0; i < 4; ++i) frame[i] = static_cast<char>(n >> (8 * i));
    for (int i = 0; i < 4; ++i) frame[4 + i] = static_cast<char>(crc >> (8 * i));
    cases.push_back({"hostile record", hostile + frame + payload});
    for (const Case& c : cases) {
        const journal::Contents read = journal::Read(c.bytes);
        EXPECT_EQ(read.status, journal::Contents::Status::Unreadable) << c.what;
        EXPECT_TRUE(read.changes.empty()) << c.what;
        EXPECT_FALSE(read.problem.empty()) << c.what;
    }
}

TEST(JournalFile, AppendsRestartsAndHoldsItsLock) {
    dbtest::TempDir dir;
    // The test does not make "sub"; Create has to.
    const std::string path = (dir / "sub" / ".x.cds.zbj").string();
    auto file = journal::JournalFile::Create(path, SampleBase());
    for (const auto& c : SampleChanges()) file.Append(c);
    // Read through the path while `file` is still open: an appended record is in the file without
    // a Close.
    EXPECT_EQ(journal::Read(dbtest::ReadFile(path)).changes, SampleChanges());
    // A second opener sees it held: it is a live journal, not one left behind.
    try {
        journal::JournalFile::OpenExisting(path);
        ADD_FAILURE() << "a held journal opened";
    } catch (const journal::JournalError& e) {
        // POSIX lets the two codes differ or be the same, so either will do.
        EXPECT_TRUE(e.error() == EWOULDBLOCK || e.error() == EAGAIN) << e.what();
    }
    journal::Base saved = SampleBase();
    saved.records = 9;
    // Restart puts a new base in place and drops the records, as after a save that already
    // contains them.
    file.Restart(saved);
    const journal::Contents c = journal::Read(dbtest::ReadFile(path));
    EXPECT_EQ(c.base, saved);
    EXPECT_TRUE(c.changes.empty());
    // No side file may stay behind once the restart is done.
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
    // Gives up the lock; otherwise OpenExisting below would throw as the second opener did.
    file.Close();

    // Taken up again after a torn append: the torn bytes go, the next record follows the last.
    dbtest::WriteFile(path, journal::EncodeHeader(saved) +
                                journal::EncodeRecord(SampleChanges()[0]) +
                                journal::EncodeRecord(SampleChanges()[1]).substr(0, 5));
    auto again = journal::JournalFile::OpenExisting(path);
    ASSERT_TRUE(again.has_value());
    const journal::Contents torn = journal::Read(again->ReadAll());
    EXPECT_TRUE(torn.tornTail);
    // Must come before Append: wholeLength is the end of the first record, so the next one takes
    // the place of the five torn bytes.
    again->ContinueAt(torn.wholeLength);
    again->Append(SampleChanges()[2]);
    EXPECT_EQ(journal::Read(dbtest::ReadFile(path)).changes,
              (std::vector<StoreChange>{SampleChanges()[0], SampleChanges()[2]}));
    again->Remove();
    EXPECT_FALSE(std::filesystem::exists(path));
    // No file gives an empty optional, while a held one throws.
    EXPECT_FALSE(journal::JournalFile::OpenExisting(path).has_value());
}

TEST(JournalFile, TheBaseChangesWithTheFile) {
    dbtest::TempDir dir;
    const std::string file = (dir / "a.cds").string();
    const journal::Base none = journal::BaseOf(file, 0, db::kKeyField);
    EXPECT_FALSE(none.fileExists);
    // A missing file has a base too, and it compares equal to itself, so a collection not yet
    // saved can be matched.
    EXPECT_EQ(journal::BaseOf(file, 0, db::kKeyField), none);
    dbtest::WriteFile(file, std::string(3 << 20, 'a'));
    const journal::Base first = journal::BaseOf(file, 0, db::kKeyField);
    EXPECT_TRUE(first.fileExists);
    EXPECT_NE(first, none);
    EXPECT_EQ(journal::BaseOf(file, 0, db::kKeyField), first);
    // The count passed in is part of the base, even when the file is the same.
    EXPECT_NE(journal::BaseOf(file, 1, db::kKeyField), first);
    // The same size and times, other content at its end: the hash tells them apart.
    std::string other(3 << 20, 'a');
    // Only the last of 3 MiB differs, so a hash over just the beginning would miss it.
    other.back() = 'b';
    dbtest::WriteFile(file, other);
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file));
    journal::Base changed = journal::BaseOf(file, 0, db::kKeyField);
    changed.mtimeNs = first.mtimeNs;
    changed.inode = first.inode;
    EXPECT_NE(changed.contentHash, first.contentHash);

    // The file is moved, not copied: the reason goes into the new name, and the old name is free
    // again.
    const std::string aside = journal::KeepAside(file, "other-base");
    EXPECT_NE(aside.find("a.cds.other-base-"), std::string::npos) << aside;
    EXPECT_TRUE(std::filesystem::exists(aside));
    EXPECT_FALSE(std::filesystem::exists(file));
}

class JournalStore : public ::testing::Test {
  protected:
    // Records what `store` reports from now on.
    void Listen(db::ClientDataSet& store) {
        // The listener holds `this`, so a store must not outlive the fixture object. The stores
        // are locals of the test bodies and go first.
        store.SetChangeListener([this](const StoreChange& c) { changes.push_back(c); });
    }
    dbtest::EngineFixture fixture;
    std::vector<StoreChange> changes;
};

TEST_F(JournalStore, TheStoreReportsEachChangeThatReachedTheCollection) {
    auto store = fixture.OpenStore({"b", "d"});
    // Set after the store is filled, so "b" and "d" are not reported.
    Listen(*store);
    dbtest::AddRecord(*store, "c", "{\\rtf1 c}");
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, Kind::Insert);
    EXPECT_EQ(changes[0].newPosition, 1);
    EXPECT_EQ(changes[0].values[0], "c");

    // A change resolved by a move is a post too; a cancel and a failed post are none.
    store->MoveTo(2);
    // Setting a field starts the edit without a call to Edit. The order is b, c, d, so position 2
    // is "d"; as "a" it goes to the front, which gives position 2 and newPosition 0 below.
    store->FieldByName(db::kKeyField).SetAsString("a");
    store->MoveTo(1);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1].kind, Kind::Modify);
    EXPECT_EQ(changes[1].position, 2);
    EXPECT_EQ(changes[1].oldKey, "d");
    EXPECT_EQ(changes[1].newPosition, 0);
    store->Edit();
    // The cursor is on "b" in a, b, c, and "c" is taken, so the post fails on the duplicate key.
    // The record stays in edit until Cancel.
    store->FieldByName(db::kKeyField).SetAsString("c");
    EXPECT_THROW(store->Post(), db::DbError);
    store->Cancel();
    store->Append();
    store->Cancel();
    EXPECT_EQ(changes.size(), 2u);

    store->MoveTo(0);
    store->Delete();
    // Two records are left, but emptying reports a single change and not one for each.
    store->EmptyDataSet();
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[2].kind, Kind::Delete);
    EXPECT_EQ(changes[2].position, 0);
    EXPECT_EQ(changes[2].oldKey, "a");
    EXPECT_EQ(changes[3].kind, Kind::Empty);
}

TEST_F(JournalStore, ReplayOnTheSameBaseGivesTheSameCollection) {
    auto original = fixture.OpenStore({"k1", "k2", "k4", "k5"});
    // The starting point is saved before any change, since replay is only meaningful on the
    // collection that the changes were made to.
    const std::string base = original->SaveToBytes(midas::PacketForm::Binary);
    const std::string file = (fixture.dir() / "base.cds").string();
    dbtest::WriteFile(file, base);
    Listen(*original);
    // "k3" lands between "k2" and "k4", at position 2, which is why the next move finds it there.
    // The changes recorded are an insert, a modify and a delete.
    dbtest::AddRecord(*original, "k3", "{\\rtf1 three}", dbtest::SmallBitmap());
    original->MoveTo(2);
    original->FieldByName(db::kDescriptionField).SetAsString("{\\rtf1 changed}");
    original->Post();
    original->MoveTo(0);
    original->Delete();
    const std::string expected = original->SaveToBytes(midas::PacketForm::Binary);

    auto replayed = fixture.OpenStore();
    replayed->LoadFromFile(file);
    // `replayed` has no listener, so the vector does not grow while it is being walked.
    db::ReplayChanges(*replayed, changes);
    EXPECT_EQ(replayed->SaveToBytes(midas::PacketForm::Binary), expected);

    // Onto another collection the first change that does not fit stops it.
    std::vector<StoreChange> wrongKey = changes;
    // The insert before it still fits; the modify is refused because position 2 holds "k3" and not
    // "k9".
    wrongKey[1].oldKey = "k9";
    auto other = fixture.OpenStore();
    other->LoadFromFile(file);
    EXPECT_THROW(db::ReplayChanges(*other, wrongKey), db::DbError);
    std::vector<StoreChange> pastTheEnd = {changes[2]};
    // The collection has only a handful of records, so there is nothing at 40 to delete.
    pastTheEnd[0].position = 40;
    EXPECT_THROW(db::ReplayChanges(*other, pastTheEnd), db::DbError);
    std::vector<StoreChange> lands = {changes[0]};
    // By its key "k3" belongs at 2. Replay has to compare where the record landed with the
    // position recorded.
    lands[0].newPosition = 0;
    // A new store is needed: `other` may already hold "k3" from the insert that fitted, and a
    // duplicate key would throw for the wrong reason.
    auto third = fixture.OpenStore();
    third->LoadFromFile(file);
    EXPECT_THROW(db::ReplayChanges(*third, lands), db::DbError);
}

}  // namespace
