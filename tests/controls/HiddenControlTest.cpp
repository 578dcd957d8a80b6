// Data-aware controls that nobody can see read the current record when they are shown, not on
// every move: a hidden editor dialog or a picture hidden by the main window's layout.
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>

#include "StoreFixture.h"
#include "controls/DBEdit.h"
#include "controls/DBImage.h"
#include "controls/DBRichEdit.h"
#include "db/BuiltInSchema.h"
#include "db/PictureValue.h"

namespace {

// One kind of control: how to make it in a window, and what it shows, as text.
struct ControlKind {
    const char* name;
    const char* field;
    std::function<QWidget*(QWidget& window, db::DataSource& source)> make;
    std::function<QString(QWidget& control)> shown;
};

std::string picture(QColor color) {
    return db::MakePictureValue(bitmapFile(color));
}

void PrintTo(const ControlKind& kind, std::ostream* os) {
    *os << kind.name;
}

const ControlKind kKinds[] = {
    {"key", db::kKeyField,
     [](QWidget& window, db::DataSource& source) {
         auto* edit = new controls::DBEdit(&window);
         edit->setDataSource(&source);
         edit->setDataField(db::kKeyField);
         return edit;
     },
     [](QWidget& control) { return static_cast<controls::DBEdit&>(control).text(); }},
    {"description", db::kDescriptionField,
     [](QWidget& window, db::DataSource& source) {
         auto* view = new controls::DBRichEdit(&window);
         view->setDataSource(&source);
         view->setDataField(db::kDescriptionField);
         return view;
     },
     [](QWidget& control) { return static_cast<controls::DBRichEdit&>(control).plainText(); }},
    {"picture", db::kPictureField,
     [](QWidget& window, db::DataSource& source) {
         auto* image = new controls::DBImage(&window);
         image->setDataSource(&source);
         image->setDataField(db::kPictureField);
         return image;
     },
     [](QWidget& control) {
         const QImage& shown = static_cast<controls::DBImage&>(control).picture();
         return shown.isNull() ? QString() : shown.pixelColor(1, 1).name();
     }},
};

class HiddenControlTest : public StoreTest, public ::testing::WithParamInterface<ControlKind> {
  protected:
    void SetUp() override {
        add("a", "{\\rtf1 first}", picture(Qt::red));
        add("b", "{\\rtf1 second}", picture(Qt::blue));
        add("c", "{\\rtf1 third}", picture(Qt::green));
        store->First();
        new QVBoxLayout(&window);
        control = GetParam().make(window, source);
        window.layout()->addWidget(control);
    }

    QString shown() { return GetParam().shown(*control); }

    // What the control shows on record `key`, read while it is visible.
    QString expectedAt(const QString& key) {
        QWidget other;
        new QVBoxLayout(&other);
        QWidget* reference = GetParam().make(other, source);
        other.show();
        store->Locate(db::kKeyField, cp1250(key), {});
        const QString value = GetParam().shown(*reference);
        other.hide();
        return value;
    }

    QWidget window;
    QWidget* control = nullptr;
};

TEST_P(HiddenControlTest, AHiddenWindowsControlShowsTheCurrentRecordWhenShown) {
    const QString atC = expectedAt("c");
    const QString atB = expectedAt("b");
    ASSERT_NE(atB, atC);
    ASSERT_NE(atB, QString());

    // Moves while the window is hidden: nothing read yet.
    store->Locate(db::kKeyField, cp1250("c"), {});
    store->Locate(db::kKeyField, cp1250("b"), {});
    EXPECT_NE(shown(), atB) << "the control read the record while hidden";
    window.show();
    EXPECT_EQ(shown(), atB);

    // The control itself hidden in a visible window, as the main window hides its picture.
    control->hide();
    store->Locate(db::kKeyField, cp1250("c"), {});
    control->show();
    EXPECT_EQ(shown(), atC);
}

// A hidden control holds no change: a post of another field never writes what it holds.
TEST_P(HiddenControlTest, APostWhileHiddenLeavesItsFieldAsItWas) {
    store->Locate(db::kKeyField, cp1250("b"), {});
    const std::string before = field(GetParam().field).AsBytes();
    store->Edit();
    if (std::string(GetParam().field) == db::kKeyField)
        field(db::kDescriptionField).SetBytes("{\\rtf1 changed}");
    else
        field(db::kKeyField).SetAsString("bb");
    store->Post();
    EXPECT_EQ(field(GetParam().field).AsBytes(), before);
    window.show();
    EXPECT_EQ(shown(), expectedAt(currentKey()));
}

INSTANTIATE_TEST_SUITE_P(Kinds, HiddenControlTest, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
