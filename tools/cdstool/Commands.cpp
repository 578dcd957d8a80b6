#include "Commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <vector>

#include "Keeping.h"
#include "backups/BackupStore.h"
#include "db/BuiltInSchema.h"
#include "db/ClientDataSet.h"
#include "db/PictureValue.h"
#include "files/AtomicWriter.h"
#include "files/Descriptor.h"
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
#include "pictures/BitmapCodec.h"
#endif

namespace cdstool {
namespace {

using db::ClientDataSet;
using db::DbError;
using db::ErrorCode;

constexpr const char* kStoreName = "cdsZB";

// A failure of cdstool itself (not of the store): message on stderr, exit status 1.
class Failure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A pipe is an input only when it is given on purpose, as one of this process's open
// descriptors (/dev/stdin, /dev/fd/N): a named pipe that nobody writes would wait for ever.
bool NamesAnOpenDescriptor(const std::string& name) {
    return name == "/dev/stdin" || name.starts_with("/dev/fd/") ||
           name.starts_with("/proc/self/fd/");
}

// A regular file, or a pipe given on purpose: a folder, a device (/dev/zero never ends) or a
// named pipe is no input file.
std::string ReadInputFile(const std::string& name) {
    const auto cannotOpen = [&] {
        return DbError(ErrorCode::CannotOpenFile, "Cannot open file " + name);
    };
    const files::Descriptor file(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) throw cannotOpen();
    const int fd = file.get();
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw cannotOpen();
    const bool pipe = S_ISFIFO(st.st_mode) && NamesAnOpenDescriptor(name);
    if (!S_ISREG(st.st_mode) && !pipe) throw cannotOpen();
    // A pipe given on purpose is waited for, as its writer may be slow.
    if (pipe && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) throw cannotOpen();
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw cannotOpen();
        if (n == 0) return bytes;
        bytes.append(buffer, static_cast<size_t>(n));
    }
}

// The first bytes of a file (fewer when it is shorter).
std::string ReadHead(const std::string& name, size_t size) {
    const files::Descriptor file(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) throw DbError(ErrorCode::CannotOpenFile, "Cannot open file " + name);
    std::string head(size, '\0');
    const ssize_t n = ::pread(file.get(), head.data(), size, 0);
    head.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return head;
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
    const uint32_t width = store.FieldByName(db::kKeyField).Size();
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

// A writing command's file and the backups it keeps before its save.
struct Writing {
    explicit Writing(const std::string& file) : keeper(&backups) { RefuseIfOpenInEditor(file); }
    std::unique_ptr<ClientDataSet> Load(db::EngineLoader& engine, const std::string& file) {
        auto store = cdstool::Load(engine, file);
        keeper.Seen(file, store->RecordCount());
        return store;
    }
    backups::BackupStore backups{BackupRoot()};
    backups::Keeper keeper;
};

// Makes the record whose key is exactly `key` current.
void FindExact(ClientDataSet& store, const std::string& key) {
    const std::string stored = KeyToStored(store, key);
    bool found = false;
    if (!stored.empty()) {
        found = store.Locate(db::kKeyField, stored, {});
    } else if (store.RecordCount() > 0) {
        // The key search finds nothing for an empty text; the empty key sorts first.
        store.First();
        found = store.FieldByName(db::kKeyField).IsNull();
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
        pictures::bitmapFileOf(QByteArray::fromRawData(bitmap.data(), qsizetype(bitmap.size())));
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
    if (request.rtfFile)
        store.FieldByName(db::kDescriptionField).SetBytes(ReadInputFile(*request.rtfFile));
    if (request.pictureFile)
        store.FieldByName(db::kPictureField).SetBytes(PictureOf(*request.pictureFile));
    if (request.noPicture) store.FieldByName(db::kPictureField).Clear();
}

int New(db::EngineLoader& engine, const Request& request) {
    // A link counts as existing even where it points at nothing.
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(request.file, ec);
    if (ec && ec != std::errc::no_such_file_or_directory)
        throw DbError(ErrorCode::CannotCreateFile, "Cannot create file " + request.file);
    if (!ec && std::filesystem::exists(status))
        throw Failure(request.file + " already exists; it is left as it is");
    ClientDataSet store(engine, kStoreName, db::BuiltInFieldDefs(), db::kKeyField, "");
    store.CreateDataSet();
    store.SaveToFile(request.file);
    return 0;
}

int Info(db::EngineLoader& engine, const Request& request, std::ostream& out) {
    auto store = Load(engine, request.file);
    // The form from the first bytes alone: the load has read the file once already.
    const std::string head = ReadHead(request.file, 4);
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
    const int key = store->FieldByName(db::kKeyField).Index();
    const int64_t count = store->RecordCount();
    for (int64_t i = 0; i < count; ++i) out << text::cp1250::ToUtf8(store->ValueAt(i, key)) << "\n";
    return 0;
}

int Find(db::EngineLoader& engine, const Request& request, std::ostream& out, std::ostream& err) {
    auto store = Load(engine, request.file);
    if (!store->Locate(db::kKeyField, ToStored(request.target, "search text"), {true, true})) {
        err << "cdstool: no key begins with '" << request.target << "'\n";
        return 1;
    }
    out << text::cp1250::ToUtf8(store->FieldByName(db::kKeyField).AsString()) << "\n";
    return 0;
}

int Add(db::EngineLoader& engine, const Request& request, std::ostream& err) {
    Writing writing(request.file);
    auto store = writing.Load(engine, request.file);
    const std::string key = KeyToStored(*store, request.target);
    store->Append();
    store->FieldByName(db::kKeyField).SetAsString(key);
    SetDescriptionAndPicture(*store, request);
    store->Post();
    SaveKeeping(*store, request.file, writing.keeper, false, err);
    return 0;
}

int Set(db::EngineLoader& engine, const Request& request, std::ostream& err) {
    Writing writing(request.file);
    auto store = writing.Load(engine, request.file);
    const std::optional<std::string> newKey =
        request.newKey ? std::optional(KeyToStored(*store, *request.newKey)) : std::nullopt;
    FindExact(*store, request.target);
    store->Edit();
    if (newKey) store->FieldByName(db::kKeyField).SetAsString(*newKey);
    SetDescriptionAndPicture(*store, request);
    store->Post();
    SaveKeeping(*store, request.file, writing.keeper, false, err);
    return 0;
}

int Delete(db::EngineLoader& engine, const Request& request, std::ostream& err) {
    Writing writing(request.file);
    auto store = writing.Load(engine, request.file);
    FindExact(*store, request.target);
    store->Delete();
    SaveKeeping(*store, request.file, writing.keeper, false, err);
    return 0;
}

int Empty(db::EngineLoader& engine, const Request& request, std::ostream& err) {
    Writing writing(request.file);
    auto store = writing.Load(engine, request.file);
    store->EmptyDataSet();
    SaveKeeping(*store, request.file, writing.keeper, true, err);
    return 0;
}

int Get(db::EngineLoader& engine, const Request& request, std::ostream& out) {
    auto store = Load(engine, request.file);
    FindExact(*store, request.target);
    switch (request.get) {
        case GetWhat::Rtf:
            out << store->FieldByName(db::kDescriptionField).AsBytes();
            break;
        case GetWhat::Picture: {
            const std::string bitmap =
                db::ReadPictureValue(store->FieldByName(db::kPictureField).AsBytes());
            if (bitmap.empty()) throw Failure("the record '" + request.target + "' has no picture");
            out << bitmap;
            break;
        }
        case GetWhat::Text:
#ifdef ZB_HAVE_RICHTEXT
        {
            // A text line ends in a line break, as the shell expects.
            const std::string text =
                richtext::PlainTextUtf8(store->FieldByName(db::kDescriptionField).AsBytes());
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

int Convert(db::EngineLoader& engine, const Request& request, std::ostream& err) {
    Writing writing(request.target);
    auto store = Load(engine, request.file);
    SaveKeeping(*store, request.target, writing.keeper, false, err);
    return 0;
}

int ListBackups(const Request& request, std::ostream& out) {
    const backups::BackupStore store(BackupRoot());
    for (const auto& backup : store.List(request.file)) out << backup.path << "\n";
    return 0;
}

// Puts the bytes of BACKUP back as FILE, after keeping what FILE holds now.
int Restore(db::EngineLoader& engine, const Request& request) {
    const std::string& file = request.file;
    const std::string& backup = request.target;
    RefuseIfOpenInEditor(file);
    std::error_code ec;
    if (std::filesystem::equivalent(file, backup, ec) && !ec)
        throw Failure(backup + " is the collection itself; it is left as it is");
    // Only a backup that reads as a collection goes back: the store's message otherwise.
    Load(engine, backup);
    std::ifstream in(backup, std::ios::binary);
    if (!in) throw DbError(ErrorCode::CannotOpenFile, "Cannot open file " + backup);
    backups::BackupStore store(BackupRoot());
    try {
        store.Keep(file, true);
    } catch (const std::system_error& e) {
        throw Failure("cannot keep a backup of " + file +
                      " before replacing it: " + e.code().message() + "; it is left as it is");
    }
    try {
        files::AtomicWriter writer(file);
        std::vector<char> piece(1 << 20);
        while (in.read(piece.data(), std::streamsize(piece.size())) || in.gcount() > 0)
            if (!writer.Write(piece.data(), size_t(in.gcount()))) break;
        if (in.bad()) throw Failure("cannot read " + backup + "; " + file + " is left as it is");
        writer.Commit();
    } catch (const files::WriteError& e) {
        throw Failure("cannot write " + file + ": " + std::strerror(e.error()));
    }
    store.Prune(file);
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
                return Add(engine, request, err);
            case Command::Set:
                return Set(engine, request, err);
            case Command::Delete:
                return Delete(engine, request, err);
            case Command::Empty:
                return Empty(engine, request, err);
            case Command::Get:
                return Get(engine, request, out);
            case Command::Convert:
                return Convert(engine, request, err);
            case Command::Backups:
                return ListBackups(request, out);
            case Command::Restore:
                return Restore(engine, request);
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
