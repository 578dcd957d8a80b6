// What a PDF shows as poppler's tools read it, to compare two PDFs of the same pages.
#pragma once

#include <QString>
#include <QStringList>
#include <set>

struct PdfContents {
    QStringList words;   // every page and word with its box
    QStringList images;  // every picture: page, size, colours, encoding, bytes
    std::set<QString> fonts;
    int fontObjects = 0;
    QStringList info;  // title, creator, pages, page size

    bool operator==(const PdfContents& other) const {
        return words == other.words && images == other.images && fonts == other.fonts &&
               info == other.info;
    }
};

PdfContents ReadPdf(const QString& file);
// The same without the words of the lines that show a time of day, which differ between passes.
PdfContents WithoutTimes(PdfContents contents);
// The first line in which two readings differ, for a failure message.
QString Difference(const PdfContents& one, const PdfContents& other);
