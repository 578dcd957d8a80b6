/*
 * Reads a StarDict dictionary from its three parts. The constructor takes the field types and
 * offset width from the .ifo text; Next then walks the index, one record per call, and passes the
 * bytes each record points to on to ReadFields, which joins the text fields into one description.
 * Broken structure throws SourceError, while a fault inside one entry is noted in its problem and
 * the next call goes on with the entry after it.
 */
#include "StarDict.h"

#include <cctype>
#include <cstring>
#include <sstream>

#include "Lines.h"

namespace exchange {
namespace {

uint64_t BigEndian(std::string_view bytes) {
    uint64_t value = 0;
    // Goes through unsigned char, as a signed char would spread its sign bit over the value; bytes
    // 00 00 01 02 give 258.
    for (const char c : bytes) value = (value << 8) | static_cast<unsigned char>(c);
    return value;
}

bool IsTextType(char type) {
    return std::strchr("mltykwghx", type) != nullptr;
}

TextKind KindOf(char type) {
    if (type == 'g') return TextKind::Pango;
    if (type == 'h' || type == 'x') return TextKind::Html;
    return TextKind::Plain;
}

std::string EscapeHtml(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '\n')
            out += "<br>";
        else
            out += c;
    }
    return out;
}

}  // namespace

StarDictReader::StarDictReader(std::string ifo, std::string idx, std::string dict)
    : idx_(std::move(idx)), dict_(std::move(dict)) {
    std::istringstream in(ifo);
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line != "StarDict's dict ifo file")
        throw SourceError("the .ifo file is not a StarDict dictionary description");
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string name = line.substr(0, eq), value = line.substr(eq + 1);
        if (name == "sametypesequence") types_ = value;
        if (name == "idxoffsetbits") {
            // A 64-bit index has 8-byte offsets; the sizes stay 4 bytes in both forms.
            if (value == "64")
                offsetBytes_ = 8;
            else if (value != "32")
                throw SourceError("the .ifo file gives idxoffsetbits=" + value + " (32 or 64)");
        }
    }
}

void StarDictReader::ReadFields(std::string_view data, Item& item) const {
    struct Field {
        char type;
        std::string_view text;
    };
    std::vector<Field> fields;
    const auto cut = [&] { item.problem = "the entry's data is cut short"; };
    // Cuts one field off the front of the data. Lower-case types end at a NUL, others begin with a
    // 4-byte size, and a last field needs neither, as it fills what is left. With types "tm", the
    // bytes abc, NUL, def give t = abc and m = def.
    const auto take = [&](char type, bool last) -> bool {
        if (std::islower(static_cast<unsigned char>(type))) {
            std::size_t end = last ? data.size() : data.find('\0');
            if (end == std::string_view::npos) {
                // With a fixed type list a missing NUL means lost fields; without one it can only
                // be the final field, which is taken to the end.
                if (!last && !types_.empty()) return cut(), false;
                end = data.size();  // a last field without its NUL
            }
            fields.push_back({type, data.substr(0, end)});
            // The minimum covers a field with no NUL to remove, where end + 1 would pass the end
            // of the data.
            data.remove_prefix(std::min(data.size(), end + 1));
        } else {
            std::size_t size = data.size();
            if (!last) {
                if (data.size() < 4) return cut(), false;
                size = BigEndian(data.substr(0, 4));
                data.remove_prefix(4);
                if (size > data.size()) return cut(), false;
            }
            data.remove_prefix(size);
        }
        return true;
    };
    if (!types_.empty()) {
        for (std::size_t i = 0; i < types_.size(); ++i)
            if (!take(types_[i], i + 1 == types_.size())) return;
    } else {
        while (!data.empty()) {
            const char type = data[0];
            data.remove_prefix(1);
            if (!take(type, false)) return;
        }
    }
    bool markup = false;
    for (const Field& f : fields) {
        if (!IsTextType(f.type)) continue;
        // Checked before any text is built, so a rejected entry carries no part of its text.
        if (!IsUtf8(f.text)) {
            item.problem = "the entry's text is not UTF-8";
            return;
        }
        if (KindOf(f.type) != TextKind::Plain) markup = true;
    }
    // Several fields become one description: as HTML when any of them is markup.
    bool firstField = true;
    for (const Field& f : fields) {
        if (!IsTextType(f.type)) continue;
        if (!firstField) item.text += markup ? "<br>" : "\n";
        firstField = false;
        if (!markup || KindOf(f.type) == TextKind::Html) {
            item.text += f.text;
        } else if (KindOf(f.type) == TextKind::Plain) {
            item.text += EscapeHtml(f.text);
        } else {
            item.text += f.text;  // Pango: mapped below as a whole
        }
    }
    bool pango = false;
    for (const Field& f : fields) pango = pango || f.type == 'g';
    // An item has one kind, so a single Pango field makes the whole text Pango; that conversion
    // lets other tags through.
    item.kind = !markup ? TextKind::Plain : pango ? TextKind::Pango : TextKind::Html;
}

bool StarDictReader::Next(Item& item) {
    if (pos_ >= idx_.size()) return false;
    item = Item{};
    ++entry_;
    item.where = "entry " + std::to_string(entry_);
    const std::size_t nul = idx_.find('\0', pos_);
    // After the NUL come the offset and a 4-byte size, so 12 bytes must follow when offsets have
    // 8.
    if (nul == std::string::npos || idx_.size() - nul - 1 < std::size_t(offsetBytes_) + 4)
        throw SourceError("the index is cut short at " + item.where);
    std::string_view rest(idx_);
    const std::string_view word = rest.substr(pos_, nul - pos_);
    const uint64_t offset = BigEndian(rest.substr(nul + 1, offsetBytes_));
    const uint64_t size = BigEndian(rest.substr(nul + 1 + offsetBytes_, 4));
    // Moved on before the checks below, so an entry with a problem does not stop the walk.
    pos_ = nul + 1 + offsetBytes_ + 4;
    // Subtracting avoids offset + size, which could wrap round with 64-bit offsets and pass the
    // test.
    if (offset > dict_.size() || size > dict_.size() - offset)
        throw SourceError("the index's " + item.where + " points outside the dictionary data");
    if (!IsUtf8(word)) {
        item.problem = "the word is not UTF-8";
        return true;
    }
    item.key = std::string(word);
    ReadFields(std::string_view(dict_).substr(offset, size), item);
    return true;
}

}  // namespace exchange
