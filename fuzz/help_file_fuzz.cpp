// Any bytes as the help file, read as the help window reads it into a document that wraps like
// the window's text, then laid out. The document's text must equal the plain text that the
// searches use, character for character.
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextOption>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "QtFuzzSupport.h"
#include "richtext/DocumentFile.h"
#include "richtext/PlainText.h"
#include "richtext/QtString.h"

namespace {

[[noreturn]] void Crash(const char* what) {
    std::fprintf(stderr, "help_file_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qtfuzz::StartApplication();
    static QTemporaryDir folder;
    static const std::string path = folder.filePath(QStringLiteral("help.RTF")).toStdString();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) Crash("cannot write the help file");
    }
    QTextDocument document;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    try {
        richtext::LoadDocumentFile(document, path.c_str());
    } catch (const std::runtime_error&) {
        Crash("a readable help file was refused");
    }
    const std::u16string expected =
        richtext::PlainTextUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    if (document.toPlainText() != richtext::ToQString(expected))
        Crash("the document's text differs from the plain text");
    document.setTextWidth(300);
    if (document.size().height() <= 0) Crash("no layout");
    return 0;
}
