// MIDAS.DLL as the record store uses it: dlopen, DllGetClassObject, IClassFactory.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "Fixtures.h"
#include "midas/dsintf.h"
#include "registry/Registry.h"

namespace {

using namespace enginetest;
namespace fs = std::filesystem;
using namespace midas;

// Works only through the library's exported functions and interfaces. The library is loaded once
// per suite into static members, while each test gets its own collection and a cursor attached to
// it.
class EngineLibrary : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a test.
        // RTLD_LOCAL keeps the library's symbols from serving later lookups by other libraries.
        handle = dlopen(MIDAS_DLL_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
        registerServer = reinterpret_cast<DllRegisterServerFn>(dlsym(handle, "DllRegisterServer"));
    }

    void SetUp() override {
        // A failed assertion here skips the test body but not TearDown, which is why the pointers
        // start as null and are checked before release.
        ASSERT_NE(getClassObject, nullptr);
        base = Create<IDSBase>(kClsidDSBase, kIidDSBase);
        cursor = Create<IDSCursor>(kClsidDSCursor, kIidDSCursor);
        const auto fields = BuiltInFields();
        // The fields are created before the cursor is attached, so the cursor starts on a
        // collection that has its three fields.
        ASSERT_EQ(base->CreateEmpty(fields.data(), 3), kOk);
        ASSERT_EQ(cursor->Attach(base), kOk);
    }

    void TearDown() override {
        if (cursor) cursor->Release();
        if (base) base->Release();
    }

    // Goes the COM way: fetch the class factory, let it make the object, release the factory. The
    // caller owns the returned reference and must release it. The checks are EXPECT because
    // googletest's ASSERT macros cannot be used in a function that returns a value.
    template <typename T>
    T* Create(const Guid& clsid, const Guid& iid) {
        IClassFactory* factory = nullptr;
        EXPECT_EQ(getClassObject(&clsid, &kIidClassFactory, reinterpret_cast<void**>(&factory)),
                  kOk);
        if (!factory) return nullptr;
        T* object = nullptr;
        EXPECT_EQ(factory->CreateInstance(nullptr, iid, reinterpret_cast<void**>(&object)), kOk);
        factory->Release();
        return object;
    }

    // A null position pointer is allowed and means that the caller does not need the position.
    Result Insert(const std::string& key, uint64_t* at = nullptr) {
        const FieldValue v[] = {Bytes(key), Null(), Null()};
        return cursor->InsertRecord(v, 3, true, at);
    }

    static inline void* handle = nullptr;
    static inline DllGetClassObjectFn getClassObject = nullptr;
    static inline DllRegisterServerFn registerServer = nullptr;
    IDSBase* base = nullptr;
    IDSCursor* cursor = nullptr;
};

TEST_F(EngineLibrary, ExportsOnlyTheTwoEntries) {
    EXPECT_NE(registerServer, nullptr);
    // This is the mangled name of Collection::Insert, which must stay hidden inside the library.
    // Keep it in step with that signature, since a name that exists nowhere gives null as well.
    EXPECT_EQ(dlsym(handle, "_ZN5midas5store10Collection6InsertEPKNS_10FieldValueEjb"), nullptr);
}

