#include "ReportTarget.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

namespace reports {

namespace {

// Enough of a file to see past an XML declaration and comments to the root element.
constexpr qint64 kLookedAt = 64 * 1024;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Skips white space, the XML declaration, processing instructions and comments.
qsizetype SkipProlog(const QByteArray& bytes, qsizetype at) {
    for (;;) {
        while (at < bytes.size() && IsSpace(bytes[at])) ++at;
        if (bytes.sliced(at).startsWith("<?")) {
            const qsizetype end = bytes.indexOf("?>", at);
            if (end < 0) return bytes.size();
            at = end + 2;
        } else if (bytes.sliced(at).startsWith("<!--")) {
            const qsizetype end = bytes.indexOf("-->", at);
            if (end < 0) return bytes.size();
            at = end + 3;
        } else {
            return at;
        }
    }
}

}  // namespace

bool ReadsAsCollection(const QString& file) {
    // Only a regular file can hold one (a pipe or device is not opened: that could block).
    if (!QFileInfo(file).isFile()) return false;
    QFile in(file);
    // What cannot be read may well be a collection: it is not replaced unseen.
    if (!in.open(QIODevice::ReadOnly)) return true;
    const QByteArray bytes = in.read(kLookedAt);
    if (bytes.startsWith("\x96\x19\xE0\xBD")) return true;
    qsizetype at = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    at = SkipProlog(bytes, at);
    const QByteArray root = bytes.sliced(at);
    return root.startsWith("<packet") &&
           (root.size() == 7 || IsSpace(root[7]) || root[7] == '>' || root[7] == '/');
}

}  // namespace reports
