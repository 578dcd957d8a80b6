/*
 * Looks up icons and type names by extension in the MIME database, falling back to Qt's general
 * file icon where the theme has none.
 */
#include "forms/FileTypesByName.h"

#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>

namespace forms {
namespace {

QMimeType TypeByName(const QFileInfo& info) {
    return QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
}

}  // namespace

QIcon FileTypesByName::icon(const QFileInfo& info) const {
    // A root is also a directory, so it is tested first to get the drive icon.
    if (info.isRoot()) return icon(Drive);
    if (info.isDir()) return icon(Folder);
    const QIcon themed = QIcon::fromTheme(TypeByName(info).iconName());
    return themed.isNull() ? icon(File) : themed;
}

QString FileTypesByName::type(const QFileInfo& info) const {
    // Folders, drives and the rest are named without reading anything.
    if (!info.isFile() || info.isRoot()) return QFileIconProvider::type(info);
    const QMimeType type = TypeByName(info);
    return type.comment().isEmpty() ? type.name() : type.comment();
}

}  // namespace forms
