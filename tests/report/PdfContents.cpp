#include "PdfContents.h"

#include <algorithm>

#include "ReportFixture.h"

namespace {

QStringList Lines(const QString& text) {
    return text.split(u'\n', Qt::SkipEmptyParts);
}

// A line of a poppler listing without its last two columns (the object's number and generation,
// which depend on the order the threads wrote their objects in).
QString WithoutObjectId(const QString& line) {
    QStringList columns = line.split(u' ', Qt::SkipEmptyParts);
    if (columns.size() > 2) columns.resize(columns.size() - 2);
    return columns.join(u' ');
}

// The text of a word line of pdftotext's listing, and the top of its box.
QString WordText(const QString& line) {
    const qsizetype start = line.indexOf(u'>') + 1, end = line.lastIndexOf(QStringLiteral("</"));
    return start > 0 && end > start ? line.mid(start, end - start) : QString();
}

QString WordTop(const QString& line) {
    const qsizetype at = line.indexOf(QStringLiteral("yMin=\""));
    return at < 0 ? QString() : line.mid(at, line.indexOf(u'"', at + 6) - at);
}

// A time of day as the reports write it: h:mm:ss or hh:mm:ss.
bool IsTime(const QString& text) {
    const QStringList parts = text.split(u':');
    return parts.size() == 3 && std::all_of(parts.begin(), parts.end(), [](const QString& part) {
               return !part.isEmpty() && part.size() <= 2 &&
                      std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit(); });
           });
}

}  // namespace

PdfContents ReadPdf(const QString& file) {
    PdfContents contents;
    for (const QString& line : Lines(RunTool(QStringLiteral("pdftotext"),
                                             {QStringLiteral("-bbox"), file, QStringLiteral("-")})))
        if (line.contains(QStringLiteral("<page")) || line.contains(QStringLiteral("<word")))
            contents.words << line.trimmed();
    const QStringList images = Lines(RunTool(QStringLiteral("pdfimages"), {"-list", file}));
    for (const QString& line : images.mid(2)) {
        // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
        QStringList columns = line.split(u' ', Qt::SkipEmptyParts);
        columns.remove(10, 2);
        contents.images << columns.join(u' ');
    }
    const QStringList fonts = Lines(RunTool(QStringLiteral("pdffonts"), {file}));
    for (const QString& line : fonts.mid(2)) contents.fonts.insert(WithoutObjectId(line));
    contents.fontObjects = static_cast<int>(fonts.size()) - 2;
    for (const QString& line : Lines(RunTool(QStringLiteral("pdfinfo"), {file})))
        for (const char* key : {"Title:", "Creator:", "Pages:", "Page size:"})
            if (line.startsWith(QLatin1StringView(key))) contents.info << line.simplified();
    return contents;
}

QString Difference(const PdfContents& one, const PdfContents& other) {
    const auto first = [](const QStringList& a, const QStringList& b) {
        for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
            if (a.value(i) != b.value(i))
                return a.value(i) + QStringLiteral("\n  vs ") + b.value(i);
        return QString();
    };
    const QStringList fonts(one.fonts.begin(), one.fonts.end()),
        otherFonts(other.fonts.begin(), other.fonts.end());
    return first(one.words, other.words) + first(one.images, other.images) +
           first(fonts, otherFonts) + first(one.info, other.info);
}

PdfContents WithoutTimes(PdfContents contents) {
    // Two rounds: a time may stand after the other words of its line.
    std::set<std::pair<QString, QString>> times;  // the page and the top of each time
    QString page;
    for (const QString& line : contents.words) {
        if (line.startsWith(QStringLiteral("<page")))
            page = line;
        else if (IsTime(WordText(line)))
            times.insert({page, WordTop(line)});
    }
    QStringList kept;
    for (const QString& line : contents.words) {
        if (line.startsWith(QStringLiteral("<page")))
            page = line;
        else if (times.contains({page, WordTop(line)}))
            continue;
        kept << line;
    }
    contents.words = kept;
    return contents;
}
