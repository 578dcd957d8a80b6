/*
 * Drives the application's modal dialogs from inside their own event loops and compares what each
 * call returns with what the simulated user did. A dialog call blocks, so a test first queues a
 * callback with WhenModalShows and then makes the call; the callback checks the widgets, acts on
 * them and closes the window, and only then does the call return. Where one window follows
 * another, the next callback is queued from inside the current one. The last tests turn to
 * ScriptedDialogs, which answers from prepared replies and records the questions, and check that
 * it reports a mismatch as a test failure.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontDialog>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "forms/FileTypesByName.h"
#include "forms/ModalResult.h"
#include "forms/PrinterSetupDialog.h"
#include "forms/QtDialogs.h"
#include "forms/testing/ScriptedDialogs.h"

using forms::Buttons;
using forms::Icon;
using forms::mrCancel;
using forms::mrOk;

namespace {

// Runs `act` on the modal window once it is up.
void WhenModalShows(std::function<void(QWidget*)> act) {
    // A zero timer fires only once an event loop runs, here the loop of the dialog about to open,
    // so this must be called before the blocking call. `act` is moved into the lambda because the
    // parameter is gone by then. Callers may capture locals by reference, since their scope is
    // still waiting in the dialog call.
    QTimer::singleShot(0, [act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        // A failed ASSERT returns from this lambda alone: `act` is skipped, so it never gets a
        // null window, and the test itself carries on.
        ASSERT_NE(modal, nullptr) << "no modal window is showing";
        act(modal);
    });
}

// QDialog::Accepted is 1, so accept() and done(1) are the same answer. Any other code counts as
// cancel: done(7) is non-zero and still must give mrCancel.
TEST(ModalResult, OnlyAcceptingGivesOk) {
    const struct {
        const char* name;
        std::function<void(QDialog*)> close;
        int result;
    } cases[] = {
        {"accept", [](QDialog* d) { d->accept(); }, mrOk},
        {"done(1)", [](QDialog* d) { d->done(1); }, mrOk},
        {"reject", [](QDialog* d) { d->reject(); }, mrCancel},
        {"Esc", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, mrCancel},
        {"close box", [](QDialog* d) { d->close(); }, mrCancel},
        {"other code", [](QDialog* d) { d->done(7); }, mrCancel},
    };
    for (const auto& c : cases) {
        QDialog dialog;
        // The cast needs no check, as the active modal window is the `dialog` declared just above,
        // run by RunModal on the next line.
        WhenModalShows([&](QWidget* w) { c.close(static_cast<QDialog*>(w)); });
        EXPECT_EQ(forms::RunModal(dialog), c.result) << c.name;
    }
}

// With a single OK button there is nothing to cancel, so Esc also gives mrOk; with OK and Cancel
// both Esc and the close box give mrCancel, and Enter takes OK.
TEST(QtDialogs, MessageBoxShowsExactlyWhatWasAskedAndMapsTheAnswer) {
    const struct {
        const char* name;
        Buttons buttons;
        Icon icon;
        // The icon the box must really carry for the requested one, for example Critical for
        // Icon::Stop.
        QMessageBox::Icon qtIcon;
        // Compared without regard to order; a size of two also marks the cases that have a Cancel
        // button.
        QStringList buttonTexts;
        // Has to close the box, otherwise ShowMessage never returns.
        std::function<void(QMessageBox*)> answer;
        int result;
    } cases[] = {
        {"OK only, pressed",
         Buttons::Ok,
         Icon::None,
         QMessageBox::NoIcon,
         {"OK"},
         [](QMessageBox* b) { b->buttons().first()->click(); },
         mrOk},
        {"OK only, Esc",
         Buttons::Ok,
         Icon::Stop,
         QMessageBox::Critical,
         {"OK"},
         [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Escape); },
         mrOk},
        {"OK and Cancel, Enter",
         Buttons::OkCancel,
         Icon::Question,
         QMessageBox::Question,
         {"OK", "Cancel"},
         [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Return); },
         mrOk},
        {"OK and Cancel, Cancel",
         Buttons::OkCancel,
         Icon::None,
         QMessageBox::NoIcon,
         {"OK", "Cancel"},
         [](QMessageBox* b) { b->buttons().last()->click(); },
         mrCancel},
        {"OK and Cancel, Esc",
         Buttons::OkCancel,
         Icon::Warning,
         QMessageBox::Warning,
         {"OK", "Cancel"},
         [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Escape); },
         mrCancel},
        {"OK and Cancel, close box",
         Buttons::OkCancel,
         Icon::Information,
         QMessageBox::Information,
         {"OK", "Cancel"},
         [](QMessageBox* b) { b->close(); },
         mrCancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forms::QtDialogs dialogs;
        WhenModalShows([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            // Title and text hold letters outside ASCII, so a wrong conversion on the way to the
            // box would show up here.
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Upozornění"));
            EXPECT_EQ(box->text(), QStringLiteral("Žádný další výskyt"));
            EXPECT_EQ(box->icon(), c.qtIcon);
            // The box is opened without a parent, so it has to be modal to the whole application
            // to block the other windows.
            EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
            QStringList texts;
            for (QAbstractButton* b : box->buttons()) texts << b->text();
            // Both lists are sorted the same way before they are compared, which gives "Cancel",
            // "OK" on either side whatever order the box reports.
            texts.sort(Qt::CaseInsensitive);
            QStringList expected = c.buttonTexts;
            expected.sort(Qt::CaseInsensitive);
            EXPECT_EQ(texts, expected);
            QAbstractButton* first = box->buttons().first();
            if (c.buttonTexts.size() == 2 && first->text() != QStringLiteral("OK")) {
                // buttons() has no fixed order; give the answer lambdas OK first.
                box->removeButton(first);
                // Taken out and added again, Cancel comes after OK, so first() and last() in the
                // answers mean OK and Cancel. The reject role lets the box still find it as the
                // button for Esc.
                box->addButton(first, QMessageBox::RejectRole);
            }
            // Comes after the checks because it closes the box.
            c.answer(box);
        });
        EXPECT_EQ(dialogs.ShowMessage(nullptr, {QStringLiteral("Žádný další výskyt"),
                                                QStringLiteral("Upozornění"), c.buttons, c.icon}),
                  c.result);
    }
}

// Three dialogs in turn: a new name that is completed and accepted, a name in a missing folder
// that is refused, and a request that turns the overwrite question on.
TEST(QtDialogs, FileDialogAddsTheDefaultExtensionAndInsistsOnAnExistingFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    forms::QtDialogs dialogs;
    // ExistingFolder lets the file be new as long as its folder exists, so "novy" is acceptable in
    // an empty directory and comes back as "novy.CDS".
    const forms::FileRequest request{
        {}, dir.path(), {}, "ClientDataSet|*.cds", ".CDS", forms::FileMust::ExistingFolder};
    WhenModalShows([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        // Each letter of the extension turns into a pair of both cases, c into [cC], so the
        // pattern also matches the upper-case default extension.
        EXPECT_EQ(dialog->nameFilters(),
                  QStringList{QStringLiteral("ClientDataSet (*.[cC][dD][sS])")});
        EXPECT_TRUE(dialog->testOption(QFileDialog::HideNameFilterDetails));
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
        // An icon provider is not a QObject, so qobject_cast cannot be used and the type is
        // checked with dynamic_cast.
        EXPECT_NE(dynamic_cast<forms::FileTypesByName*>(dialog->iconProvider()), nullptr);
        dialog->selectFile(QStringLiteral("novy"));
        // QFileDialog declares accept() protected while QDialog has it public. Calling through the
        // base still runs the file dialog's own override, with its checks of the name.
        static_cast<QDialog*>(dialog)->accept();  // as its confirm button does
    });
    EXPECT_EQ(dialogs.OpenFileName(nullptr, request), dir.filePath(QStringLiteral("novy.CDS")));

    // A name in a missing folder is refused with a warning and the dialog opens again.
    std::vector<QString> seen;
    // Three windows follow one another: the file dialog, the warning and the file dialog again.
    // Each callback queues the next one before control returns to the event loop, so the timer
    // fires in the loop of the window that comes next.
    WhenModalShows([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(dir.filePath(QStringLiteral("missing/x.cds")));
        WhenModalShows([&](QWidget* warning) {
            seen.push_back(warning->metaObject()->className());
            static_cast<QDialog*>(warning)->accept();
            WhenModalShows([&](QWidget* again) {
                seen.push_back(again->metaObject()->className());
                static_cast<QDialog*>(again)->reject();
            });
        });
        static_cast<QDialog*>(dialog)->accept();  // as its confirm button does
    });
    // Cancelling the reopened dialog gives no name at all; the refused one must not leak out.
    EXPECT_EQ(dialogs.OpenFileName(nullptr, request), std::nullopt);
    EXPECT_EQ(seen, (std::vector<QString>{"QMessageBox", "QFileDialog"}));

    // A request may ask the dialog to confirm replacing a file.
    forms::FileRequest asking = request;
    // Works on a copy, so `request` keeps its default, under which the first dialog had
    // DontConfirmOverwrite set.
    asking.confirmOverwrite = true;
    WhenModalShows([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
        static_cast<QDialog*>(dialog)->reject();
    });
    EXPECT_EQ(dialogs.SaveFileName(nullptr, asking), std::nullopt);
}

// A popup still open as the dialog ends (a name confirmed from the name field's completion list
// leaves that list open until the dialog is destroyed) is closed at once: it keeps the keyboard.
TEST(QtDialogs, FileDialogLeavesNoPopupOpenWhenItEnds) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    forms::QtDialogs dialogs;
    const forms::FileRequest request{
        {}, dir.path(), {}, "ClientDataSet|*.cds", ".CDS", forms::FileMust::ExistingFolder};
    // Like the completion list, a window of its own, which hiding the dialog leaves open.
    QMenu list;
    list.addAction(QStringLiteral("kniha.cds"));
    bool opened = false;
    WhenModalShows([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        // popup() returns at once, unlike exec(), so this callback can go on and confirm the
        // dialog while the list is still open.
        list.popup(dialog->mapToGlobal(QPoint(10, 10)));
        // Remembered and checked at the end: had the list never opened, the checks that it is
        // closed would pass without proving anything.
        opened = QApplication::activePopupWidget() == &list;
        dialog->selectFile(QStringLiteral("kniha"));
        static_cast<QDialog*>(dialog)->accept();
    });
    // The folder is empty, so no existing file matches "kniha" and the default extension is added
    // as it stands.
    EXPECT_EQ(dialogs.OpenFileName(nullptr, request), dir.filePath(QStringLiteral("kniha.CDS")));
    EXPECT_TRUE(opened);
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// The default extension first finds an existing file of the typed name in any letter case; a
// name that matches none gets ".CDS". Open still insists on an existing file, and a name with a
// line break, which the settings file cannot hold, is refused with a message.
TEST(QtDialogs, FileDialogFindsTheExistingFileForANameWithoutExtension) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Two files differ from ".CDS" in letter case, one of them mixed, and the third has a line
    // break in its name, which Linux file systems allow.
    for (const char* name : {"druhy.cds", "Velky.Cds", "nl\nx.cds"}) {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* typed;
        forms::FileMust must;
        const char* expected;  // nullptr: refused with a message, then cancelled
        const char* refusal;   // a part of the message
    };
    // "VELKY" must come back as "Velky.Cds", the spelling on disk rather than the typed one.
    // "druhy.txt" has an extension already, so it is kept although no such file exists. The same
    // "novy" passes under ExistingFolder and is refused under ExistingFile. The line break is
    // refused whether the name is typed in full or without its extension.
    const Case cases[] = {
        {"druhy", forms::FileMust::ExistingFile, "druhy.cds", nullptr},
        {"druhy", forms::FileMust::ExistingFolder, "druhy.cds", nullptr},
        {"VELKY", forms::FileMust::ExistingFile, "Velky.Cds", nullptr},
        {"novy", forms::FileMust::ExistingFolder, "novy.CDS", nullptr},
        {"druhy.txt", forms::FileMust::ExistingFolder, "druhy.txt", nullptr},
        {"novy", forms::FileMust::ExistingFile, nullptr, "File not found"},
        {"nl\nx.cds", forms::FileMust::ExistingFile, nullptr, "line break"},
        {"nl\nx", forms::FileMust::ExistingFolder, nullptr, "line break"},
    };
    forms::QtDialogs dialogs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const forms::FileRequest request{{}, dir.path(), {}, "ClientDataSet|*.cds", ".CDS", c.must};
        QString refusal;
        // A box nobody expected (the dialog's own refusal) is closed, so the case fails, not hangs.
        QTimer stray;
        // The timer repeats, so if closing one unexpected box brings up another window, that one
        // is closed a second later too. It belongs to this pass of the loop and stops when the
        // pass ends.
        stray.setInterval(1000);
        QObject::connect(&stray, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "unexpected " << modal->metaObject()->className();
                static_cast<QDialog*>(modal)->reject();
            }
        });
        stray.start();
        WhenModalShows([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(dir.filePath(QString::fromUtf8(c.typed)));
            // For a refused name the handler of the message is queued before accept(), since the
            // message may already be running its own loop inside that call.
            if (!c.expected) {
                WhenModalShows([&](QWidget* warning) {
                    auto* box = qobject_cast<QMessageBox*>(warning);
                    ASSERT_NE(box, nullptr);
                    // Copied out while the box still exists; the comparison happens after the
                    // whole dialog call has returned.
                    refusal = box->text();
                    box->accept();
                    WhenModalShows([&](QWidget* again) {
                        // After the message the user must be back in the file dialog, which is
                        // then cancelled so that the call ends with no name.
                        EXPECT_NE(qobject_cast<QFileDialog*>(again), nullptr);
                        static_cast<QDialog*>(again)->reject();
                    });
                });
            }
            static_cast<QDialog*>(dialog)->accept();  // as its confirm button does
        });
        const std::optional<QString> chosen = dialogs.OpenFileName(nullptr, request);
        if (c.expected) {
            EXPECT_EQ(chosen, dir.filePath(QString::fromUtf8(c.expected)));
        } else {
            EXPECT_EQ(chosen, std::nullopt);
            EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.refusal))) << refusal.toStdString();
        }
    }
}

// The file dialog's list names each file's type from its name: reading a file to find its type
// can block for ever (a file of /proc, a hung network mount).
TEST(QtDialogs, FileTypesComeFromNamesNotContents) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        // EXPECT rather than ASSERT, because ASSERT needs a function returning void and this
        // lambda returns a QFileInfo. The file is flushed and closed as the lambda ends, before
        // any provider looks at it.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return QFileInfo(file.fileName());
    };
    // Name and content disagree on purpose: PNG bytes under .cds, and below plain text under .png.
    // An empty file with the .cds name serves as the neutral case.
    const QFileInfo pngInside = write(QStringLiteral("sbirka.cds"), "\x89PNG\r\n\x1a\n0000");
    const QFileInfo empty = write(QStringLiteral("prazdna.cds"), "");
    const QFileInfo textInside = write(QStringLiteral("obrazek.png"), "plain text");
    const QFileIconProvider qtOwn;
    // A precondition of the test: if Qt's provider gave both .cds files one type, their equality
    // under FileTypesByName would not show that the bytes are ignored.
    ASSERT_NE(qtOwn.type(pngInside), qtOwn.type(empty)) << "Qt's own provider reads the bytes";
    const forms::FileTypesByName byName;
    EXPECT_EQ(byName.type(pngInside), byName.type(empty));
    EXPECT_EQ(byName.type(textInside), QMimeDatabase().mimeTypeForName("image/png").comment());
    // A folder has no type to be read from a name, so it must be described just as Qt's own
    // provider does.
    EXPECT_EQ(byName.type(QFileInfo(dir.path())), qtOwn.type(QFileInfo(dir.path())));
    EXPECT_FALSE(byName.icon(pngInside).isNull());
    EXPECT_FALSE(byName.icon(QFileInfo(dir.path())).isNull());
}

// The text alternates description and pattern, split by "|"; several patterns in one entry are
// split by ";" and end up separated by spaces. "*.*" has no letters and stays as it is. An empty
// text gives an empty list, not a list with one empty filter.
TEST(QtDialogs, FilterTextBecomesNameFiltersOfEitherLetterCase) {
    EXPECT_EQ(forms::NameFilters(QStringLiteral("ClientDataSet|*.cds")),
              QStringList{QStringLiteral("ClientDataSet (*.[cC][dD][sS])")});
    EXPECT_EQ(forms::NameFilters(QStringLiteral("Pictures|*.bmp;*.dib|All|*.*")),
              (QStringList{QStringLiteral("Pictures (*.[bB][mM][pP] *.[dD][iI][bB])"),
                           QStringLiteral("All (*.*)")}));
    EXPECT_EQ(forms::NameFilters(QString()), QStringList{});
}

// A file saved with the upper-case default extension shows beside lower-case ones.
TEST(QtDialogs, FileDialogListsTheFilterExtensionInAnyLetterCase) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Three of the five must be listed: "other.txt" has another extension, and "cds" has no dot,
    // so "*.cds" does not match it.
    for (const char* name : {"upper.CDS", "lower.cds", "mixed.Cds", "other.txt", "cds"})
        QFile(dir.filePath(QString::fromLatin1(name))).open(QIODevice::WriteOnly);
    forms::QtDialogs dialogs;
    const forms::FileRequest request{
        {}, dir.path(), {}, "ClientDataSet|*.cds", ".CDS", forms::FileMust::ExistingFile};
    QStringList listed;
    WhenModalShows([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        // Looked up by the object name used inside Qt's own widget dialog, so this works only
        // while the dialog is not the platform's native one.
        auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_NE(view, nullptr);
        // The folder is read in the background and may arrive in pieces.
        for (int i = 0; i < 100 && view->model()->rowCount(view->rootIndex()) < 3; ++i)
            QTest::qWait(50);
        // The loop above waits up to 100 times 50 ms and stops as soon as three rows are there.
        // This further wait gives a fourth row, a file the filter should have hidden, time to
        // appear and fail the test.
        QTest::qWait(100);
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
            listed << view->model()->index(row, 0, view->rootIndex()).data().toString();
        static_cast<QDialog*>(dialog)->reject();
    });
    EXPECT_EQ(dialogs.OpenFileName(nullptr, request), std::nullopt);
    // The order in the view is not under test, only which names it shows.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("lower.cds"), QStringLiteral("mixed.Cds"),
                                   QStringLiteral("upper.CDS")}));
}

// OK in the font dialog keeps what the user left alone, although the dialog shows a stand-in
// for a family this system lacks.
TEST(QtDialogs, FontDialogKeepsWhatTheUserDidNotChange) {
    QFont stored(QStringLiteral("MS Sans Serif"));
    stored.setPointSize(8);
    stored.setBold(true);
    stored.setUnderline(true);
    const struct {
        const char* name;
        // Receives the font the dialog displays, which may have another family than `stored`.
        std::function<QFont(QFont shown)> choose;  // what the user picks in the dialog
        // Receives the font the dialog held at OK. The first three cases ignore it and start from
        // `stored`, because what was not touched must come from there.
        std::function<QFont(const QFont& picked)> expected;
    } cases[] = {
        {"nothing changed", [](QFont shown) { return shown; },
         [&](const QFont&) { return stored; }},
        {"only the size",
         [](QFont shown) {
             shown.setPointSize(14);
             return shown;
         },
         [&](const QFont&) {
             QFont f = stored;
             f.setPointSize(14);
             return f;
         }},
        {"only italic",
         [](QFont shown) {
             shown.setStyleName(QString());  // the style from bold and italic
             shown.setItalic(true);
             return shown;
         },
         [&](const QFont&) {
             QFont f = stored;
             f.setItalic(true);
             return f;
         }},
        {"another family",
         [](QFont) {
             // Once the family itself is changed, the user's pick is taken whole, so the stored
             // bold and underline do not carry over.
             QFont f(QStringLiteral("DejaVu Serif"));
             f.setPointSize(10);
             return f;
         },
         [](const QFont& picked) { return picked; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forms::QtDialogs dialogs;
        QFont picked;
        WhenModalShows([&](QWidget* w) {
            // The font chooser is embedded in the modal window rather than being that window, so
            // it and the OK button are looked up as children.
            auto* fonts = w->findChild<QFontDialog*>();
            ASSERT_NE(fonts, nullptr);
            fonts->setCurrentFont(c.choose(fonts->currentFont()));
            // Read back after setting, because the chooser may settle on a font that differs from
            // the one it was given.
            picked = fonts->currentFont();
            w->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        const auto chosen = dialogs.ChooseFont(nullptr, {stored, Qt::darkGreen});
        ASSERT_TRUE(chosen.has_value());
        const QFont want = c.expected(picked);
        // Compared as std::string so that a failure prints readable names.
        EXPECT_EQ(chosen->font.family().toStdString(), want.family().toStdString());
        EXPECT_EQ(chosen->font.pointSize(), want.pointSize());
        EXPECT_EQ(chosen->font.bold(), want.bold());
        EXPECT_EQ(chosen->font.italic(), want.italic());
        EXPECT_EQ(chosen->font.underline(), want.underline());
        EXPECT_EQ(chosen->font.strikeOut(), want.strikeOut());
        // The colour is not touched in the dialog and has to come back as it went in.
        EXPECT_EQ(chosen->color, QColor(Qt::darkGreen));
    }
}

// Enter in the font chooser (its lists or its boxes) means OK and Esc Cancel, each closing the
// whole dialog at once.
TEST(QtDialogs, FontDialogClosesOnceOnEnterOrEsc) {
    const struct {
        Qt::Key key;
        bool confirmed;
    } cases[] = {{Qt::Key_Return, true}, {Qt::Key_Enter, true}, {Qt::Key_Escape, false}};
    for (const auto& c : cases) {
        // Three keys times two kinds of widget, six runs, since a list and a line edit handle keys
        // in their own ways before the dialog gets them.
        for (const bool inList : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.key << (inList ? " in a list" : " in a box"));
            forms::QtDialogs dialogs;
            bool closed = false;
            WhenModalShows([&](QWidget* w) {
                auto* fonts = w->findChild<QFontDialog*>();
                ASSERT_NE(fonts, nullptr);
                // The two branches have different pointer types, so one is cast to give the
                // conditional a common type.
                QWidget* target = inList ? static_cast<QWidget*>(fonts->findChild<QListView*>())
                                         : fonts->findChild<QLineEdit*>();
                ASSERT_NE(target, nullptr);
                target->setFocus();
                QTest::keyClick(target, c.key);
                // Read straight after the key, with no waiting: the outer window must have gone
                // with that single press, not just the chooser inside it.
                closed = !w->isVisible();
                // If the key closed only the chooser, this ends the window so that ChooseFont
                // returns and the failure is reported instead of the test hanging.
                if (!closed) static_cast<QDialog*>(w)->reject();
            });
            const auto chosen =
                dialogs.ChooseFont(nullptr, {QFont(QStringLiteral("Arial"), 10), Qt::red});
            EXPECT_TRUE(closed) << "the window stayed open without the chooser";
            EXPECT_EQ(chosen.has_value(), c.confirmed);
        }
    }
}

// The dialog shows the family that really draws a stored one, with that family's styles, and the
// selection's bold, italic, underline and strike-out; confirmed unchanged, the stored font stays.
TEST(QtDialogs, FontDialogShowsTheRealFamilyWithItsStyles) {
    for (const char* family : {"Arial", "MS Sans Serif"}) {
        for (const bool styled : {false, true}) {
            SCOPED_TRACE(testing::Message() << family << (styled ? " styled" : ""));
            QFont stored(QString::fromUtf8(family), 10);
            stored.setBold(styled);
            stored.setItalic(styled);
            stored.setUnderline(styled);
            stored.setStrikeOut(styled);
            forms::QtDialogs dialogs;
            WhenModalShows([&](QWidget* w) {
                auto* fonts = w->findChild<QFontDialog*>();
                ASSERT_NE(fonts, nullptr);
                const QFont shown = fonts->currentFont();
                // QFontInfo names the family that is actually used for drawing. For a family the
                // system lacks this differs from stored.family(), and the dialog must show the
                // real one.
                EXPECT_EQ(shown.family(), QFontInfo(stored).family());
                EXPECT_EQ(shown.bold(), styled);
                EXPECT_EQ(shown.italic(), styled);
                EXPECT_EQ(shown.underline(), styled);
                EXPECT_EQ(shown.strikeOut(), styled);
                QStringList styles;
                // The rows of all the lists are gathered together, as the style list is not told
                // apart from those of families and sizes. "Bold" among them shows that the
                // family's styles were loaded.
                for (QListView* list : fonts->findChildren<QListView*>())
                    for (int r = 0; r < list->model()->rowCount(); ++r)
                        styles << list->model()->index(r, 0).data().toString();
                EXPECT_TRUE(styles.contains(QStringLiteral("Bold")))
                    << styles.join(u',').toStdString();
                w->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            });
            const auto chosen = dialogs.ChooseFont(nullptr, {stored, Qt::black});
            ASSERT_TRUE(chosen.has_value());
            // Although the dialog showed the substitute, the stored name comes back, so confirming
            // without a change does not rewrite the font.
            EXPECT_EQ(chosen->font.family(), stored.family());
            EXPECT_EQ(chosen->font.bold(), styled);
            EXPECT_EQ(chosen->font.italic(), styled);
            EXPECT_EQ(chosen->font.underline(), styled);
            EXPECT_EQ(chosen->font.strikeOut(), styled);
        }
    }
}

// Printer setup chooses the printer, the paper and the orientation, and prints nothing; a
// cancelled one changes nothing.
TEST(QtDialogs, PrinterSetupSetsPrinterPaperAndOrientation) {
    QPrinter printer;
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    // Both runs make the same choices and differ only in how the dialog ends, so the difference in
    // the printer afterwards comes from confirming alone.
    const auto choose = [](QWidget* modal, bool confirm) {
        auto* dialog = dynamic_cast<forms::PrinterSetupDialog*>(modal);
        ASSERT_NE(dialog, nullptr) << "the setup dialog, not " << modal->metaObject()->className();
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Print Setup"));
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("Printers"));
        auto* sizes = dialog->findChild<QComboBox*>(QStringLiteral("PaperSizes"));
        ASSERT_TRUE(printers && sizes && dialog->findChild<QComboBox*>("PaperSources"));
        EXPECT_EQ(sizes->currentText(), QPageSize(QPageSize::A4).name()) << "the printer's own";
        printers->setCurrentIndex(printers->findText(QStringLiteral("Print to File (PDF)")));
        sizes->setCurrentIndex(sizes->findText(QPageSize(QPageSize::A5).name()));
        // The ampersand marks the keyboard shortcut in a button's text and is removed before
        // comparing, so the check does not depend on where it stands.
        for (QRadioButton* button : dialog->findChildren<QRadioButton*>())
            if (button->text().remove(u'&') == QStringLiteral("Landscape")) button->click();
        confirm ? dialog->accept() : dialog->reject();
    };
    forms::QtDialogs dialogs;
    // The cancelled run has to come first: `choose` expects the dialog to open with A4, which
    // holds in the second run only because the first one left the printer alone.
    WhenModalShows([&](QWidget* modal) { choose(modal, false); });
    EXPECT_FALSE(dialogs.PrinterSetup(nullptr, printer));
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);

    WhenModalShows([&](QWidget* modal) { choose(modal, true); });
    EXPECT_TRUE(dialogs.PrinterSetup(nullptr, printer));
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A5);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    // Shows that the chosen printer was applied as well as the page settings, since the PDF entry
    // switches the output format.
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
}

// Prepared answers are used up in the order they were given: message, file, printer setup. A
// question with only an OK button takes none of them, so the second message can come in between
// without disturbing the printer answer.
TEST(ScriptedDialogs, AnswersInOrderAndRecordsWhatWasAsked) {
    forms::ScriptedDialogs dialogs;
    dialogs.AnswerMessage(mrCancel);
    dialogs.AnswerOpenFile(QStringLiteral("/data/a.cds"));
    dialogs.AnswerPrinterSetup(true);
    EXPECT_EQ(
        dialogs.Message(QStringLiteral("Vymazat?"), QStringLiteral("Pozor"), Buttons::OkCancel),
        mrCancel);
    const forms::FileRequest request{
        {}, "/data", {}, "ClientDataSet|*.cds", ".CDS", forms::FileMust::ExistingFile};
    EXPECT_EQ(dialogs.OpenFileName(nullptr, request), QStringLiteral("/data/a.cds"));
    EXPECT_EQ(dialogs.Message(QStringLiteral("Hotovo"), QStringLiteral("Info")), mrOk)
        << "an OK-only box needs no prepared answer";
    QPrinter printer;
    EXPECT_TRUE(dialogs.PrinterSetup(nullptr, printer));
    // Two messages, one file dialog and one printer setup make four. Index 1 is the file dialog,
    // as questions() keeps all kinds in the order asked, while messages() gives the message boxes
    // alone.
    ASSERT_EQ(dialogs.questions().size(), 4u);
    EXPECT_EQ(dialogs.questions()[1].file, request);
    EXPECT_EQ(dialogs.messages(), (std::vector<forms::MessageRequest>{
                                      {"Vymazat?", "Pozor", Buttons::OkCancel, Icon::None},
                                      {"Hotovo", "Info", Buttons::Ok, Icon::None}}));
}

// EXPECT_NONFATAL_FAILURE wants exactly one failure containing the given text, so the comparisons
// inside the blocks must themselves hold: an unprepared question is reported and then answered as
// cancelled.
TEST(ScriptedDialogs, FailsTheTestOnQuestionsItWasNotPreparedFor) {
    EXPECT_NONFATAL_FAILURE(
        {
            forms::ScriptedDialogs dialogs;
            EXPECT_EQ(dialogs.Message("Smazat vše?", "Pozor", Buttons::OkCancel), mrCancel);
        },
        "unexpected message box \"Smazat vše?\"");
    // The font answer does not fit the save dialog and must stay in the queue after the failure.
    // ChooseFont then uses it up; left over, it would be reported as a second failure.
    EXPECT_NONFATAL_FAILURE(
        {
            forms::ScriptedDialogs dialogs;
            dialogs.AnswerFont(std::nullopt);
            EXPECT_EQ(dialogs.SaveFileName(nullptr, {}), std::nullopt);
            dialogs.ChooseFont(nullptr, {});
        },
        "the next prepared answer is for a font dialog");
    // The temporary is destroyed at the end of the statement, inside the macro, and that is when
    // the unused answer is reported.
    EXPECT_NONFATAL_FAILURE({ forms::ScriptedDialogs().AnswerMessage(mrOk); },
                            "a prepared answer for a message box was never asked for");
}

}  // namespace
