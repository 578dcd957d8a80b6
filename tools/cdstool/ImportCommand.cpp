/*
 * Reads entries from a table, a StarDict dictionary or a folder and puts them into a collection in
 * memory, which is saved once at the end. The entries arrive in batches: several threads turn the
 * descriptions into their stored form, then the calling thread checks key and picture and posts
 * the records in source order. A problem with one entry skips that entry with a message, whereas a
 * `SourceError` from the source itself ends the import before anything is saved. The editor check
 * has to come before loading, and `keeper` has to see the file before the save.
 */
#include "ImportCommand.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "Csv.h"
#include "Description.h"
#include "FolderSource.h"
#include "GuiApplication.h"
#include "Gzip.h"
#include "Keeping.h"
#include "Picture.h"
#include "StarDict.h"
#include "Tsv.h"
#include "db/BuiltInSchema.h"
#include "db/ClientDataSet.h"
#include "text/Cp1250.h"

namespace cdstool {
namespace {

namespace fs = std::filesystem;
using exchange::SourceError;

constexpr const char* kStoreName = "cdsZB";
// A packed dictionary may unpack to at most this; a picture file may be at most kMaxPicture.
constexpr std::size_t kMaxDictionary = std::size_t(4) << 30;
constexpr std::uintmax_t kMaxPicture = std::uintmax_t(256) << 20;

// Changes A to Z alone, whatever the locale, and leaves the bytes of UTF-8 letters as they are.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// The folder test comes first, so a folder named words.csv is still read as a folder. Extensions
// match in either case, e.g. .TSV; without a match the user has to give the format.
std::optional<std::string> GuessFormat(const fs::path& source) {
    std::error_code ec;
    if (fs::is_directory(source, ec)) return "folder";
    const std::string extension = Lower(source.extension().string());
    if (extension == ".tsv" || extension == ".tab") return "tsv";
    if (extension == ".csv") return "csv";
    if (extension == ".ifo") return "stardict";
    return std::nullopt;
}

// Named pipes are let through beside regular files, so a source can come straight from another
// program. Just the type is tested; whether the file may be read shows when it is opened.
bool IsReadableFile(const fs::path& file) {
    std::error_code ec;
    const auto type = fs::status(file, ec).type();
    return !ec && (type == fs::file_type::regular || type == fs::file_type::fifo);
}

// The size is compared before reading, so a file found to be over the limit is refused without
// being loaded. The message gives the limit in MiB: `kMaxPicture`, 256 << 20, shows as 256.
std::string ReadWhole(const fs::path& file, std::uintmax_t limit) {
    if (!IsReadableFile(file)) throw SourceError(file.string() + " cannot be read");
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (!ec && size > limit)
        throw SourceError(file.string() + " is larger than " + std::to_string(limit >> 20) +
                          " MiB");
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The iterators bypass the stream's state, so what this catches is a file that could not be
    // opened.
    if (!in && !in.eof()) throw SourceError(file.string() + " cannot be read");
    return bytes;
}

// The source opened as a stream of entries; `stream` keeps the file of a line-based source.
std::unique_ptr<exchange::ItemSource> OpenSource(const std::string& format, const fs::path& source,
                                                 std::ifstream& stream) {
    if (format == "folder") return std::make_unique<exchange::FolderSource>(source);
    if (format == "stardict") {
        fs::path base = source;
        if (Lower(base.extension().string()) == ".ifo") base.replace_extension();
        // Appends instead of replacing an extension, because the name may hold further dots:
        // my.words.ifo becomes my.words and then my.words.idx, where a second replacement would
        // give my.idx.
        const auto with = [&](const char* extension) {
            return fs::path(base.string() + extension);
        };
        std::string ifo = ReadWhole(source, 1 << 20);
        std::string idx = ReadWhole(with(".idx"), kMaxDictionary);
        std::string dict;
        // The unpacked file is preferred when both are there.
        if (IsReadableFile(with(".dict")))
            dict = ReadWhole(with(".dict"), kMaxDictionary);
        else if (IsReadableFile(with(".dict.dz")))
            dict = exchange::Gunzip(ReadWhole(with(".dict.dz"), kMaxDictionary), kMaxDictionary);
        else
            throw SourceError("neither " + with(".dict").string() + " nor " +
                              with(".dict.dz").string() + " can be read");
        return std::make_unique<exchange::StarDictReader>(std::move(ifo), std::move(idx),
                                                          std::move(dict));
    }
    if (!IsReadableFile(source)) throw SourceError(source.string() + " cannot be read");
    stream.open(source, std::ios::binary);
    if (!stream) throw SourceError(source.string() + " cannot be read");
    if (format == "csv") return std::make_unique<exchange::CsvReader>(stream);
    return std::make_unique<exchange::TsvReader>(stream);
}

// Why the key cannot be stored, or nothing; `stored` gets its Windows-1250 bytes.
std::optional<std::string> KeyProblem(const std::string& key, uint32_t width, std::string& stored) {
    if (key.empty()) return "the key is empty";
    if (key.find_first_of("\r\n") != std::string::npos)
        return "the key '" + key + "' holds a line break";
    auto bytes = text::cp1250::FromUtf8(key);
    if (!bytes) return "the key '" + key + "' holds characters that Windows-1250 cannot hold";
    // Counted in Windows-1250 bytes, one per character, so a letter that takes two bytes in UTF-8
    // counts once. A width of 0 means no limit.
    if (width > 0 && bytes->size() > width)
        return "the key '" + key + "' is longer than " + std::to_string(width) + " characters";
    stored = std::move(*bytes);
    return std::nullopt;
}

// Turns the descriptions of a batch into RTF on every core: the conversion costs more than the
// rest of an import together, and each description is converted on its own.
// A description that cannot be taken leaves its item's problem set.
void ConvertDescriptions(const exchange::ItemSource& source, std::vector<exchange::Item>& items,
                         std::size_t count, std::vector<std::string>& stored) {
    // Hands out the indexes, so that no two threads get the same item; there is no lock because a
    // thread changes just its own `items[i]` and `stored[i]`. `Prepare` runs on several threads at
    // once and has to allow that.
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i; (i = next++) < count;) {
            source.Prepare(items[i]);
            // `stored[i]` may then still hold a value from an earlier batch; `Import` looks at
            // `problem` first and does not use it.
            if (!items[i].problem.empty()) continue;
            try {
                stored[i] = exchange::StoredDescription(items[i].text, items[i].kind);
            } catch (const exchange::DescriptionError& e) {
                items[i].problem = e.what();
            }
        }
    };
    // `hardware_concurrency` may return 0, which becomes 1. The calling thread works too, so 8
    // threads mean 7 workers, and a batch of 3 starts at most 2.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < threads && t < count; ++t) workers.emplace_back(work);
    work();
    // The workers use `next` and `work` from this stack frame, so they must have ended before it
    // goes away.
    for (std::thread& worker : workers) worker.join();
}