TEST_F(EngineLibrary, RefusesUnknownClassesAndInterfaces) {
    // Starts as a non-null value, so the check below proves that a refused request clears it.
    void* out = reinterpret_cast<void*>(1);
    const Guid unknown{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(getClassObject(&unknown, &kIidClassFactory, &out), kClassNotAvailable);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(base->QueryInterface(kIidDSCursor, &out), kNoInterface);
    EXPECT_EQ(cursor->Attach(nullptr), kInvalidArgument);
    EXPECT_STRNE(cursor->LastError(), "");
}

TEST_F(EngineLibrary, BadArgumentsAreStatuses) {
    const FieldValue two[] = {Bytes("k"), Null()};
    FieldDesc other{};
    std::strcpy(other.name, "X");
    other.kind = FieldKind::Other;
    FieldValue value{};
    uint64_t at = 0;
    // All calls run while this table is filled, from top to bottom, before the first comparison.
    // The third case inserts the record "k", so the cases after it meet a collection with one
    // record, where position 5 is past the end. Fields are numbered 0 to 2, so 3 is the first
    // invalid one.
    const struct {
        const char* what;
        Result got, want;
    } cases[] = {
        {"two values for three fields", cursor->InsertRecord(two, 2, true, nullptr),
         kInvalidArgument},
        {"no values", cursor->InsertRecord(nullptr, 3, true, nullptr), kInvalidArgument},
        {"field past the last", (Insert("k"), cursor->GetValue(0, 3, &value)), kInvalidArgument},
        {"no place for the value", cursor->GetValue(0, 0, nullptr), kInvalidArgument},
        {"modify past the end", cursor->ModifyRecord(5, two, 3, true, nullptr), kOutOfRange},
        {"delete past the end", cursor->DeleteRecord(5), kOutOfRange},
        {"no place for the position", cursor->LocatePrefix("k", 1, nullptr), kInvalidArgument},
        {"no text but a size", cursor->LocateExact(nullptr, 3, &at), kInvalidArgument},
        {"no sink", base->WritePacket(PacketForm::Binary, nullptr), kInvalidArgument},
        {"no fields", base->CreateEmpty(nullptr, 0), kNoFields},
        {"a kind that cannot be created", base->CreateEmpty(&other, 1), kInvalidArgument},
        {"field description past the last", base->GetFieldDesc(3, nullptr), kInvalidArgument},
        {"no key field name", base->SetKeyField(nullptr), kInvalidArgument},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    // The refused calls, CreateEmpty among them, must have left the one record and the three
    // fields in place.
    EXPECT_EQ(base->RecordCount(), 1u);
    EXPECT_EQ(base->FieldCount(), 3u);
}

TEST_F(EngineLibrary, EmptyCollectionWritesThe130Bytes) {
    StringSink sink;
    ASSERT_EQ(base->WritePacket(PacketForm::Binary, &sink), kOk);
    EXPECT_EQ(sink.bytes, BuiltInEmptyPacket());
}

TEST_F(EngineLibrary, RecordsThroughTheCursor) {
    // The value 99 cannot be a position here, so reading 0 afterwards shows that the insert wrote
    // it.
    uint64_t at = 99;
    ASSERT_EQ(Insert("b"), kOk);
    ASSERT_EQ(Insert("Abc", &at), kOk);
    EXPECT_EQ(at, 0u);
    EXPECT_EQ(Insert("b"), kKeyViolation);
    EXPECT_STRNE(cursor->LastError(), "");
    EXPECT_EQ(cursor->RecordCount(), 2u);

    // Prefix search ignores letter case: "ab" finds "Abc" at position 0. An empty prefix finds
    // nothing instead of matching the first record.
    ASSERT_EQ(cursor->LocatePrefix("ab", 2, &at), kOk);
    EXPECT_EQ(at, 0u);
    EXPECT_EQ(cursor->LocatePrefix("x", 1, &at), kNotFound);
    EXPECT_EQ(cursor->LocatePrefix("", 0, &at), kNotFound);
    ASSERT_EQ(cursor->LocateExact("b", 1, &at), kOk);
    EXPECT_EQ(at, 1u);

    FieldValue v{};
    ASSERT_EQ(cursor->GetValue(1, 0, &v), kOk);
    EXPECT_EQ(AsString(v), "b");
    EXPECT_EQ(cursor->GetValue(2, 0, &v), kOutOfRange);
    EXPECT_EQ(cursor->DeleteRecord(0), kOk);
    // The deletion went through the cursor but shows in the base, as both work on the same
    // collection.
    EXPECT_EQ(base->RecordCount(), 1u);
}

TEST_F(EngineLibrary, BadPacketKeepsTheCollection) {
    ASSERT_EQ(Insert("kept"), kOk);
    const std::string junk = "not a packet";
    EXPECT_EQ(base->LoadPacket(junk.data(), junk.size()), kBadPacket);
    // Errors cross the library boundary as a status, and the text has to be fetched from the
    // object whose call failed.
    EXPECT_NE(std::string(base->LastError()).find("not a data packet"), std::string::npos);
    EXPECT_EQ(base->RecordCount(), 1u);
    EXPECT_EQ(base->SetKeyField("nothing"), kNoKeyField);
}

TEST_F(EngineLibrary, XmlRoundTripThroughTheLibrary) {
    const SampleEntry e = Sample();
    const FieldValue v[] = {Bytes(e.key), Bytes(e.rtf), Bytes(e.picture)};
    ASSERT_EQ(cursor->InsertRecord(v, 3, true, nullptr), kOk);
    StringSink xml;
    ASSERT_EQ(base->WritePacket(PacketForm::Xml, &xml), kOk);
    // The records are removed first, so what is read back can only come from the XML. The attached
    // cursor then reads the loaded record without being attached again.
    ASSERT_EQ(base->EmptyRecords(), kOk);
    ASSERT_EQ(base->LoadPacket(xml.bytes.data(), xml.bytes.size()), kOk);
    // The field is named "Kluce", so this lookup must ignore letter case.
    ASSERT_EQ(base->SetKeyField("kluce"), kOk);
    FieldValue picture{};
    ASSERT_EQ(cursor->GetValue(0, 2, &picture), kOk);
    EXPECT_EQ(AsString(picture), e.picture);
}

// Adds a private XDG_DATA_HOME around each test, because registering writes to the registry found
// through that variable.
class RegistrationTest : public EngineLibrary {
  protected:
    void SetUp() override {
        EngineLibrary::SetUp();
        // The process number keeps test programs that run side by side apart. Removing the folder
        // first clears leftovers of an earlier process with the same number.
        home = fs::temp_directory_path() / ("midas-reg-" + std::to_string(getpid()));
        fs::remove_all(home);
        fs::create_directories(home);
        const char* old = getenv("XDG_DATA_HOME");
        // The value is copied because setenv may invalidate the pointer from getenv. hadOld tells
        // an unset variable from an empty one, so TearDown can restore either state.
        saved = old ? old : "";
        hadOld = old != nullptr;
        setenv("XDG_DATA_HOME", home.c_str(), 1);
    }
    void TearDown() override {
        if (hadOld)
            setenv("XDG_DATA_HOME", saved.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        fs::remove_all(home);
        EngineLibrary::TearDown();
    }
    fs::path home;
    std::string saved;
    bool hadOld = false;
};

TEST_F(RegistrationTest, WritesAllFiveKeysWithTheLibrarysOwnPath) {
    ASSERT_EQ(registerServer(), kOk);
    const registry::Registry reg(home / "registry");
    // The path is made absolute and its links are resolved, since the text must match the path
    // that the library registers for itself.
    const std::string expected = fs::weakly_canonical(fs::absolute(MIDAS_DLL_PATH)).string();
    for (const char* key : registry::kEngineKeys)
        EXPECT_EQ(reg.ReadDefaultValue(key), expected) << key;
}

TEST_F(RegistrationTest, FailureIsAStatus) {
    // The temporary stream closes at the end of this statement, so the file already blocks the
    // folder when registration starts. The failure must come back as a status and not as an
    // exception.
    std::ofstream(home / "registry") << "a file where the registry folder should be";
    EXPECT_EQ(registerServer(), kRegisterFailed);
}

}  // namespace
