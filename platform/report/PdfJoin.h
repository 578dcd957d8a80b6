// Several PDF files put together into one, page after page, with their compressed streams copied
// as they are.
#pragma once

#include <QFile>
#include <QString>
#include <atomic>
#include <memory>
#include <vector>

class QFileDevice;
class QPDF;

namespace report {

class PdfJoin {
  public:
    PdfJoin();
    ~PdfJoin();
    PdfJoin(const PdfJoin&) = delete;
    PdfJoin& operator=(const PdfJoin&) = delete;

    // Appends the pages of the PDF file `name`, which must stay as it is until written; the
    // first file gives the document information (title, creator, dates). Throws
    // std::runtime_error when it cannot be read.
    void Add(const QString& name);
    // Writes the joined document to `out`. Returns false, having written part of it, once `stop`
    // is set. Throws std::runtime_error when `out` cannot be written.
    bool Write(QFileDevice& out, const std::atomic<bool>& stop);

  private:
    struct Part {
        std::unique_ptr<QFile> file;
        std::unique_ptr<QPDF> pdf;
    };
    std::unique_ptr<QPDF> joined_;
    std::vector<Part> parts_;
};

}  // namespace report
