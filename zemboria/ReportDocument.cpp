/*
 * Settles where the PDF of a report may go. The preview gets a start folder and a callback that
 * turns a target name into a refusal message, or into an empty string.
 */
#include "ReportDocument.h"

#include <QDir>
#include <QFileInfo>

#include "ReportTarget.h"

namespace zemboria {

namespace {

bool SameFile(const QString& a, const QString& b) {
    const QFileInfo first(a), second(b);
    // Canonical paths see through symbolic links but are empty for a missing file, so unless both
    // files exist the cleaned absolute paths are compared.
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return QDir::cleanPath(first.absoluteFilePath()) == QDir::cleanPath(second.absoluteFilePath());
}

}  // namespace

QString RefusedPdfTarget(const QString& target, const QString& databaseFile) {
    if (SameFile(target, databaseFile) || reports::ReadsAsCollection(target))
        return QStringLiteral(
                   "Soubor %1 je databáze. Sestava do něj nebyla uložena, zvolte "
                   "jiný název.")
            .arg(QDir::toNativeSeparators(target));
    return {};
}

report::PreviewDocument ReportDocument(const QString& name, const QString& databaseFile) {
    report::PreviewDocument document;
    document.name = name;
    const QFileInfo folder(QFileInfo(databaseFile).absolutePath());
    document.folder =
        folder.isDir() && folder.isWritable() ? folder.absoluteFilePath() : QDir::homePath();
    // Captures the name by value, because the callback outlives this call and its parameters.
    document.refuseTarget = [databaseFile](const QString& target) {
        return RefusedPdfTarget(target, databaseFile);
    };
    return document;
}

}  // namespace zemboria
