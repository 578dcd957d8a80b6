/*
 * Runs the editor program inside the test process, drives its modal dialog, and prepares and reads
 * back data. The constructor creates the engine and moves into the temporary folder; Start then
 * builds the program on that engine and the scripted dialogs, and has to run before accessors such
 * as form() or cds(), which dereference program_. InDetail queues its action before it runs the
 * command, so the command's own event loop delivers it. WriteCollection and KeysIn work through
 * separate stores on the same engine, apart from the program's own. Keys are converted between
 * UTF-8 and CP1250 on the way in and out.
 */
#include "EditorFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <cstdlib>

#include "db/BuiltInSchema.h"
#include "db/PictureValue.h"
#include "forms/ModalResult.h"
#include "pictures/BitmapCodec.h"
#include "text/Cp1250.h"

namespace {

// The result is dereferenced directly, so the text may hold only characters that CP1250 has.
std::string ToStore(const QString& text) {
    return *text::cp1250::FromUtf8(text.toStdString());
}
QString FromStore(const std::string& bytes) {
    return QString::fromStdString(text::cp1250::ToUtf8(bytes));
}

}  // namespace

void EditorTest::SetUpTestSuite() {
    // Qt allows one application object per process, so a later suite reuses the first.
    if (QApplication::instance() != nullptr) return;
    // QApplication keeps references to argc and argv for its whole life, hence the statics.
    static int argc = 1;
    static char name[] = "zemboria_windows_test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

EditorTest::EditorTest() : previousCurrentFolder_(QDir::currentPath()) {
    // The program folder of the build, unless the environment names another.
    const char* bin = std::getenv("ZB_BIN_DIR");
    engine_ = std::make_unique<db::EngineLoader>((dir_.path() + "/registry").toStdString(),
                                                 bin != nullptr ? bin : ZB_TEST_BIN_DIR);
    EXPECT_TRUE(QFile::copy(QStringLiteral(ZB_TEST_HELP_FILE), helpFile()));
    EXPECT_TRUE(QDir::setCurrent(dir_.path()));
    // Journals of collections in folders that may not be written go here, not to the user's.
    qputenv("XDG_STATE_HOME", (dir_.path() + "/state").toUtf8());
}

EditorTest::~EditorTest() {
    // The program was built on *engine_, so it goes first. The current folder is restored before
    // dir_ is destroyed with the members.
    program_.reset();
    engine_.reset();
    QDir::setCurrent(previousCurrentFolder_);
}

void EditorTest::Start() {
    Start(files());
}

void EditorTest::Start(const zemboria::ProgramFiles& files) {
    // On a second Start the new program is built before the assignment destroys the old one; a
    // test that needs the old one gone first resets program_.
    program_ = StartUp(files, dialogs, *engine_);
    form().show();
}

void EditorTest::InDetail(const std::function<void()>& start,
                          const std::function<void(TDetail&)>& action) {
    bool shown = false;
    // The timer fires once start() enters the dialog's event loop. The captured locals are still
    // alive then, because start() has not returned.
    QTimer::singleShot(0, [&] {
        TDetail& d = detail();
        shown = d.isVisible();
        if (shown) action(d);
        if (d.isVisible()) {
            ADD_FAILURE() << "the editor dialog stayed open";
            // Ending the dialog lets start() return; otherwise the test would wait forever.
            d.done(forms::mrCancel);
        }
    });
    start();
    EXPECT_TRUE(shown) << "the editor dialog was not shown";
}

void EditorTest::AddRecord(const QString& key, bool withPicture, const std::string& rtf) {
    cds().Append();
    cds().FieldByName(db::kKeyField).SetAsString(ToStore(key));
    if (!rtf.empty()) cds().FieldByName(db::kDescriptionField).SetAsString(rtf);
    if (withPicture) {
        const QByteArray bmp = pictures::encodeBitmap(SampleImage());
        cds().FieldByName(db::kPictureField).SetBytes(db::MakePictureValue(bmp.toStdString()));
    }
    cds().Post();
}

QString EditorTest::CurrentKey() {
    return FromStore(cds().FieldByName(db::kKeyField).AsString());
}

QStringList EditorTest::Keys() {
    QStringList keys;
    for (int64_t i = 0; i < cds().RecordCount(); ++i) keys << FromStore(cds().ValueAt(i, 0));
    return keys;
}

void EditorTest::Type(QWidget* widget, const QString& text) {
    for (const QChar ch : text) {
        // Key code 0 leaves only the text to act on. Characters beyond U+FFFF would arrive as two
        // surrogate halves.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}

QByteArray EditorTest::ReadFile(const QString& name) {
    QFile file(name);
    // A missing file and an empty one both give an empty result.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

void EditorTest::WriteFile(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
    file.write(bytes);
}

QImage EditorTest::SampleImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, Qt::red);
    // Subtracting the half covers odd sizes: width 41 splits into 20 and 21.
    painter.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, Qt::blue);
    return image;
}

void EditorTest::WriteCollection(const QString& name, const QStringList& keys) {
    auto store = db::ClientDataSet::MakeBuiltIn(*engine_, "other");
    store->Open();
    for (const QString& key : keys) {
        store->Append();
        store->FieldByName(db::kKeyField).SetAsString(*text::cp1250::FromUtf8(key.toStdString()));
        store->Post();
    }
    store->SaveToFile(name.toStdString());
}

QStringList EditorTest::KeysIn(const QString& name) {
    auto store = db::ClientDataSet::MakeBuiltIn(*engine_, "reader");
    store->LoadFromFile(name.toStdString());
    QStringList keys;
    for (int64_t i = 0; i < store->RecordCount(); ++i)
        keys << QString::fromStdString(text::cp1250::ToUtf8(store->ValueAt(i, 0)));
    return keys;
}
