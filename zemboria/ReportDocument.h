// What a print command tells the preview of the collection it prints.
#pragma once

#include <QString>

#include "report/PreviewWindow.h"

namespace zemboria {

// The preview of a report named `name` over the collection in `databaseFile` (the current
// DataPath + DataFile): the PDF dialog opens in the collection's folder when it may be written,
// else in the home folder, and refuses to write over the collection's file or any other file that
// holds a collection.
report::PreviewDocument ReportDocument(const QString& name, const QString& databaseFile);

// The message that refuses `target` for a PDF, or empty when it may be written.
QString RefusedPdfTarget(const QString& target, const QString& databaseFile);

}  // namespace zemboria
