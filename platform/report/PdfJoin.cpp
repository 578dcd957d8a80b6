/*
 * Joins PDFs by adding each input's pages to one in-memory qpdf document, then writing that out
 * through a buffered pipeline. Inputs are parsed from mapped memory that qpdf does not own, so
 * each one's file and QPDF are kept together in a Part after Add, as Write still needs their
 * stream data. Read and write failures become a std::runtime_error naming the file; a stop becomes
 * a false return.
 */
#include "report/PdfJoin.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <stdexcept>
#include <string>

namespace report {

namespace {

// Derives from nothing, so the std::runtime_error handler in Write cannot turn a stop into a
// failure.
struct Stopped {};

// The joined document's bytes into the device, until asked to stop.
class DevicePipeline : public Pipeline {
  public:
    DevicePipeline(QIODevice& out, const std::atomic<bool>& stop)
        : Pipeline("report output", nullptr), out_(out), stop_(stop) {}

    // qpdf writes in pieces of a few bytes; each straight to the device cost a call each.
    void write(unsigned char const* data, size_t size) override {
        if (stop_) throw Stopped();
        // Bytes already held go out first, which keeps the order even when a large piece then
        // bypasses the buffer: with 1,048,000 bytes held, a piece of 600 would pass 1,048,576 and
        // so flushes.
        if (buffer_.size() + size > kBuffer) Flush();
        if (size >= kBuffer)
            Put(reinterpret_cast<const char*>(data), size);
        else
            buffer_.append(reinterpret_cast<const char*>(data), size);
    }
    void finish() override { Flush(); }

  private:
    static constexpr size_t kBuffer = size_t{1} << 20;

    void Flush() {
        Put(buffer_.data(), buffer_.size());
        buffer_.clear();
    }
    void Put(const char* data, size_t size) {
        // A short write counts as a failure too. Empty pieces are skipped, so a second finish()
        // does nothing.
        if (size > 0 && out_.write(data, static_cast<qint64>(size)) != static_cast<qint64>(size))
            throw std::runtime_error(out_.errorString().toStdString());
    }

    std::string buffer_;
    QIODevice& out_;
    const std::atomic<bool>& stop_;
};

[[noreturn]] void Failed(const QString& what, const char* why) {
    throw std::runtime_error("Cannot put the PDF's pages together (" + what.toStdString() +
                             "): " + why);
}

}  // namespace

PdfJoin::PdfJoin() : joined_(std::make_unique<QPDF>()) {
    joined_->emptyPDF();
}

PdfJoin::~PdfJoin() = default;

void PdfJoin::Add(const QString& name) {
    Part part{std::make_unique<QFile>(name), std::make_unique<QPDF>()};
    if (!part.file->open(QIODevice::ReadOnly)) Failed(name, "cannot be read");
    // Read from memory: qpdf reads a file object by object, seeking before each.
    const qint64 size = part.file->size();
    // An empty file is not mapped and is reported as unreadable.
    const uchar* bytes = size > 0 ? part.file->map(0, size) : nullptr;
    if (!bytes) Failed(name, "cannot be read");
    try {
        part.pdf->setSuppressWarnings(true);
        part.pdf->processMemoryFile(part.file->fileName().toStdString().c_str(),
                                    reinterpret_cast<const char*>(bytes),
                                    static_cast<size_t>(size));
        QPDFPageDocumentHelper pages(*joined_);
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*part.pdf).getAllPages())
            pages.addPage(page, false);
        if (parts_.empty()) {
            // Only an indirect dictionary is taken, as copyForeignObject accepts no direct
            // objects.
            QPDFObjectHandle info = part.pdf->getTrailer().getKey("/Info");
            if (info.isDictionary() && info.isIndirect())
                joined_->getTrailer().replaceKey("/Info", joined_->copyForeignObject(info));
        }
    } catch (const std::runtime_error& e) {
        Failed(name, e.what());
    }
    // Suppressed warnings are still collected: qpdf may repair a broken file and carry on, and
    // this turns such a repair into an error.
    if (part.pdf->anyWarnings()) Failed(name, "damaged");
    // Moving the part moves only pointers, so the mapping that the QPDF reads from stays where it
    // is.
    parts_.push_back(std::move(part));
}

bool PdfJoin::Write(QFileDevice& out, const std::atomic<bool>& stop) {
    if (parts_.empty()) throw std::logic_error("no PDF to join");
    try {
        QPDFWriter writer(*joined_);
        DevicePipeline device(out, stop);
        writer.setOutputPipeline(&device);
        // Together with the next setting, this passes stream data through without unpacking or
        // repacking it.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setCompressStreams(false);
        writer.setObjectStreamMode(qpdf_o_disable);
        writer.setMinimumPDFVersion(parts_.front().pdf->getPDFVersion());
        writer.write();
        device.finish();  // whether or not qpdf finished its output pipeline
    } catch (const Stopped&) {
        return false;
    } catch (const std::runtime_error& e) {
        Failed(out.fileName(), e.what());
    }
    return true;
}

}  // namespace report
