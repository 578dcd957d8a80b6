#include "Commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "db/ClientDataSet.h"
#include "db/PictureValue.h"
#include "text/Cp1250.h"
#ifdef ZB_HAVE_RICHTEXT
#include "richtext/PlainText.h"
#endif
#ifdef ZB_HAVE_EXCHANGE
#include "ExportCommand.h"
#include "ImportCommand.h"
#include "SearchCommand.h"
#endif
#ifdef ZB_HAVE_REPORTS
#include "ReportCommand.h"
#include "controls/BitmapCodec.h"
#endif

namespace cdstool {
namespace {

using db::ClientDataSet;
using db::DbError;
using db::ErrorCode;

constexpr const char* kStoreName = "cdsZB";
constexpr const char* kKey = "Kluce";
constexpr const char* kDescription = "Pokecy";
constexpr const char* kPicture = "Obrazky";

// A failure of cdstool itself (not of the store): message on stderr, exit status 1.
class Failure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A regular file or a pipe: a folder or a device (/dev/zero never ends) is no input file.
std::string ReadInputFile(const std::string& name) {
    std::error_code ec;
    const auto type = std::filesystem::status(name, ec).type();
    std::ifstream in(name, std::ios::binary);
    if (!in || ec ||
        (type != std::filesystem::file_type::regular && type != std::filesystem::file_type::fifo))
        throw DbError(ErrorCode::CannotOpenFile, "Cannot open file " + name);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw DbError(ErrorCode::CannotOpenFile, "Cannot open file " + name);
    return bytes;
}

std::string ToStored(const std::string& utf8, const char* what) {
    auto bytes = text::cp1250::FromUtf8(utf8);
    if (!bytes)
        throw Failure("the " + std::string(what) + " '" + utf8 +
                      "' holds characters that Windows-1250 cannot hold");
    return *bytes;
}

// A key as stored: one line, as the editor's key edit takes it. The key field keeps only its first
// characters, so a longer key would be stored cut and then reported as done.
std::string KeyToStored(ClientDataSet& store, const std::string& utf8) {
    std::string stored = ToStored(utf8, "key");
    if (stored.find_first_of("\r\n") != std::string::npos)
        throw Failure("the key '" + utf8 + "' holds a line break");
    const uint32_t width = store.FieldByName(kKey).Size();
    if (width > 0 && stored.size() > width)
        throw Failure("the key '" + utf8 + "' is longer than " + std::to_string(width) +
                      " characters");
    return stored;
}

std::unique_ptr<ClientDataSet> Load(db::EngineLoader& engine, const std::string& file) {
    auto store = ClientDataSet::MakeBuiltIn(engine, kStoreName);
    store->LoadFromFile(file);
    return store;
}

// Makes the record whose key is exactly `key` current.
void FindExact(ClientDataSet& store, const std::string& key) {
    const std::string stored = KeyToStored(store, key);
    bool found = false;
    if (!stored.empty()) {
        found = store.Locate(kKey, stored, {});
    } else if (store.RecordCount() > 0) {
        // The key search finds nothing for an empty text; the empty key sorts first.
        store.First();
        found = store.FieldByName(kKey).IsNull();
    }
    if (!found) throw Failure("no record has the key '" + key + "'");
}

// The picture value of an image file, stored as the editor's paste stores it: a bitmap it can show
// as it is, any other image Qt reads as a bitmap.
std::string PictureOf(const std::string& file) {
    std::string bitmap = ReadInputFile(file);
#ifdef ZB_HAVE_REPORTS
    // The image libraries write their own complaints ("libpng error: ...") straight to standard
    // error, where they would stand beside the one message that says what is wrong.
    std::fflush(stderr);
    const int savedStderr = ::dup(STDERR_FILENO);
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (savedStderr >= 0 && devNull >= 0) ::dup2(devNull, STDERR_FILENO);
    const QByteArray stored =
        controls::bitmapFileOf(QByteArray::fromRawData(bitmap.data(), qsizetype(bitmap.size())));
    std::fflush(stderr);
    if (savedStderr >= 0 && devNull >= 0) ::dup2(savedStderr, STDERR_FILENO);
    if (devNull >= 0) ::close(devNull);
    if (savedStderr >= 0) ::close(savedStderr);
    if (stored.isEmpty()) throw DbError(ErrorCode::InvalidBitmap, "Bitmap image is not valid");
    bitmap = stored.toStdString();
#endif
    return db::MakePictureValue(bitmap);
}

void SetDescriptionAndPicture(ClientDataSet& store, const Request& request) {
    if (request.rtfFile) store.FieldByName(kDescription).SetBytes(ReadInputFile(*request.rtfFile));
    if (request.pictureFile) store.FieldByName(kPicture).SetBytes(PictureOf(*request.pictureFile));
    if (request.noPicture) store.FieldByName(kPicture).Clear();
}

int New(db::EngineLoader& engine, const Request& request) {
    // A link counts as existing even where it points at nothing.
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(request.file, ec);
    if (ec && ec != std::errc::no_such_file_or_directory)
        throw DbError(ErrorCode::CannotCreateFile, "Cannot create file " + request.file);
    if (!ec && std::filesystem::exists(status))
        throw Failure(request.file + " already exists; it is left as it is");
    ClientDataSet store(engine, kStoreName, ClientDataSet::BuiltInFieldDefs(),
                        ClientDataSet::kBuiltInKeyField, "");
    store.CreateDataSet();
    store.SaveToFile(request.file);
    return 0;
}

int Info(db::EngineLoader& engine, const Request& request, std::ostream& out) {
    auto store = Load(engine, request.file);
    const std::string head = ReadInputFile(request.file).substr(0, 4);
    if (head.empty()) {
        // No packet at all: what the store shows is the built-in collection, not the file's.
        out << "form: empty (zero length); a load of it keeps the current collection\n";
        return 0;
    }
    out << "form: " << (head == "\x96\x19\xE0\xBD" ? "binary" : "xml") << "\n";
    for (const auto& field : store->Fields())
        out << "field: " << text::cp1250::ToUtf8(field->FieldName()) << " "
            << db::FieldKindName(field->Kind()) << " " << field->Size() << "\n";
    out << "records: " << store->RecordCount() << "\n";
    return 0;
}

int Keys(db::EngineLoader& engine, const Request& request, std::ostream& out) {
    auto store = Load(engine, request.file);
    const int key = store->FieldByName(kKey).Index();
    const int64_t count = store->RecordCount();
    for (int64_t i = 0; i < count; ++i) out << text::cp1250::ToUtf8(store->ValueAt(i, key)) << "\n";
    return 0;
}

int Find(db::EngineLoader& engine, const Request& request, std::ostream& out, std::ostream& err) {
    auto store = Load(engine, request.file);
    if (!store->Locate(kKey, ToStored(request.target, "search text"), {true, true})) {
        err << "cdstool: no key begins with '" << request.target << "'\n";
        return 1;
    }
    out << text::cp1250::ToUtf8(store->FieldByName(kKey).AsString()) << "\n";
    return 0;
}

int Add(db::EngineLoader& engine, const Request& request) {
    auto store = Load(engine, request.file);
    const std::string key = KeyToStored(*store, request.target);
    store->Append();
    store->FieldByName(kKey).SetAsString(key);
    SetDescriptionAndPicture(*store, request);
    store->Post();
    store->SaveToFile(request.file);
    return 0;
}

int Set(db::EngineLoader& engine, const Request& request) {
    auto store = Load(engine, request.file);
    const std::optional<std::string> newKey =
        request.newKey ? std::optional(KeyToStored(*store, *request.newKey)) : std::nullopt;
    FindExact(*store, request.target);
    store->Edit();
    if (newKey) store->FieldByName(kKey).SetAsString(*newKey);
    SetDescriptionAndPicture(*store, request);
    store->Post();
    store->SaveToFile(request.file);
    return 0;
}

int Delete(db::EngineLoader& engine, const Request& request) {
    auto store = Load(engine, request.file);
    FindExact(*store, request.target);
    store->Delete();
    store->SaveToFile(request.file);
    return 0;
}

int Empty(db::EngineLoader& engine, const Request& request) {
    auto store = Load(engine, request.file);
    store->EmptyDataSet();
    store->SaveToFile(request.file);
    return 0;
}

int Get(db::EngineLoader& engine, const Request& request, std::ostream& out) {
    auto store = Load(engine, request.file);
    FindExact(*store, request.target);
    switch (request.get) {
        case GetWhat::Rtf:
            out << store->FieldByName(kDescription).AsBytes();
            break;
        case GetWhat::Picture: {
            const std::string bitmap = db::ReadPictureValue(store->FieldByName(kPicture).AsBytes());
            if (bitmap.empty()) throw Failure("the record '" + request.target + "' has no picture");
            out << bitmap;
            break;
        }
        case GetWhat::Text:
#ifdef ZB_HAVE_RICHTEXT
        {
            // A text line ends in a line break, as the shell expects.
            const std::string text =
                richtext::PlainTextUtf8(store->FieldByName(kDescription).AsBytes());
            out << text;
            if (!text.empty() && text.back() != '\n') out << '\n';
            break;
        }
#else
            throw Failure("--text is not available: this build has no RTF text extractor");
#endif
    }
    return 0;
}

#ifdef ZB_HAVE_REPORTS
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}
#endif

int Convert(db::EngineLoader& engine, const Request& request) {
    auto store = Load(engine, request.file);
    store->SaveToFile(request.target);
    return 0;
}

}  // namespace

