// Icons and type names for the file dialog's list, taken from the file names alone. Qt's own
// provider reads the first bytes of every file listed, and a read that never returns (a file of
// /proc such as kmsg, a hung network mount) froze the whole program with the dialog unpainted.
#pragma once

#include <QFileIconProvider>

namespace forms {

class FileTypesByName : public QFileIconProvider {
  public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};

}  // namespace forms
