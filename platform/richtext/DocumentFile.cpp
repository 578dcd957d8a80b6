#include "richtext/DocumentFile.h"

#include <fcntl.h>

#include <QFile>
#include <stdexcept>
#include <string>

#include "files/Descriptor.h"
#include "richtext/DocumentReader.h"

namespace richtext {

void LoadDocumentFile(QTextDocument& document, const char* name) {
    document.clear();
    // Only a regular file: a named pipe would hold the start-up at open() for ever, and a device
    // (/dev/zero) would be read without end.
    files::Descriptor fd = files::OpenRegularFile(name, O_RDONLY);
    QFile file;
    if (!fd.valid() || !file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        throw std::runtime_error(std::string("Cannot open file ") + name);
    fd.release();  // the file closes it now
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) throw std::runtime_error("Failed to Load Stream");
    // Bytes that do not begin with "{\rtf", or that the RTF reader rejects, show as plain text.
    ReadDescription(document, std::string_view(bytes.constData(), bytes.size()));
}

}  // namespace richtext