// A file that does not exist yet gives an empty collection with the built-in fields.
std::unique_ptr<db::ClientDataSet> OpenCollection(db::EngineLoader& engine,
                                                  const std::string& file) {
    std::error_code ec;
    const auto status = fs::symlink_status(file, ec);
    // A missing file may show as an error code or as a status, so both are tested. Other errors,
    // such as denied access, go on to `LoadFromFile`, so that a collection out of reach is not
    // taken for a new one. A dangling link counts as existing.
    if (ec == std::errc::no_such_file_or_directory || (!ec && !fs::exists(status))) {
        auto store = std::make_unique<db::ClientDataSet>(engine, kStoreName, db::BuiltInFieldDefs(),
                                                         db::kKeyField, "");
        store->CreateDataSet();
        return store;
    }
    auto store = db::ClientDataSet::MakeBuiltIn(engine, kStoreName);
    store->LoadFromFile(file);
    return store;
}

}  // namespace

int Import(db::EngineLoader& engine, const Request& request, std::ostream& out, std::ostream& err) {
    const fs::path source = request.target;
    const std::optional<std::string> format = request.format ? request.format : GuessFormat(source);
    if (!format) {
        err << "cdstool: cannot tell the format of " << request.target
            << "; give --format (tsv, csv, stardict or folder)\n";
        return 2;
    }
    RefuseIfOpenInEditor(request.file);
    const auto application = StartGuiApplication();
    auto store = OpenCollection(engine, request.file);
    // `keeper` holds a pointer to `backups`, which is therefore declared first and outlives it.
    backups::BackupStore backups{BackupRoot()};
    backups::Keeper keeper(&backups);
    keeper.Seen(request.file, store->RecordCount());
    const uint32_t width = store->FieldByName(db::kKeyField).Size();
    // Pictures are looked up from the source's folder, not the collection's. For a plain words.tsv
    // this is empty, which means the current folder.
    const fs::path folder = *format == "folder" ? source : source.parent_path();

    long long added = 0, replaced = 0, skipped = 0;
    try {
        std::ifstream stream;
        const auto items = OpenSource(*format, source, stream);
        constexpr std::size_t kBatch = 1024;
        std::vector<exchange::Item> batch(kBatch);
        std::vector<std::string> descriptions(kBatch);
        std::string key;
        // Declared outside the loops because `skip` reads it to name the entry concerned.
        std::size_t at = 0;
        const auto skip = [&](const std::string& why) {
            err << "cdstool: " << batch[at].where << ": skipped: " << why << "\n";
            ++skipped;
        };
        // With 2500 entries the batches hold 1024, 1024 and 452, and the last one clears `more`.
        // With exactly 2048 a third, empty batch follows and does nothing.
        for (bool more = true; more;) {
            std::size_t count = 0;
            while (count < kBatch && (more = items->Next(batch[count]))) ++count;
            ConvertDescriptions(*items, batch, count, descriptions);
            for (at = 0; at < count; ++at) {
                const exchange::Item& item = batch[at];
                if (!item.problem.empty()) {
                    skip(item.problem);
                    continue;
                }
                if (const auto problem = KeyProblem(item.key, width, key)) {
                    skip(*problem);
                    continue;
                }
                // The picture is settled before the store is touched, so an entry skipped for it
                // leaves no record half edited.
                std::string picture;
                if (!item.picture.empty()) {
                    const fs::path file = folder / item.picture;
                    std::string bytes;
                    // Caught here so that an unreadable picture costs one entry; the outer handler
                    // would give up the whole import.
                    try {
                        bytes = ReadWhole(file, kMaxPicture);
                    } catch (const SourceError& e) {
                        skip(std::string("the picture ") + e.what());
                        continue;
                    }
                    picture = exchange::StoredPicture(bytes);
                    if (picture.empty()) {
                        skip("the picture " + item.picture + " is not an image that can be read");
                        continue;
                    }
                }
                // Also finds keys added earlier in this run: of two source entries with the same
                // key, the second is skipped, or with `replace` overwrites the first and counts as
                // replaced.
                const bool exists = store->Locate(db::kKeyField, key, {});
                if (exists && !request.replace) {
                    skip("the key '" + item.key + "' is already in the collection");
                    continue;
                }
                if (exists) {
                    store->Edit();
                } else {
                    store->Append();
                    store->FieldByName(db::kKeyField).SetAsString(key);
                }
                db::Field& descriptionField = store->FieldByName(db::kDescriptionField);
                // Clearing matters when replacing: without it an entry that brings no description,
                // or below no picture, would keep the old one.
                if (descriptions[at].empty())
                    descriptionField.Clear();
                else
                    descriptionField.SetBytes(descriptions[at]);
                db::Field& pictureField = store->FieldByName(db::kPictureField);
                if (picture.empty())
                    pictureField.Clear();
                else
                    pictureField.SetBytes(picture);
                try {
                    store->Post();
                } catch (const db::DbError& e) {
                    // Drops the record the store refused, so that the next entry does not start in
                    // the middle of an edit.
                    store->Cancel();
                    skip(e.what());
                    continue;
                }
                ++(exists ? replaced : added);
            }
        }
    } catch (const SourceError& e) {
        err << "cdstool: " << request.target << ": " << e.what() << "; nothing imported\n";
        return 1;
    }
    // When nothing was added or replaced, the file is not rewritten and no backup is made.
    if (added + replaced > 0) SaveKeeping(*store, request.file, keeper, false, err);
    out << "added " << added << ", replaced " << replaced << ", skipped " << skipped << "\n";
    // Three entries added and one skipped are saved but still return 1, as does a source without
    // entries.
    return added + replaced > 0 && skipped == 0 ? 0 : 1;
}

}  // namespace cdstool
