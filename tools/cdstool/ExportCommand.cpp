/*
 * Turns the records of an open collection into an HTML site, Markdown notes, or a TSV or CSV
 * table. `Export` first rejects targets that would hit the collection, its backups or the wrong
 * kind of file, then starts the Qt application and calls the writer for the format. The writers go
 * through the rows twice: the first pass settles and claims file names, the second converts and
 * writes. `NewFiles` remembers what was created and removes it unless `Done` was reached, so
 * `Done` has to be the last step.
 */
#include "ExportCommand.h"

#include <QTextDocument>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "Csv.h"
#include "GuiApplication.h"
#include "HtmlSite.h"
#include "HtmlText.h"
#include "Names.h"
#include "Picture.h"
#include "Tsv.h"
#include "db/BuiltInSchema.h"
#include "db/ClientDataSet.h"
#include "files/AtomicWriter.h"
#include "richtext/DocumentReader.h"
#include "richtext/PlainText.h"
#include "text/Cp1250.h"

namespace cdstool {
namespace {

namespace fs = std::filesystem;

// Its text is shown to the user after "cdstool: ", so it has to read as a complete message.
class Refused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Where the collections' dated backups are kept.
fs::path BackupsFolder() {
    // An empty XDG_DATA_HOME counts as unset, and ~/.local/share takes its place.
    const char* data = std::getenv("XDG_DATA_HOME");
    fs::path base;
    if (data && *data) {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home ? home : "") / ".local/share";
    }
    return base / "zemboria" / "backups";
}

// Compares whole path components after links and `..` are resolved, so with the folder /a/b the
// path /a/b/c is inside and /a/bc is not. The folder itself counts as inside. `weakly_canonical`
// also takes paths whose last parts do not exist yet, which is usual for an export target.
bool Inside(const fs::path& path, const fs::path& folder) {
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(fs::absolute(path), ec);
    const fs::path f = fs::weakly_canonical(fs::absolute(folder), ec);
    auto pi = p.begin();
    for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
        if (fi->empty()) continue;  // a trailing separator
        if (pi == p.end() || *pi != *fi) return false;
    }
    return true;
}

// The files of one export: each is new, and all are removed again when the export fails.
class NewFiles {
  public:
    explicit NewFiles(fs::path folder) : folder_(std::move(folder)) {}
    // Files go before folders, and both in reverse order of creation, because `remove` deletes a
    // folder only when it is empty; a folder that has meanwhile received a foreign file therefore
    // stays. Errors are dropped, since a destructor must not throw.
    ~NewFiles() {
        if (done_) return;
        std::error_code ec;
        for (auto it = written_.rbegin(); it != written_.rend(); ++it) fs::remove(*it, ec);
        for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) fs::remove(*it, ec);
    }
    // Refuses the export when a file of it is there already.
    void Claim(const std::string& name) {
        std::error_code ec;
        const fs::path path = folder_ / name;
        // `symlink_status` does not follow links, so a dangling link also counts as taken.
        if (fs::exists(fs::symlink_status(path, ec)))
            throw Refused(path.string() + " already exists; nothing was written");
        // Finds a clash within the export itself, which the check on disk cannot see because
        // neither file has been written yet.
        if (!claimed_.insert(name).second)
            throw Refused("two files of the export would be " + path.string());
    }
    // Creates the folder (the export's own when `relative` is empty) and what is missing above it.
    void MakeFolder(const fs::path& relative) {
        const fs::path target = relative.empty() ? folder_ : folder_ / relative;
        // Collected from the target upwards and created in the opposite order: when out is missing
        // too, out/pictures gives {out/pictures, out}, and out is made first. For a relative path
        // the walk ends when the parent becomes empty.
        std::vector<fs::path> missing;
        std::error_code ec;
        for (fs::path p = target; !p.empty() && !fs::exists(fs::symlink_status(p, ec));
             p = p.parent_path())
            missing.push_back(p);
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            // `create_directory` returns false without an error when the folder has appeared
            // meanwhile; it is then not listed, so a failed export leaves it alone.
            if (fs::create_directory(*it, ec)) folders_.push_back(*it);
            if (ec) throw Refused("cannot create the folder " + it->string());
        }
        if (!fs::is_directory(target, ec)) throw Refused(target.string() + " is not a folder");
    }
    // Expects `name` to have passed `Claim`, since opening truncates, and its folder to exist.
    void Write(const std::string& name, std::string_view bytes) {
        const fs::path path = folder_ / name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        // Listed as soon as it is open, so that a file cut short by a full disk is removed too.
        if (out) written_.push_back(path);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // Closing flushes the buffer and may be the first step to fail, so the stream is tested
        // after it.
        out.close();
        if (!out) throw Refused("cannot write " + path.string());
    }
    void Done() { done_ = true; }

  private:
    fs::path folder_;
    std::set<std::string> claimed_;
    std::vector<fs::path> written_;
    std::vector<fs::path> folders_;
    bool done_ = false;
};

