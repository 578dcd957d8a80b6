/*
 * Sets up what the record store tests run on: a private registry home for the whole test program,
 * temporary folders that clean up after themselves, and built-in stores served by the engine of
 * this build. EngineFixture writes the engine's path into a registry root inside its own folder,
 * then points a loader at that root; OpenStore makes stores from that loader and fills them
 * through AddRecord. Keys and CurrentKey read the results back for comparison.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>

#include "db/BuiltInSchema.h"
#include "registry/Registry.h"

namespace dbtest {
namespace {

// No test may touch the user's registry: anything that reads the default root gets a private one.
class PrivateRegistryEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zb-db-xdg-XXXXXX").string();
        // mkdtemp replaces the X characters in the string's own buffer, so afterwards pattern
        // holds the real folder name.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        home_ = pattern;
        ::setenv("XDG_DATA_HOME", home_.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(home_); }

  private:
    std::filesystem::path home_;
};

// Registration happens during static initialization, so SetUp runs before the first test starts.
// GoogleTest takes ownership of the environment and deletes it.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new PrivateRegistryEnvironment);

}  // namespace

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zb-db-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have taken permissions away from the folder, which would stop its contents from
    // being removed. Errors go to ec because a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path BuiltEngine() {
    // The variable overrides the folder compiled in; an empty value counts as unset.
    const char* bin = std::getenv("ZB_BIN_DIR");
    return std::filesystem::path(bin && *bin ? bin : ZB_TEST_BIN_DIR) / "MIDAS.DLL";
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string SmallBitmap() {
    // 14-byte file header, 40-byte info header, one pixel padded to 4 bytes.
    const unsigned char
        bytes[] = {'B',  'M',  58,   0,    0,    0,    0, 0, 0, 0, 54, 0, 0, 0,  // file header
                   40,   0,    0,    0,    1,    0,    0, 0, 1, 0, 0,  0, 1, 0,
                   24,   0,    0,    0,    0,    0,    4, 0, 0, 0,  // info
                   0x13, 0x0B, 0,    0,    0x13, 0x0B, 0, 0, 0, 0, 0,  0, 0, 0,
                   0,    0,    0x00, 0x80, 0xFF, 0x00};  // pixel
    // The size is passed explicitly because the bytes contain zeros: 14 + 40 + 4 = 58, the file
    // size the header states.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

EngineFixture::EngineFixture() {
    const auto root = dir_ / "registry";
    // The key has to be written before a loader works from this root. The second path is not
    // created here, so no engine can be found there.
    registry::Registry(root).WriteDefaultValue(registry::kEngineKeys[0], BuiltEngine().string());
    engine_ = std::make_unique<db::EngineLoader>(root, dir_ / "no-program-folder");
}

std::unique_ptr<db::ClientDataSet> EngineFixture::OpenStore(const std::vector<std::string>& keys) {
    auto store = db::ClientDataSet::MakeBuiltIn(*engine_, "cdsZB");
    store->Open();
    for (const auto& key : keys) AddRecord(*store, key);
    if (!keys.empty()) store->First();
    return store;
}

void AddRecord(db::ClientDataSet& store, const std::string& key, const std::string& rtf,
               const std::string& picture) {
    store.Append();
    store.FieldByName(db::kKeyField).SetAsString(key);
    // An empty argument leaves the field unassigned instead of storing an empty value.
    if (!rtf.empty()) store.FieldByName(db::kDescriptionField).SetBytes(rtf);
    if (!picture.empty()) store.FieldByName(db::kPictureField).SetBytes(picture);
    store.Post();
}

std::vector<std::string> Keys(db::ClientDataSet& store) {
    std::vector<std::string> keys;
    const int key = store.FieldByName(db::kKeyField).Index();
    for (int64_t i = 0; i < store.RecordCount(); ++i) keys.push_back(store.ValueAt(i, key));
    return keys;
}

std::string CurrentKey(db::ClientDataSet& store) {
    return store.FieldByName(db::kKeyField).AsString();
}

}  // namespace dbtest
