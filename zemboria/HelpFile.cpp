#include "HelpFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <stdexcept>
#include <string>

#include "richtext/DocumentReader.h"

void LoadHelpFile(QTextDocument& document, const char* name) {
    document.clear();
    // Only a regular file: a named pipe would hold the start-up at open() for ever, and a device
    // (/dev/zero) would be read without end.
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error(std::string("Cannot open file ") + name);
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw std::runtime_error(std::string("Cannot open file ") + name);
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) throw std::runtime_error("Failed to Load Stream");
    // Bytes that do not begin with "{\rtf", or that the RTF reader rejects, show as plain text.
    richtext::ReadDescription(document, std::string_view(bytes.constData(), bytes.size()));
}