// Column positions in the store; -1 marks a description or picture column that the collection
// lacks. The key column is required, hence `FieldByName` for it and `FindField` for the others.
struct Columns {
    int key, description, picture;
};

Columns ColumnsOf(db::ClientDataSet& store) {
    const db::Field* description = store.FindField(db::kDescriptionField);
    const db::Field* picture = store.FindField(db::kPictureField);
    return {store.FieldByName(db::kKeyField).Index(), description ? description->Index() : -1,
            picture ? picture->Index() : -1};
}

// A missing column reads as an empty value, so callers need not test for -1.
std::string Value(const db::ClientDataSet& store, int64_t row, int field) {
    return field < 0 ? std::string() : store.ValueAt(row, field);
}

// Several keys may share a page: the set of page names claims it once. Pictures are named by row,
// e.g. pictures/e3.png for row 3, so similar keys cannot make them clash.
void ExportHtml(db::ClientDataSet& store, const fs::path& out, const std::string& title) {
    const Columns c = ColumnsOf(store);
    const int64_t count = store.RecordCount();
    NewFiles files(out);
    files.MakeFolder({});
    exchange::HtmlSite site(title);
    // First every name, so that nothing is written when one is taken.
    std::set<std::string> pages{"index.html"};
    bool pictures = false;
    for (int64_t row = 0; row < count; ++row) {
        pages.insert(exchange::HtmlSite::PageOf(text::cp1250::ToUtf8(store.ValueAt(row, c.key))));
        if (c.picture >= 0 && !store.IsNullAt(row, c.picture)) {
            files.Claim("pictures/e" + std::to_string(row) + ".png");
            pictures = true;
        }
    }
    for (const std::string& page : pages) files.Claim(page);
    if (pictures) files.MakeFolder("pictures");
    for (int64_t row = 0; row < count; ++row) {
        const std::string key = text::cp1250::ToUtf8(store.ValueAt(row, c.key));
        std::string picture;
        const std::string png = exchange::PngOfStoredPicture(Value(store, row, c.picture));
        // A stored picture that yields no PNG is left out, and its claimed name goes unused.
        if (!png.empty()) {
            picture = "pictures/e" + std::to_string(row) + ".png";
            files.Write(picture, png);
        }
        site.Add(key, exchange::DescriptionHtml(Value(store, row, c.description)), picture);
    }
    for (const auto& [name, content] : site.Pages()) files.Write(name, content);
    files.Done();
}

// A relative link target as Markdown takes it without brackets.
std::string LinkTarget(const std::string& name) {
    // Percent-encodes the characters that would end or distort the link: "Oak (2).png" becomes
    // "Oak%20%282%29.png". The percent sign itself becomes %25, so that a name holding "%20" is
    // not decoded into a space. Other bytes, UTF-8 letters included, pass unchanged.
    std::string out;
    for (const char c : name) {
        if (c == ' ' || c == '(' || c == ')' || c == '%') {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += '%';
            out += kHex[(c >> 4) & 15];
            out += kHex[c & 15];
        } else {
            out += c;
        }
    }
    return out;
}

void ExportMarkdown(db::ClientDataSet& store, const fs::path& out) {
    const Columns c = ColumnsOf(store);
    const int64_t count = store.RecordCount();
    NewFiles files(out);
    files.MakeFolder({});
    std::set<std::string> taken;
    // Indexed by row, so that the second pass writes under the names the first one claimed.
    std::vector<std::string> names;
    for (int64_t row = 0; row < count; ++row) {
        names.push_back(
            exchange::UniqueFileName(text::cp1250::ToUtf8(store.ValueAt(row, c.key)), taken));
        files.Claim(names.back() + ".md");
        if (c.picture >= 0 && !store.IsNullAt(row, c.picture)) files.Claim(names.back() + ".png");
    }
    for (int64_t row = 0; row < count; ++row) {
        const std::string key = text::cp1250::ToUtf8(store.ValueAt(row, c.key));
        std::string note = "# " + key + "\n\n";
        const std::string png = exchange::PngOfStoredPicture(Value(store, row, c.picture));
        if (!png.empty()) {
            files.Write(names[row] + ".png", png);
            note += "![" + key + "](" + LinkTarget(names[row] + ".png") + ")\n\n";
        }
        const std::string description = Value(store, row, c.description);
        if (!description.empty()) {
            // The stored description is read into a Qt document, which then gives its own
            // Markdown; a record without one keeps just its heading and picture.
            QTextDocument document;
            richtext::ReadDescription(document, description);
            note += document.toMarkdown().toStdString();
        }
        files.Write(names[row] + ".md", note);
    }
    files.Done();
}

