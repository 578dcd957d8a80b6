// The print commands of the main window: titles, the preview, printing and PDF from it, the
// printer setup, a stopped layout and errors.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "EditorFixture.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"
#include "report/PreviewWindow.h"

namespace {

// Triggers the main window's print commands and checks the preview, the files written and the
// record that is current afterwards. A command blocks inside trigger() while the layout and the
// preview run, so the tests act from timers that search the visible top-level windows for the one
// they want. Answers to dialogs are scripted before the step that asks for them. A report walks
// the same store the main window shows, and so it moves the current record.
template <class W>
W* VisibleTopLevel() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<W*>(widget); found && found->isVisible()) return found;
    return nullptr;
}

class PrintTest : public EditorTest {
  protected:
    // Runs `action` on the preview once `command` has shown it; the preview is closed afterwards
    // if `action` left it open. Returns whether a preview was shown.
    bool InPreview(QAction* command, const std::function<void(report::PreviewWindow&)>& action) {
        bool shown = false;
        // Polls because the preview appears only after the layout, whose length is not known in
        // advance; a single shot could fire too early.
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* preview = VisibleTopLevel<report::PreviewWindow>();
            // `shown` is set before `action` runs, so a tick during an event loop inside the
            // action cannot start it a second time.
            if (!preview || shown) return;
            shown = true;
            poll.stop();
            action(*preview);
            // trigger() returns only when the preview is closed, so one left open would hang the
            // test.
            if (preview->isVisible()) preview->accept();
        });
        poll.start();
        command->trigger();
        // False when the command ended without a preview, as after a stopped layout or an error.
        return shown;
    }

    // Numbers are padded to four digits, so 7 gives "Klíč 0007" and sorting as text keeps the
    // order of the numbers.
    void AddKeys(int count) {
        for (int i = 0; i < count; ++i)
            AddRecord(QStringLiteral("Klíč %1").arg(i, 4, 10, QChar(u'0')), false,
                      "{\\rtf1\\ansi popis}");
    }
};

TEST_F(PrintTest, KeysReportIsTitledAfterTheCurrentFileOnEveryCommand) {
    Start();
    AddKeys(3);
    const size_t asked = dialogs.questions().size();
    // Only the name is changed and no file is opened: the report takes its title from DataFile
    // when the command runs.
    form().DataFile = QStringLiteral("prvni.cds");
    QString title;
    ASSERT_TRUE(InPreview(form().ui.T1, [&](report::PreviewWindow& preview) {
        title = preview.windowTitle();
        EXPECT_EQ(preview.PageCount(), 1);
    }));
    EXPECT_EQ(title, QStringLiteral("Seznam klíčů databáze prvni.cds"));

    form().DataFile = QStringLiteral("druhy.cds");
    InPreview(form().ui.T1, [&](report::PreviewWindow& preview) { title = preview.windowTitle(); });
    EXPECT_EQ(title, QStringLiteral("Seznam klíčů databáze druhy.cds"));

    InPreview(form().ui.Tiskdatabzebezobrzk1,
              [&](report::PreviewWindow& preview) { title = preview.windowTitle(); });
    EXPECT_EQ(title, QStringLiteral("Databáze druhy.cds"));
    // The pictures report gets no title.
    InPreview(form().ui.Tisksobrzky1,
              [&](report::PreviewWindow& preview) { title = preview.windowTitle(); });
    // `title` held the previous report's name until now, so an empty value shows that this preview
    // did open and has no title.
    EXPECT_EQ(title, QString());
    // Opening the previews asked the user nothing.
    EXPECT_EQ(dialogs.questions().size(), asked);
}

TEST_F(PrintTest, AfterAReportTheLastRecordIsCurrentAndTheWindowFollowed) {
    Start();
    AddRecord(QStringLiteral("Alfa"), true);
    AddRecord(QStringLiteral("Beta"), false, "{\\rtf1\\ansi posledn\\'ed}");
    cds().First();
    ASSERT_TRUE(form().ui.DBImage1->isVisibleTo(&form()));
    for (QAction* command :
         {form().ui.T1, form().ui.Tiskdatabzebezobrzk1, form().ui.Tisksobrzky1}) {
        // Back to the first record before each command, so that ending on Beta can only come from
        // the report's walk.
        cds().First();
        EXPECT_TRUE(InPreview(command, [](report::PreviewWindow&) {}));
        EXPECT_EQ(CurrentKey(), QStringLiteral("Beta")) << command->text().toStdString();
        EXPECT_TRUE(cds().Eof());
        // The layout rule ran for the last record, which has no picture, and the controls that
        // followed the walk only now and then show it too.
        EXPECT_FALSE(form().ui.DBImage1->isVisibleTo(&form()));
        EXPECT_EQ(form().ui.DBRichEdit1->toPlainText(), QStringLiteral("poslední"));
        // Controls left disabled would stop following the store after the report.
        EXPECT_FALSE(cds().ControlsDisabled());
    }
}

