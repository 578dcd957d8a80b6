#include "HelpFile.h"

#include <QFile>
#include <stdexcept>
#include <string>

#include "richtext/DocumentReader.h"

void LoadHelpFile(QTextDocument& document, const char* name) {
    document.clear();
    QFile file(QString::fromLocal8Bit(name));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("Cannot open file ") + name);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) throw std::runtime_error("Failed to Load Stream");
    // Bytes that do not begin with "{\rtf", or that the RTF reader rejects, show as plain text.
    richtext::ReadDescription(document, std::string_view(bytes.constData(), bytes.size()));
}