// TSV or CSV: one file, written whole or not at all; pictures as PNG files in a folder beside it.
void ExportTable(db::ClientDataSet& store, const fs::path& out, bool csv) {
    const Columns c = ColumnsOf(store);
    const int64_t count = store.RecordCount();
    // For lists/words.tsv the pictures go to lists/words_pictures, and the table names them
    // relative to its own folder, e.g. words_pictures/Oak.png. A bare file name has no parent,
    // hence the "." below.
    const std::string pictureFolder = out.stem().string() + "_pictures";
    NewFiles files(out.parent_path().empty() ? fs::path(".") : out.parent_path());
    std::set<std::string> taken;
    // One slot per row; an empty one tells the second pass that the row has no picture.
    std::vector<std::string> names(static_cast<std::size_t>(count));
    bool pictures = false;
    for (int64_t row = 0; row < count; ++row) {
        if (c.picture < 0 || store.IsNullAt(row, c.picture)) continue;
        names[row] =
            pictureFolder + "/" +
            exchange::UniqueFileName(text::cp1250::ToUtf8(store.ValueAt(row, c.key)), taken) +
            ".png";
        files.Claim(names[row]);
        pictures = true;
    }
    if (pictures) files.MakeFolder(pictureFolder);
    files::AtomicWriter writer(out.string());
    std::ostringstream buffer;
    if (csv) buffer << "key,description,picture\r\n";
    for (int64_t row = 0; row < count; ++row) {
        const std::string key = text::cp1250::ToUtf8(store.ValueAt(row, c.key));
        std::string picture;
        if (!names[row].empty()) {
            const std::string png = exchange::PngOfStoredPicture(Value(store, row, c.picture));
            if (!png.empty()) {
                files.Write(names[row], png);
                picture = names[row];
            }
        }
        const std::string text = richtext::PlainTextUtf8(Value(store, row, c.description));
        if (csv)
            exchange::WriteCsvRow(buffer, key, text, picture);
        else
            exchange::WriteTsvRow(buffer, key, text, picture);
        // Handed on in pieces of just over 1 MiB (1 << 20 bytes), so the whole table need not be
        // held as text.
        if (buffer.tellp() > (1 << 20)) {
            const std::string chunk = buffer.str();
            writer.Write(chunk.data(), chunk.size());
            buffer.str({});
        }
    }
    const std::string chunk = buffer.str();
    writer.Write(chunk.data(), chunk.size());
    // Committed before `Done`: if this throws, `files` still removes the pictures, and none are
    // left without their table.
    writer.Commit();
    files.Done();
}

}  // namespace

// `request.format` has to be set; a value other than html, markdown or csv is written as TSV.
// Database errors are not caught here and pass to the caller.
int Export(db::ClientDataSet& store, const Request& request, std::ostream& err) {
    const fs::path out = request.target;
    const std::string& format = *request.format;
    try {
        std::error_code ec;
        // `equivalent` compares the files themselves, so another path or a link to the collection
        // is recognized too. A target that does not exist yet cannot match.
        if (fs::equivalent(request.file, out, ec) && !ec)
            throw Refused(request.target + " is the collection itself; it is left as it is");
        if (Inside(out, BackupsFolder()))
            throw Refused(request.target +
                          " lies inside the collections' backups folder; nothing was written");
        const bool folder = format == "html" || format == "markdown";
        // An existing folder is accepted for a site or notes; name clashes inside it are left to
        // `Claim`.
        if (folder && fs::exists(out, ec) && !fs::is_directory(out, ec))
            throw Refused(request.target + " is a file, not a folder; it is left as it is");
        if (!folder && fs::is_directory(out, ec))
            throw Refused(request.target + " is a folder, not a file; it is left as it is");
        // Held in a variable so that the application lives until the export ends; null when one
        // was there already.
        const auto application = StartGuiApplication();
        if (format == "html")
            // The collection's name, as the reports' titles give it.
            ExportHtml(store, out, fs::path(request.file).filename().string());
        else if (format == "markdown")
            ExportMarkdown(store, out);
        else
            ExportTable(store, out, format == "csv");
    } catch (const Refused& e) {
        err << "cdstool: " << e.what() << "\n";
        return 1;
    } catch (const files::WriteError& e) {
        err << "cdstool: cannot write " << request.target << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace cdstool