TEST_F(PrintTest, ThePreviewPaintsOnlyThePagesShown) {
    Start();
    AddKeys(400);  // eight pages of keys
    InPreview(form().ui.T1, [](report::PreviewWindow& preview) {
        ASSERT_EQ(preview.PageCount(), 8);
        // Lets the first painting finish, so that the count taken next is a steady base for the
        // comparison.
        QApplication::processEvents();
        preview.repaint();
        const int first = preview.PaintedPages();
        EXPECT_GE(first, 1);
        preview.ShowPage(7);
        preview.repaint();
        EXPECT_EQ(preview.CurrentPage(), 7);
        // Pages count from 0, so this is a jump from the first page to the last of eight. Painting
        // the six between them would exceed the limit of two.
        EXPECT_LE(preview.PaintedPages() - first, 2);
        preview.SetZoom(2.0);
        EXPECT_EQ(preview.CurrentPage(), 7);
        // The paging keys, with the focus on the page's scroll area.
        QWidget* focus = preview.findChild<QScrollArea*>();
        // A scroll area uses the page keys for its own scrolling, so the focus is put there to
        // check that they turn whole pages instead.
        focus->setFocus();
        // From page 7, Page Up gives 6, Ctrl+Home 0, Page Down 1 and Ctrl+End 7 again.
        QTest::keyClick(focus, Qt::Key_PageUp);
        EXPECT_EQ(preview.CurrentPage(), 6);
        QTest::keyClick(focus, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(preview.CurrentPage(), 0);
        QTest::keyClick(focus, Qt::Key_PageDown);
        EXPECT_EQ(preview.CurrentPage(), 1);
        QTest::keyClick(focus, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(preview.CurrentPage(), 7);
    });
}

TEST_F(PrintTest, PrintingWalksTheStoreAgainOnThePrinterChosenInPrinterSetup) {
    Start();
    AddKeys(3);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("printed.pdf"));
    // The printer setup's choice: here a PDF printer standing in for a real one.
    dialogs.AnswerPrinterSetup(true);
    form().ui.Nastavenietlaiarne1->trigger();
    EXPECT_EQ(dialogs.questions().back().kind, forms::ScriptedDialogs::Kind::PrinterSetup);
    // Set on the form's own printer, so the file appears only if the print run uses that same
    // object.
    form().Printer().setOutputFormat(QPrinter::PdfFormat);
    form().Printer().setOutputFileName(pdf);

    dialogs.AnswerPrint(true);
    InPreview(form().ui.T1, [&](report::PreviewWindow& preview) {
        // Moves away from the last record, where the layout left the store. Printing must walk the
        // three records again to end on "Klíč 0002".
        cds().First();
        preview.findChild<QToolButton*>(QStringLiteral("PrintButton"))->click();
        EXPECT_EQ(CurrentKey(), QStringLiteral("Klíč 0002"));
    });
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_GT(QFile(pdf).size(), 0);
    EXPECT_EQ(form().Printer().pageLayout().pageSize().id(), QPageSize::A4);
}

TEST_F(PrintTest, SaveAsPdfWritesTheChosenFile) {
    Start();
    AddKeys(2);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("sestava.pdf"));
    // The path the scripted save dialog returns when the PDF button asks for a file name.
    dialogs.AnswerSaveFile(pdf);
    InPreview(form().ui.Tiskdatabzebezobrzk1, [&](report::PreviewWindow& preview) {
        preview.findChild<QToolButton*>(QStringLiteral("PdfButton"))->click();
    });
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A PDF file starts with this signature, so the check tells real output from an empty or
    // foreign file.
    EXPECT_TRUE(file.read(5) == "%PDF-");
    // The name proposed is the title's with ".pdf" for the collection's extension, and an existing
    // file is replaced only when the user confirms it.
    const auto& asked = dialogs.questions().back();
    ASSERT_EQ(asked.kind, forms::ScriptedDialogs::Kind::SaveFile);
    // With Zemboria.cds open the proposal is "Databáze Zemboria.pdf".
    EXPECT_EQ(asked.file.fileName,
              QStringLiteral("Databáze %1.pdf").arg(QFileInfo(form().DataFile).completeBaseName()));
    EXPECT_TRUE(asked.file.confirmOverwrite);
}

