#include "report/PdfJoin.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QFile>
#include <QIODevice>
#include <memory>
#include <stdexcept>

namespace report {

namespace {

struct Stopped {};

// The joined document's bytes into the device, until asked to stop.
class DevicePipeline : public Pipeline {
  public:
    DevicePipeline(QIODevice& out, const std::atomic<bool>& stop)
        : Pipeline("report output", nullptr), out_(out), stop_(stop) {}

    void write(unsigned char const* data, size_t size) override {
        if (stop_) throw Stopped();
        if (out_.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
            static_cast<qint64>(size))
            throw std::runtime_error("Cannot write file: " + out_.errorString().toStdString());
    }
    void finish() override {}

  private:
    QIODevice& out_;
    const std::atomic<bool>& stop_;
};

std::unique_ptr<QPDF> ReadPart(const QString& name) {
    auto part = std::make_unique<QPDF>();
    part->setSuppressWarnings(true);
    part->processFile(QFile::encodeName(name).constData());
    return part;
}

}  // namespace

bool JoinPdfs(const std::vector<QString>& parts, QIODevice& out, const std::atomic<bool>& stop) {
    if (parts.empty()) throw std::logic_error("no PDF to join");
    // The parts' stream data stays in their files and is copied from there as it is written.
    std::vector<std::unique_ptr<QPDF>> read;
    QPDF joined;
    try {
        joined.emptyPDF();
        QPDFPageDocumentHelper pages(joined);
        for (const QString& name : parts) {
            if (stop) return false;
            read.push_back(ReadPart(name));
            for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*read.back()).getAllPages())
                pages.addPage(page, false);
            if (read.back()->anyWarnings())
                throw std::runtime_error("the page file " + name.toStdString() + " is damaged");
        }
        QPDFObjectHandle info = read.front()->getTrailer().getKey("/Info");
        if (info.isDictionary() && info.isIndirect())
            joined.getTrailer().replaceKey("/Info", joined.copyForeignObject(info));
        QPDFWriter writer(joined);
        DevicePipeline device(out, stop);
        writer.setOutputPipeline(&device);
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setCompressStreams(false);
        writer.setObjectStreamMode(qpdf_o_disable);
        writer.setMinimumPDFVersion(read.front()->getPDFVersion());
        writer.write();
    } catch (const Stopped&) {
        return false;
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(std::string("Cannot put the PDF's pages together: ") + e.what());
    }
    return true;
}

}  // namespace report
