/*
 * Writes a PDF file to a sink as its objects arrive and remembers where each one starts. A caller
 * reserves a number, writes the object once through one of the Write functions, which all end in
 * Append, and calls Finish last. The mutex keeps each object's bytes together and guards the
 * running byte count and the offset table, while compression and the building of object heads
 * happen outside it.
 */
#include "pdf/ObjectFile.h"

#include <zlib.h>

#include <cstdio>
#include <stdexcept>

namespace pdf {

namespace {

// Binary bytes in the second line tell transfer programs that the file is not text.
constexpr std::string_view kHeader = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
// Page contents compress to about the same size at this level as at the default, in half the time.
constexpr int kLevel = 3;

}  // namespace

ObjectFile::ObjectFile(Sink sink) : sink_(std::move(sink)) {
    sink_(kHeader);
    // The header takes 15 bytes, so no object starts at offset 0, which leaves 0 free to mean "not
    // written".
    written_ = kHeader.size();
}

void ObjectFile::Write(int number, std::string_view body) {
    Append(number, std::to_string(number) + " 0 obj\n", body, "\nendobj\n");
}

void ObjectFile::WriteStream(int number, std::string_view dictionary, std::string_view data) {
    // /Length counts the data alone, not the line break before "endstream".
    const std::string head = std::to_string(number) + " 0 obj\n<<" + std::string(dictionary) +
                             " /Length " + std::to_string(data.size()) + ">>\nstream\n";
    Append(number, head, data, "\nendstream\nendobj\n");
}

void ObjectFile::WriteCompressed(int number, std::string_view dictionary, std::string_view data) {
    // Compressing before Append takes the lock lets several threads compress at once.
    const std::string packed = Deflate(data);
    if (packed.size() >= data.size()) return WriteStream(number, dictionary, data);
    WriteStream(number, std::string(dictionary) + " /Filter /FlateDecode", packed);
}

void ObjectFile::Append(int number, const std::string& head, std::string_view data,
                        std::string_view tail) {
    if (number <= 0 || number >= next_) throw std::logic_error("PDF object was not reserved");
    std::lock_guard lock(mutex_);
    const auto index = static_cast<size_t>(number);
    // Numbers may arrive in any order, so the table grows to the highest one seen and the gaps
    // stay 0.
    if (offsets_.size() <= index) offsets_.resize(index + 1, 0);
    if (offsets_[index] != 0) throw std::logic_error("PDF object written twice");
    // The offset must be taken before `written_` moves past this object.
    offsets_[index] = written_;
    sink_(head);
    sink_(data);
    sink_(tail);
    written_ += head.size() + data.size() + tail.size();
}

void ObjectFile::Finish(int root, int info) {
    std::lock_guard lock(mutex_);
    // Objects 1 to 3 leave `next_` at 4, which is the /Size wanted, since object 0 counts too.
    // Reserving must be over by now.
    const int size = next_;
    offsets_.resize(static_cast<size_t>(size), 0);
    std::string table = "xref\n0 " + std::to_string(size) + "\n0000000000 65535 f \n";
    table.reserve(table.size() + 20 * static_cast<size_t>(size) + 100);
    char entry[32];
    for (size_t number = 1; number < offsets_.size(); ++number) {
        if (offsets_[number] == 0) throw std::logic_error("PDF object reserved but not written");
        // Each entry must be exactly 20 bytes, because readers find an entry by multiplying; hence
        // the padded digits and the space before the line break.
        std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                      static_cast<unsigned long long>(offsets_[number]));
        table += entry;
    }
    table += "trailer\n<< /Size " + std::to_string(size) + " /Root " + std::to_string(root) +
             " 0 R /Info " + std::to_string(info) + " 0 R >>\nstartxref\n" +
             std::to_string(written_) + "\n%%EOF\n";
    sink_(table);
    written_ += table.size();
}

std::string Deflate(std::string_view data) {
    // compressBound gives the worst case, so the buffer suffices. compress2 then sets `size` to
    // the length really used.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                  reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                  kLevel) != Z_OK)
        throw std::runtime_error("Cannot compress a PDF stream");
    packed.resize(size);
    return packed;
}

}  // namespace pdf
