/*
 * Lists a folder once, when the source is made, and then hands out one entry per call from the
 * sorted list of text files. The contents are read only in Next, so a file that fails by then
 * gives an item with a problem, and the files after it are still served.
 */
#include "FolderSource.h"

#include <QImageReader>
#include <algorithm>
#include <fstream>
#include <iterator>

#include "Lines.h"

namespace exchange {
namespace {

// Changes only ASCII letters, so the bytes of UTF-8 names stay whole and the locale has no say.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// Expects a lower-case extension with its dot. Qt names formats without one, so "png" is kept as
// ".png"; the list is built on the first call.
bool IsImageExtension(const std::string& extension) {
    static const std::vector<std::string> formats = [] {
        std::vector<std::string> f;
        for (const QByteArray& format : QImageReader::supportedImageFormats())
            f.push_back(Lower(format.toStdString()).insert(0, 1, '.'));
        return f;
    }();
    return std::find(formats.begin(), formats.end(), extension) != formats.end();
}

TextKind KindOfExtension(const std::string& extension) {
    if (extension == ".md") return TextKind::Markdown;
    if (extension == ".rtf") return TextKind::Rtf;
    if (extension == ".html" || extension == ".htm") return TextKind::Html;
    return TextKind::Plain;
}

}  // namespace

FolderSource::FolderSource(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) throw SourceError("the folder " + folder.string() + " cannot be read");
    for (const auto& entry : it) {
        std::error_code typeError;
        if (!entry.is_regular_file(typeError)) continue;
        const std::string extension = Lower(entry.path().extension().string());
        if (extension == ".md" || extension == ".txt" || extension == ".rtf" ||
            extension == ".html" || extension == ".htm")
            texts_.push_back(entry.path());
        else if (IsImageExtension(extension))
            images_.push_back(entry.path());
    }
    // The system lists a folder in no fixed order. Sorting also settles which image wins: of
    // cat.jpg and cat.png, the first is taken.
    std::sort(texts_.begin(), texts_.end());
    std::sort(images_.begin(), images_.end());
}

bool FolderSource::Next(Item& item) {
    if (next_ >= texts_.size()) return false;
    const std::filesystem::path& file = texts_[next_++];
    item = Item{};
    item.where = "file " + file.filename().string();
    item.key = file.stem().string();
    item.kind = KindOfExtension(Lower(file.extension().string()));
    std::ifstream in(file, std::ios::binary);
    if (in) {
        char buffer[1 << 16];
        // A short last read sets the fail state but still delivers bytes, hence the test of
        // gcount. A file of 70000 bytes comes as 65536 and then 4464, and the third read gives 0
        // and ends the loop.
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
            item.text.append(buffer, std::size_t(in.gcount()));
            if (item.text.size() > kMaxLineBytes) break;
        }
    }
    // Reaching the end sets the fail state too, so only a failure without end of file is an error;
    // a file that did not open is caught here as well.
    if (!in && !in.eof()) {
        item.problem = "the file cannot be read";
    } else if (item.text.size() > kMaxLineBytes) {
        item.problem = "the file is larger than " + std::to_string(kMaxLineBytes >> 20) + " MiB";
    } else if (item.kind != TextKind::Rtf && !IsUtf8(item.text)) {
        item.problem = "the file is not UTF-8";
    } else if (!IsUtf8(item.key)) {
        item.problem = "the file name is not UTF-8";
    }
    for (const std::filesystem::path& image : images_)
        if (image.stem() == file.stem()) {
            item.picture = image.filename().string();
            break;
        }
    return true;
}

}  // namespace exchange
