/*
 * Writes a report's pages into one PDF file. A PdfPages paints pages through a PdfCanvas with its
 * own text cache and font use, and hands each one to PdfDocument::AddPage, which writes the page's
 * objects and files its number under the page's position, so pages may arrive in any order. Glyph
 * use reaches the document only when a PdfPages is destroyed, so each must be gone before Finish,
 * which writes the fonts, the page tree, the catalogue and the document information. The target
 * file is replaced only by the commit at the very end; an exception before it leaves an existing
 * file as it was.
 */
#include "report/PdfDocument.h"

#include <QDateTime>
#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "report/PdfCanvas.h"

namespace report {

namespace {

// The pixel grid that pages are drawn on. PdfPages::Add gives it to the canvas and derives the
// paint scale from it; the two must agree or the page comes out at the wrong size.
constexpr int kPdfDpi = 600;
constexpr double kMmPerInch = 25.4;
constexpr double kPointsPerInch = 72.0;

pdf::ObjectFile::Sink WriteTo(QSaveFile& file) {
    return [&file](std::string_view bytes) {
        // Cleared first so that an error left by some earlier call is not reported as the reason
        // for this one.
        errno = 0;
        if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
            static_cast<qint64>(bytes.size()))
            return;
        const int error = errno;
        // A buffered file reports its error only later: the system's word for it comes first.
        const std::string why =
            error != 0 ? std::generic_category().message(error) : file.errorString().toStdString();
        throw std::runtime_error("Cannot write file " + file.fileName().toStdString() + ": " + why);
    };
}

// A text string of the document information, in UTF-16 with its byte order mark.
std::string TextString(const QString& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string hex = "<FEFF";
    // Four hex digits for each UTF-16 unit: "A" gives <FEFF0041>. A character beyond 16 bits is
    // two units in a QString already, and hex needs no escaping of brackets or backslashes.
    for (const QChar unit : text) {
        const char16_t code = unit.unicode();
        for (const int shift : {12, 8, 4, 0}) hex += kHex[(code >> shift) & 15];
    }
    return hex + '>';
}

std::string DateString(const QDateTime& at) {
    // The offset in minutes is split without its sign, which is written on its own: -12600 seconds
    // are -210 minutes and give -03'30'.
    const int offset = at.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2'%3'")
                             .arg(QChar(offset < 0 ? u'-' : u'+'))
                             .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'));
    return "(D:" + at.toString(QStringLiteral("yyyyMMddHHmmss")).toStdString() +
           zone.toStdString() + ")";
}

std::string Ref(int number) {
    return std::to_string(number) + " 0 R";
}

// Opens the file inside the constructor's initializer list, so that the sink handed to the object
// file already has an open file behind it.
QSaveFile& Opened(QSaveFile& file) {
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("Cannot create file " + file.fileName().toStdString() + ": " +
                                 file.errorString().toStdString());
    return file;
}

}  // namespace

// The numbers of the catalogue, page tree and font dictionary are reserved up front, because pages
// refer to the tree and the fonts long before Finish writes them. Sizes are turned into points:
// 210 mm become 595.28.
PdfDocument::PdfDocument(const QString& fileName, const Report& report, const QString& title,
                         int pages)
    : report_(report),
      title_(title),
      target_(fileName),
      file_(WriteTo(Opened(target_))),
      catalog_(file_.Reserve()),
      tree_(file_.Reserve()),
      fontDictionary_(file_.Reserve()),
      widthPt_(report.page.widthMm / kMmPerInch * kPointsPerInch),
      heightPt_(report.page.heightMm / kMmPerInch * kPointsPerInch) {
    // A negative count would turn into a huge size, hence the floor of 0. This only sets room
    // aside; the list grows as pages are added.
    pages_.reserve(static_cast<size_t>(std::max(pages, 0)));
}

