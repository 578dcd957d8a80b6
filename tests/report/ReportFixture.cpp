/*
 * Gives the report tests a store on the real engine and the means to check what a report makes of
 * it. The constructor loads the engine, then builds and opens the dataset; after that Add writes
 * whole records, turning Unicode text into Windows-1250 bytes and RTF. The free functions leave
 * the store alone: they make field values, run an outside program, or provoke a failed write.
 */
#include "ReportFixture.h"

#include <signal.h>
#include <sys/resource.h>

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <filesystem>

#include "db/BuiltInSchema.h"
#include "db/PictureValue.h"
#include "report/Report.h"
#include "text/Cp1250.h"

namespace {

// ZB_BIN_DIR in the environment wins over the folder compiled in; set but empty counts as unset.
std::filesystem::path BinFolder() {
    const QByteArray env = qgetenv("ZB_BIN_DIR");
    return env.isEmpty() ? std::filesystem::path(ZB_TEST_BIN_DIR)
                         : std::filesystem::path(env.toStdString());
}

std::string Cp1250(const QString& text) {
    return text::cp1250::FromUtf8(text.toStdString()).value();
}

}  // namespace

// Members are built in the order the class declares them: the folder, the engine that gets its
// path, the dataset that gets the engine. They are destroyed in reverse, so the folder is deleted
// last; keep that order in the header.
ReportTest::ReportTest()
    : engine(registry.path().toStdString(), BinFolder()),
      cdsZB(db::ClientDataSet::MakeBuiltIn(engine, "cdsZB")) {
    cdsZB->Open();
}

void ReportTest::Add(const QString& key, const QString& text, bool withPicture) {
    cdsZB->Append();
    cdsZB->FieldByName(db::kKeyField).SetAsString(Cp1250(key));
    // An empty text leaves the description unset instead of storing an RTF document without text.
    if (!text.isEmpty()) cdsZB->FieldByName(db::kDescriptionField).SetBytes(Rtf(text.split(u'\n')));
    if (withPicture) cdsZB->FieldByName(db::kPictureField).SetBytes(PictureValue(40, 30));
    cdsZB->Post();
}

QString ReportTest::CurrentKey() const {
    return QString::fromStdString(
        text::cp1250::ToUtf8(cdsZB->FieldByName(db::kKeyField).AsString()));
}

QStringList ReportTest::BandsOf(const report::PlannedPage& page) {
    QStringList names;
    for (const report::PlacedBand& placed : page.bands) {
        QString name = QString::fromStdString(placed.band->Name());
        const auto kind = placed.band->Kind();
        // The plan counts records from 0, the name from 1: record 0 of DetailBand1 gives
        // "DetailBand1#1".
        if (kind == report::BandKind::Detail || kind == report::BandKind::Child)
            name += placed.record < 0 ? QStringLiteral("#-")
                                      : u'#' + QString::number(placed.record + 1);
        names << name;
    }
    return names;
}

std::string Rtf(const QStringList& paragraphs) {
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        // \par stands between paragraphs, not after the last: three paragraphs get two.
        if (i > 0) rtf += "\\par ";
        for (unsigned char c : Cp1250(paragraphs[i])) {
            // ř is 0xF8 in Windows-1250: its high half 15 picks f and its low half 8 picks 8,
            // giving \'f8.
            if (c >= 0x80) {
                static const char* hex = "0123456789abcdef";
                rtf += "\\'";
                rtf += hex[c >> 4];
                rtf += hex[c & 15];
            } else if (c == '\\' || c == '{' || c == '}') {
                rtf += '\\';
                rtf += static_cast<char>(c);
            } else {
                rtf += static_cast<char>(c);
            }
        }
    }
    return rtf + "}";
}

std::string PictureValue(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return db::MakePictureValue(bytes.toStdString());
}

QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // waitForFinished is also false when the program could not start, not only after the 30
    // seconds.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed (poppler-utils installed?): "
                      << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

void ReportTest::AddDozenPages() {
    QStringList longText;
    for (int i = 0; i < 160; ++i) longText << QStringLiteral("řádek %1 dlouhého popisu").arg(i);
    Add(QStringLiteral("Alfa"), longText.join(u'\n'), true);
    // With Alfa this makes 41 records, 11 of them with a picture. The two-digit numbers, 00 to 39,
    // sort the same as text and as numbers.
    for (int i = 0; i < 40; ++i)
        Add(QStringLiteral("Klíč %1").arg(i, 2, 10, QLatin1Char('0')),
            QStringLiteral("Popis číslo %1,\nna dva řádky").arg(i), i % 4 == 0);
}

std::string FailureBeyondFileSize(size_t bytes, const std::function<void()>& write) {
    struct sigaction ignore {
    }, old{};
    // SIGXFSZ would end the process by default; ignored, it lets the oversized write fail with an
    // error instead.
    ignore.sa_handler = SIG_IGN;
    EXPECT_EQ(sigaction(SIGXFSZ, &ignore, &old), 0);
    rlimit limit{}, saved{};
    EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    limit = saved;
    // Only the soft limit is lowered. The hard one stays, so the process may raise the soft one
    // again below.
    limit.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    std::string message;
    try {
        write();
    } catch (const std::runtime_error& e) {
        message = e.what();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &old, nullptr);
    return message;
}
