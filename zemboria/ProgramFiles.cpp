/*
 * Decides where the program keeps its files and converts file names between bytes and QString
 * without loss. For compares the marker file and the write permissions to choose between the
 * program's own folder and the user's folders, and settingsFile follows that choice. NameFromBytes
 * and NameToBytes are a pair: bytes that are not UTF-8 travel through the QString as lone low
 * surrogates. Nothing here creates a folder.
 */
#include "ProgramFiles.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

namespace zemboria {
namespace {

// A file that does not exist counts as not writable.
bool MayWrite(const QString& name) {
    return ::access(QFile::encodeName(name).constData(), W_OK) == 0;
}

}  // namespace

namespace {

// The length of the well-formed UTF-8 sequence at `at`, or 0.
std::size_t Utf8Length(std::string_view bytes, std::size_t at, char32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    std::size_t length = 0;
    char32_t min = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name is not well-formed.
    if (at + length > bytes.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms fail on `min`: E0 80 80 decodes to 0, below 0x800. Encoded surrogates must
    // fail as well, or ED B0 80 would become U+DC00 and mix with the escapes below.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// Added to a byte that is not part of valid UTF-8. Such a byte is at least 0x80, so the escapes
// lie in U+DC80 to U+DCFF, where decoded text has a unit only as the second half of a pair.
constexpr char16_t kByteEscape = 0xDC00;

}  // namespace

QString NameFromBytes(std::string_view bytes) {
    QString name;
    name.reserve(qsizetype(bytes.size()));
    for (std::size_t at = 0; at < bytes.size();) {
        char32_t code = 0;
        if (const std::size_t length = Utf8Length(bytes, at, code)) {
            name += QString::fromUcs4(&code, 1);
            at += length;
        } else {
            // Only one byte is escaped before decoding resumes, so 61 FF 62 gives a, U+DCFF, b.
            name += QChar(char16_t(kByteEscape + static_cast<unsigned char>(bytes[at])));
            ++at;
        }
    }
    return name;
}

std::string NameToBytes(const QString& name) {
    std::string bytes;
    bytes.reserve(std::size_t(name.size()));
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c >= kByteEscape + 0x80 && c <= kByteEscape + 0xFF) {
            bytes += char(c - kByteEscape);
            continue;
        }
        // A surrogate pair is converted as a whole and its second half skipped. U+10080 is D800
        // DC80, and its DC80 taken alone would be mistaken for the escaped byte 80.
        const qsizetype length =
            QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate() ? 2
                                                                                             : 1;
        bytes += name.mid(i, length).toStdString();
        i += length - 1;
    }
    return bytes;
}

QString FolderPart(const QString& fileName) {
    // The slash stays in the result; a name without one gives an empty folder, since -1 + 1 is 0.
    return fileName.left(fileName.lastIndexOf(u'/') + 1);
}

QString SettingsFileFor(const QString& programFile) {
    const qsizetype nameStart = programFile.lastIndexOf(u'/') + 1;
    const qsizetype dot = programFile.lastIndexOf(u'.');
    // A dot counts only within the file name: /opt/a.b/prog becomes /opt/a.b/prog.INI, while
    // prog.exe becomes prog.INI.
    const QString stem = dot >= nameStart ? programFile.left(dot) : programFile;
    return stem + QStringLiteral(".INI");
}

QString ProgramFiles::settingsFile() const {
    const QString besideProgram = SettingsFileFor(programFile);
    if (!inUserFolders) return besideProgram;
    // Only the file's name is taken over; userSettingsFolder already ends with a slash.
    return userSettingsFolder + besideProgram.mid(besideProgram.lastIndexOf(u'/') + 1);
}

ProgramFiles ProgramFiles::Running() {
    ProgramFiles files = For(QCoreApplication::applicationFilePath());
    // The backup folder is set here only, not by For, and lies in the user's data folder even when
    // the settings stay beside the program.
    files.backupFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/zemboria/backups/");
    return files;
}

ProgramFiles ProgramFiles::For(const QString& programFile) {
    ProgramFiles files{programFile};
    // Root may write every folder: the mark, not the permissions, tells an installed copy.
    const bool installed = QFile::exists(files.folder() + QLatin1String(kInstalledMark));
    // Without the mark, a writable settings file is enough to stay beside the program, even in a
    // folder that is read-only.
    if (installed || (!MayWrite(files.folder()) && !MayWrite(SettingsFileFor(programFile)))) {
        files.inUserFolders = true;
        const QString app = QStringLiteral("/zemboria/");
        files.userSettingsFolder =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + app;
        files.userDataFolder =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + app;
    }
    return files;
}

}  // namespace zemboria