// The pictures report of an empty collection has no page: the preview says so and offers no
// printing or saving, which would end without a word.
TEST_F(PrintTest, AReportWithoutPagesCannotBePrintedOrSaved) {
    Start();
    ASSERT_TRUE(InPreview(form().ui.Tisksobrzky1, [&](report::PreviewWindow& preview) {
        EXPECT_EQ(preview.PageCount(), 0);
        EXPECT_FALSE(preview.findChild<QToolButton*>(QStringLiteral("PrintButton"))->isEnabled());
        EXPECT_FALSE(preview.findChild<QToolButton*>(QStringLiteral("PdfButton"))->isEnabled());
    }));
    // One record is enough for a page even without a picture, and both buttons become available.
    AddKeys(1);
    ASSERT_TRUE(InPreview(form().ui.Tisksobrzky1, [&](report::PreviewWindow& preview) {
        EXPECT_EQ(preview.PageCount(), 1);
        EXPECT_TRUE(preview.findChild<QToolButton*>(QStringLiteral("PrintButton"))->isEnabled());
        EXPECT_TRUE(preview.findChild<QToolButton*>(QStringLiteral("PdfButton"))->isEnabled());
    }));
}

TEST_F(PrintTest, PrinterSetupCancelledChangesNothing) {
    Start();
    const QString before = form().Printer().printerName();
    const size_t asked = dialogs.questions().size();
    dialogs.AnswerPrinterSetup(false);
    form().ui.Nastavenietlaiarne1->trigger();
    // The count proves that the setup dialog was really shown; an unchanged printer name alone
    // would also fit a command that did nothing.
    ASSERT_EQ(dialogs.questions().size(), asked + 1);
    EXPECT_EQ(dialogs.questions().back().kind, forms::ScriptedDialogs::Kind::PrinterSetup);
    EXPECT_EQ(form().Printer().printerName(), before);
}

TEST_F(PrintTest, AStoppedLayoutShowsNothing) {
    struct Way {
        const char* name;
        std::function<void(QProgressDialog&)> stop;
    };
    const Way ways[] = {
        {"Cancel button",
         [](QProgressDialog& progress) {
             // Relies on Cancel being the only push button in the progress dialog.
             QTest::mouseClick(progress.findChild<QPushButton*>(), Qt::LeftButton);
         }},
        {"Esc", [](QProgressDialog& progress) { QTest::keyClick(&progress, Qt::Key_Escape); }},
    };
    Start();
    // Enough records for the walk to be still going when the progress dialog is found and stopped.
    AddKeys(300);
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        cds().First();
        const size_t asked = dialogs.messages().size();
        QTimer stop;
        // Interval 0 fires whenever the event loop has nothing else to do, so the stop is sent
        // soon after the progress dialog becomes visible. Ticks before that find no dialog and do
        // nothing.
        stop.setInterval(0);
        QObject::connect(&stop, &QTimer::timeout, [&] {
            if (auto* progress = VisibleTopLevel<QProgressDialog>()) way.stop(*progress);
        });
        stop.start();
        const bool shown = InPreview(form().ui.T1, [](report::PreviewWindow&) {});
        stop.stop();
        EXPECT_FALSE(shown);
        // Stopping is the user's choice and not an error, so no message may follow.
        EXPECT_EQ(dialogs.messages().size(), asked);
        // The walk stopped part way.
        EXPECT_NE(CurrentKey(), QStringLiteral("Klíč 0299"));
    }
}

TEST_F(PrintTest, AnErrorReachesTheErrorBox) {
    Start();
    // With the store closed the report cannot walk it, which gives an error without any special
    // set-up.
    cds().Close();
    const size_t asked = dialogs.messages().size();
    const bool shown = InPreview(form().ui.T1, [](report::PreviewWindow&) {});
    EXPECT_FALSE(shown);
    ASSERT_EQ(dialogs.messages().size(), asked + 1);
    EXPECT_EQ(dialogs.messages().back().icon, forms::Icon::Stop);
    // Only the start of the text is compared: it names the store, and the wording after it is left
    // open.
    EXPECT_TRUE(dialogs.messages().back().text.startsWith(QStringLiteral("cdsZB: ")))
        << dialogs.messages().back().text.toStdString();
}

}  // namespace