void PdfDocument::AddPage(int index, std::string content, const std::vector<int>& images) {
    const int contents = file_.Reserve(), page = file_.Reserve();
    file_.WriteCompressed(contents, "", content);
    std::string resources = "/ProcSet [/PDF /Text /ImageB /ImageC] /Font " + Ref(fontDictionary_);
    if (!images.empty()) {
        resources += " /XObject <<";
        // The names must match those PdfCanvas::DrawImage wrote into the content: /Im and the
        // object number.
        for (const int image : images)
            resources += " /Im" + std::to_string(image) + ' ' + Ref(image);
        resources += " >>";
    }
    pdf::Content box;
    box.Token("[0 0").Number(widthPt_).Number(heightPt_);
    file_.Write(page, "<< /Type /Page /Parent " + Ref(tree_) + " /MediaBox " + box.Bytes() +
                          "] /Resources << " + resources + " >> /Contents " + Ref(contents) +
                          " >>");
    std::lock_guard lock(mutex_);
    // Places not yet filled hold 0, which no PDF object in use has as its number. If page 4 (from
    // 0) comes first, the list grows to five entries with four zeros before it.
    if (pages_.size() <= static_cast<size_t>(index)) pages_.resize(static_cast<size_t>(index) + 1);
    if (pages_[static_cast<size_t>(index)] != 0) throw std::logic_error("A PDF page added twice");
    pages_[static_cast<size_t>(index)] = page;
}

void PdfDocument::Finish() {
    std::lock_guard lock(mutex_);
    // The header says 1.4; an OpenType font program needs 1.6, which the catalogue can say.
    const bool openType = fonts_.Write(file_, fontDictionary_);
    std::string kids;
    for (const int page : pages_) {
        // A 0 is a place that AddPage never filled. Throwing here comes before the commit, so no
        // file with a hole in it replaces the target.
        if (page == 0) throw std::logic_error("A page of the PDF was not painted");
        kids += Ref(page) + ' ';
    }
    file_.Write(tree_, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                           std::to_string(pages_.size()) + " >>");
    file_.Write(catalog_, "<< /Type /Catalog" + std::string(openType ? " /Version /1.6" : "") +
                              " /Pages " + Ref(tree_) + " >>");
    const int info = file_.Reserve();
    file_.Write(info, "<< /Title " + TextString(title_) + " /Creator " +
                          TextString(QStringLiteral("Zemboria")) + " /Producer " +
                          TextString(QStringLiteral("Zemboria")) + " /CreationDate " +
                          DateString(QDateTime::currentDateTime()) + " >>");
    // Comes after all other objects, and the commit after it, so that the file put in place is
    // complete.
    file_.Finish(catalog_, info);
    if (!target_.commit())
        throw std::runtime_error("Cannot write file " + target_.fileName().toStdString() + ": " +
                                 target_.errorString().toStdString());
}

PdfPages::PdfPages(PdfDocument& document, const PaintValues* values)
    : document_(document), values_(values), fonts_(document.fonts_) {}

// Passes the glyphs noted by all Add calls to the document at once; until then the document's
// fonts know nothing of them.
PdfPages::~PdfPages() {
    document_.fonts_.Take(fonts_);
}

void PdfPages::Add(const PagePlan& plan, int index, const PaintValues* values) {
    PdfCanvas canvas(document_.file_, fonts_, document_.heightPt_, kPdfDpi);
    constexpr double kPxPerMm = kPdfDpi / kMmPerInch;
    // The text cache is shared by all pages added through this object, so a text split across them
    // is laid out once. One object should therefore serve a single plan.
    PaintPage(document_.report_, plan, index, canvas, kPxPerMm, &texts_, values);
    // The place in the document follows the page's number, not its index in the plan: page number
    // 3 goes to position 2 even if it is the plan's first.
    document_.AddPage(plan.pages.at(static_cast<size_t>(index)).number - 1, canvas.TakeContent(),
                      canvas.Images());
}

}  // namespace report