int Run(const Request& request, db::EngineLoader& engine, std::ostream& out, std::ostream& err) {
    try {
        switch (request.command) {
            case Command::Help:
                out << kUsage;
                return 0;
            case Command::New:
                return New(engine, request);
            case Command::Info:
                return Info(engine, request, out);
            case Command::Keys:
                return Keys(engine, request, out);
            case Command::Find:
                return Find(engine, request, out, err);
            case Command::Add:
                return Add(engine, request);
            case Command::Set:
                return Set(engine, request);
            case Command::Delete:
                return Delete(engine, request);
            case Command::Empty:
                return Empty(engine, request);
            case Command::Get:
                return Get(engine, request, out);
            case Command::Convert:
                return Convert(engine, request);
            case Command::Report:
#ifdef ZB_HAVE_REPORTS
                if (SameFile(request.file, request.output))
                    throw Failure(request.output +
                                  " is the collection itself; it is left as it is");
                return WriteReport(*Load(engine, request.file), request, err);
#else
                throw Failure("this build of cdstool has no reports");
#endif
            case Command::Import:
            case Command::Export:
            case Command::Search:
#ifdef ZB_HAVE_EXCHANGE
                if (request.command == Command::Import) return Import(engine, request, out, err);
                if (request.command == Command::Export)
                    return Export(*Load(engine, request.file), request, err);
                return Search(*Load(engine, request.file), request, out, err);
#else
                throw Failure("this build of cdstool has no import, export or search");
#endif
        }
    } catch (const Failure& e) {
        err << "cdstool: " << e.what() << "\n";
        return 1;
    }
    return 1;
}

}  // namespace cdstool
