// The print commands of the main window: titles, the preview, printing and PDF from it, the
// printer setup, a stopped layout and errors.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QXmlStreamReader>

#include "EditorFixture.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"
#include "report/PreviewWindow.h"

namespace {

// Drives the print commands of the main window from the menu action to the preview, the printer
// and the PDF file. A command does not return while its preview is open, so timers started
// beforehand find the preview or the progress dialog and act on it from inside the running
// command. Answers for the file, print and printer setup dialogs are likewise given before the
// command that asks for them. The results are then read from the scripted dialogs' records, from
// the current record and from the written files, partly with the poppler command line tools.
template <class W>
W* VisibleTopLevel() {
    // Gives the first match, or null while there is none, which the polling timers take as "not
    // yet".
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<W*>(widget); found && found->isVisible()) return found;
    return nullptr;
}

// The words of page 1 of a PDF with their boxes, from pdftotext (poppler-utils).
struct Word {
    QString text;
    // In PDF points, 72 to the inch, as pdftotext reports them.
    double left, width, height;
};
std::vector<Word> PdfWords(const QString& file) {
    QProcess process;
    // The final "-" sends the result to standard output, so no second file has to be cleaned up.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-l"),
                                                QStringLiteral("1"), file, QStringLiteral("-")});
    // A program that is not installed also ends here, since waitForFinished() returns false when
    // the process never started. The failure is recorded and the empty result lets the caller's
    // own check stop the test.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed (poppler-utils installed?)";
        return {};
    }
    std::vector<Word> words;
    QXmlStreamReader xml(process.readAllStandardOutput());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"word") continue;
        // Copied before readElementText() below moves the reader on to the end of the element,
        // where these attributes are gone.
        const QXmlStreamAttributes at = xml.attributes();
        const auto value = [&](const char* name) {
            return at.value(QLatin1StringView(name)).toDouble();
        };
        const double left = value("xMin"), right = value("xMax");
        const double height = value("yMax") - value("yMin");
        words.push_back({xml.readElementText(), left, right - left, height});
    }
    return words;
}

// Returns the "Page size:" line of pdfinfo with its runs of spaces reduced to one, such as "Page
// size: 595 x 842 pts (A4)". If pdfinfo fails or prints no such line the result is empty, so a
// search for "(A4)" in it fails.
QString PdfPageSize(const QString& file) {
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {file});
    process.waitForFinished(30000);
    const QString info = QString::fromUtf8(process.readAllStandardOutput());
    const qsizetype at = info.indexOf(QStringLiteral("Page size:"));
    return at < 0 ? QString() : info.mid(at).section(u'\n', 0, 0).simplified();
}

// Adds to the editor fixture the means to act on a preview while the command that opened it is
// still running.
class PrintTest : public EditorTest {
  protected:
    // Runs `action` on the preview once `command` has shown it; the preview is closed afterwards
    // if `action` left it open. Returns whether a preview was shown.
    bool InPreview(QAction* command, const std::function<void(report::PreviewWindow&)>& action) {
        bool shown = false;
        QTimer poll;
        poll.setInterval(5);
        // Runs inside the event loop of the open preview, while trigger() below is still waiting.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* preview = VisibleTopLevel<report::PreviewWindow>();
            if (!preview || shown) return;
            // Set, and the timer stopped, before `action` runs: an action such as printing handles
            // events itself, and a further tick would otherwise start it a second time.
            shown = true;
            poll.stop();
            action(*preview);
            // Closing the preview is what lets trigger() return.
            if (preview->isVisible()) preview->accept();
        });
        // Must come before trigger(), which returns only when the preview is closed. When no
        // preview appears, because the layout was stopped or failed, trigger() returns by itself
        // and `shown` stays false.
        poll.start();
        command->trigger();
        return shown;
    }

    TQRFrm1& qrFrm1() { return *program_->QRFrm1; }

    // Clicks the preview's button `name` once `command` has shown the preview.
    void ClickInPreview(QAction* command, const char* name) {
        // The assertion leaves only this helper, not the test that called it. The name must be the
        // object name of an existing button, because the result of findChild() is used unchecked.
        ASSERT_TRUE(InPreview(command, [&](report::PreviewWindow& preview) {
            preview.findChild<QToolButton*>(QString::fromLatin1(name))->click();
        }));
    }

    void AddKeys(int count) {
        // Numbers start at 0 and are padded to four digits, so AddKeys(3) ends with "Klíč 0002"
        // and AddKeys(300) with "Klíč 0299". Tests that look for the last record rely on this.
        for (int i = 0; i < count; ++i)
            AddRecord(QStringLiteral("Klíč %1").arg(i, 4, 10, QChar(u'0')), false,
                      "{\\rtf1\\ansi popis}");
    }
};

TEST_F(PrintTest, KeysReportIsTitledAfterTheCurrentFileOnEveryCommand) {
    Start();
    AddKeys(3);
    const size_t asked = dialogs.questions().size();
    // Only the name is changed, no file is loaded: the title is taken from DataFile when the
    // command runs.
    form().DataFile = QStringLiteral("prvni.cds");
    QString title;
    ASSERT_TRUE(InPreview(form().ui.T1, [&](report::PreviewWindow& preview) {
        title = preview.windowTitle();
        EXPECT_EQ(preview.PageCount(), 1);
    }));
    EXPECT_EQ(title, QStringLiteral("Seznam klíčů databáze prvni.cds"));

    // A second name shows that the title is made anew for each command and not kept from the first
    // one.
    form().DataFile = QStringLiteral("druhy.cds");
    InPreview(form().ui.T1, [&](report::PreviewWindow& preview) { title = preview.windowTitle(); });
    EXPECT_EQ(title, QStringLiteral("Seznam klíčů databáze druhy.cds"));

    InPreview(form().ui.Tiskdatabzebezobrzk1,
              [&](report::PreviewWindow& preview) { title = preview.windowTitle(); });
    EXPECT_EQ(title, QStringLiteral("Databáze druhy.cds"));
    // The pictures report gets no title; its preview is named as the others are.
    InPreview(form().ui.Tisksobrzky1,
              [&](report::PreviewWindow& preview) { title = preview.windowTitle(); });
    EXPECT_EQ(title, QStringLiteral("Databáze s obrázky druhy.cds"));
    EXPECT_EQ(qrFrm1().QuickRep1.title, QString());
    // No command asked anything on its way to the preview.
    EXPECT_EQ(dialogs.questions().size(), asked);
}

TEST_F(PrintTest, AfterAReportTheLastRecordIsCurrentAndTheWindowFollowed) {
    Start();
    AddRecord(QStringLiteral("Alfa"), true);
    // The text of the last record differs from the first one's, so the description shows below
    // which record the window follows. The escape \'ed is the letter í.
    AddRecord(QStringLiteral("Beta"), false, "{\\rtf1\\ansi posledn\\'ed}");
    cds().First();
    ASSERT_TRUE(form().ui.DBImage1->isVisibleTo(&form()));
    for (QAction* command :
         {form().ui.T1, form().ui.Tiskdatabzebezobrzk1, form().ui.Tisksobrzky1}) {
        // Back to the first record each time, so that the end position below is the work of this
        // command and not of the one before.
        cds().First();
        EXPECT_TRUE(InPreview(command, [](report::PreviewWindow&) {}));
        EXPECT_EQ(CurrentKey(), QStringLiteral("Beta")) << command->text().toStdString();
        EXPECT_TRUE(cds().Eof());
        // The layout rule ran for the last record, which has no picture, and the controls that
        // followed the walk only now and then show it too.
        EXPECT_FALSE(form().ui.DBImage1->isVisibleTo(&form()));
        EXPECT_EQ(form().ui.DBRichEdit1->toPlainText(), QStringLiteral("poslední"));
        // Data controls left disabled after the walk would stop following the current record.
        EXPECT_FALSE(cds().ControlsDisabled());
    }
}

TEST_F(PrintTest, ThePreviewPaintsOnlyThePagesShown) {
    Start();
    AddKeys(400);  // eight pages of keys
    InPreview(form().ui.T1, [](report::PreviewWindow& preview) {
        ASSERT_EQ(preview.PageCount(), 8);
        QApplication::processEvents();
        // Paints at once instead of waiting for the event loop, so the count read next includes
        // this page.
        preview.repaint();
        const int first = preview.PaintedPages();
        EXPECT_GE(first, 1);
        // Pages count from 0, so 7 is the last of the eight.
        preview.ShowPage(7);
        preview.repaint();
        EXPECT_EQ(preview.CurrentPage(), 7);
        // The counter runs on, so only its growth matters. Going from page 0 to page 7 may paint
        // two pages at most; painting the six in between as well would exceed that.
        EXPECT_LE(preview.PaintedPages() - first, 2);
        preview.SetZoom(2.0);
        EXPECT_EQ(preview.CurrentPage(), 7);
        // The paging keys, with the focus on the page's scroll area.
        QWidget* focus = preview.findChild<QScrollArea*>();
        focus->setFocus();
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

// Printing goes to the printer chosen in the printer setup, with the report's own paper on a copy
// of it: the setup keeps what the user chose there.
TEST_F(PrintTest, PrintingWalksTheStoreAgainOnThePrinterChosenInPrinterSetup) {
    Start();
    AddKeys(3);
    // The folder and the files in it are removed when the test ends.
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("printed.pdf"));
    // The printer setup's choice: here a PDF printer standing in for a real one.
    dialogs.AnswerPrinterSetup(true);
    form().ui.Nastavenietlaiarne1->trigger();
    EXPECT_EQ(dialogs.questions().back().kind, forms::ScriptedDialogs::Kind::PrinterSetup);
    QPrinter& chosen = form().Printer();
    chosen.setOutputFormat(QPrinter::PdfFormat);
    chosen.setOutputFileName(pdf);
    // Letter differs from the report's A4, so paper settings written to this printer instead of to
    // a copy show up in the checks after printing.
    chosen.setPageSize(QPageSize(QPageSize::Letter));
    chosen.setPageOrientation(QPageLayout::Landscape);
    chosen.setPaperSource(QPrinter::Lower);
    chosen.setCopyCount(2);

    for (QAction* command : {form().ui.T1, form().ui.Tisksobrzky1}) {
        SCOPED_TRACE(command->text().toStdString());
        // Without this the file of the first command would satisfy the check for the second.
        QFile::remove(pdf);
        dialogs.AnswerPrint(true);
        InPreview(command, [&](report::PreviewWindow& preview) {
            // The layout has left the last record current. Moving to the first makes the check
            // after the click meaningful: "Klíč 0002" is current again only if printing walked the
            // records once more.
            cds().First();
            preview.findChild<QToolButton*>(QStringLiteral("PrintButton"))->click();
            EXPECT_EQ(CurrentKey(), QStringLiteral("Klíč 0002"));
        });
        EXPECT_TRUE(QFile::exists(pdf));
        // The printed page has the report's paper although the chosen printer is set to Letter.
        EXPECT_TRUE(PdfPageSize(pdf).contains(QStringLiteral("(A4)")))
            << PdfPageSize(pdf).toStdString();
        EXPECT_EQ(chosen.pageLayout().pageSize().id(), QPageSize::Letter);
        EXPECT_EQ(chosen.pageLayout().orientation(), QPageLayout::Landscape);
        EXPECT_EQ(chosen.paperSource(), QPrinter::Lower);
        EXPECT_EQ(chosen.copyCount(), 2);
        EXPECT_EQ(chosen.outputFileName(), pdf);
    }
}

// The printer draws at its own resolution: its text has the size of the PDF's and the preview's,
// not one rounded to the pixels of a screen.
TEST_F(PrintTest, PrintedTextHasTheSizeOfThePdfs) {
    Start();
    // \fs20 is 20 half-points, so 10 points. The escape \'ec has to be read as ě, its value in
    // code page 1250, for the word "podrobně" to be found below.
    AddRecord(QStringLiteral("Alfa"), false,
              "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Popisuje "
              "prvn\\'ed polo\\'9eku podrobn\\'ec a\\'9e do konce}");
    QTemporaryDir out;
    const QString printed = out.filePath(QStringLiteral("printed.pdf"));
    const QString saved = out.filePath(QStringLiteral("saved.pdf"));
    form().Printer().setOutputFormat(QPrinter::PdfFormat);
    form().Printer().setOutputFileName(printed);
    dialogs.AnswerPrint(true);
    // The report is laid out twice, in one preview for the printer and in another for the PDF, so
    // each file comes from its own complete run.
    ClickInPreview(form().ui.Tiskdatabzebezobrzk1, "PrintButton");
    dialogs.AnswerSaveFile(saved);
    ClickInPreview(form().ui.Tiskdatabzebezobrzk1, "PdfButton");
    const auto printedWords = PdfWords(printed), savedWords = PdfWords(saved);
    for (const QString& text :
         {QStringLiteral("Alfa"), QStringLiteral("podrobně"), QStringLiteral("konce")}) {
        SCOPED_TRACE(text.toStdString());
        const auto find = [&](const std::vector<Word>& words) {
            return std::find_if(words.begin(), words.end(),
                                [&](const Word& w) { return w.text == text; });
        };
        const auto a = find(printedWords), b = find(savedWords);
        // Stops before the iterators are used. A failed pdftotext gives an empty list and ends
        // here too.
        ASSERT_TRUE(a != printedWords.end() && b != savedWords.end());
        // Half a percent. A pixel at 96 dpi is 0.75 points, which is 2.5 percent of a word 30
        // points wide, so widths rounded to screen pixels would not pass.
        EXPECT_NEAR(a->width / b->width, 1.0, 0.005);
        EXPECT_NEAR(a->left, b->left, 0.3);
    }
}

TEST_F(PrintTest, SaveAsPdfWritesTheChosenFile) {
    Start();
    AddKeys(2);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("sestava.pdf"));
    dialogs.AnswerSaveFile(pdf);
    InPreview(form().ui.Tiskdatabzebezobrzk1, [&](report::PreviewWindow& preview) {
        preview.findChild<QToolButton*>(QStringLiteral("PdfButton"))->click();
    });
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Every PDF file begins with these five bytes.
    EXPECT_TRUE(file.read(5) == "%PDF-");
    // The name proposed is the title's with ".pdf" for the collection's extension, and an existing
    // file is replaced only when the user confirms it.
    const auto& asked = dialogs.questions().back();
    ASSERT_EQ(asked.kind, forms::ScriptedDialogs::Kind::SaveFile);
    // completeBaseName() drops only the last extension: "druhy.cds" gives "Databáze druhy.pdf".
    EXPECT_EQ(asked.file.fileName,
              QStringLiteral("Databáze %1.pdf").arg(QFileInfo(form().DataFile).completeBaseName()));
    EXPECT_TRUE(asked.file.confirmOverwrite);
}

// A PDF never replaces a collection: neither the current database file (saved or not yet) nor any
// file whose content is one, whatever its name. Other files are replaced once confirmed.
TEST_F(PrintTest, SaveAsPdfRefusesCollectionsAndTheCurrentFile) {
    Start();
    AddKeys(2);
    QTemporaryDir out;
    const QString binary = out.filePath(QStringLiteral("jina.cds"));
    const QString binaryAsPdf = out.filePath(QStringLiteral("sestava.pdf"));
    const QString xml = out.filePath(QStringLiteral("data.pdf"));
    cds().SaveToFile(binary.toStdString());
    // The same bytes under a PDF name: the refusal has to come from the content, not from the
    // extension.
    QFile::copy(binary, binaryAsPdf);
    // Saved as .xml and renamed afterwards, so that the file holds an XML collection under a PDF
    // name.
    cds().SaveToFile(out.filePath(QStringLiteral("data.xml")).toStdString());
    QFile::rename(out.filePath(QStringLiteral("data.xml")), xml);
    const QString current = form().DataPath + form().DataFile;
    // The first case needs the current file to be absent. DataPath is joined to the name directly,
    // so it has to end with a separator.
    ASSERT_FALSE(QFile::exists(current));
    struct Case {
        const char* name;
        QString target;
        bool saveCurrentFirst;
    };
    // The order matters: the second case writes the current file, which has to be missing in the
    // first.
    const Case cases[] = {
        {"the current file, not yet saved", current, false},
        {"the current file", current, true},
        {"another collection", binary, false},
        {"a collection named .pdf", binaryAsPdf, false},
        {"an XML collection named .pdf", xml, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.saveCurrentFirst) cds().SaveToFile(current.toStdString());
        // Taken after the optional save, so that the comparison is with the state just before the
        // PDF is tried.
        const bool existed = QFile::exists(c.target);
        const QByteArray before = existed ? ReadFile(c.target) : QByteArray();
        const size_t messages = dialogs.messages().size();
        dialogs.AnswerSaveFile(c.target);
        ClickInPreview(form().ui.Tiskdatabzebezobrzk1, "PdfButton");
        ASSERT_EQ(dialogs.messages().size(), messages + 1);
        EXPECT_EQ(dialogs.messages().back().text,
                  QStringLiteral("Soubor %1 je databáze. Sestava do něj nebyla uložena, zvolte "
                                 "jiný název.")
                      .arg(c.target));
        EXPECT_EQ(dialogs.messages().back().caption, QStringLiteral("Uložit jako PDF"));
        // For the file not yet saved this means that the refusal did not create it either.
        EXPECT_EQ(QFile::exists(c.target), existed);
        if (existed) {
            EXPECT_EQ(ReadFile(c.target), before);
        }
    }
    // Not a collection: replaced.
    const QString other = out.filePath(QStringLiteral("stara.pdf"));
    // Text with XML tags is not yet a collection, so this file is replaced and no message appears.
    WriteFile(other, "<packets>jen text</packets>");
    const size_t messages = dialogs.messages().size();
    dialogs.AnswerSaveFile(other);
    ClickInPreview(form().ui.Tiskdatabzebezobrzk1, "PdfButton");
    EXPECT_EQ(dialogs.messages().size(), messages);
    EXPECT_TRUE(ReadFile(other).startsWith("%PDF-"));
}

// The PDF dialog opens in the collection's folder, or in the home folder where that cannot be
// written, never in whatever folder a file dialog showed last.
TEST_F(PrintTest, ThePdfDialogOpensInTheCollectionsFolderElseHome) {
    Start();
    AddKeys(1);
    // The second folder is not created here, so the dialog has to fall back to the home folder.
    const QString folders[] = {folder(), folder() + QStringLiteral("smazana/")};
    // absolutePath() has no trailing separator, the form in which the dialog's folder is compared.
    const QString expected[] = {QDir(folder()).absolutePath(), QDir::homePath()};
    for (int i = 0; i < 2; ++i) {
        form().DataPath = folders[i];
        for (QAction* command :
             {form().ui.T1, form().ui.Tiskdatabzebezobrzk1, form().ui.Tisksobrzky1}) {
            // No value stands for a cancelled dialog: nothing is written, only the proposed folder
            // and name are looked at.
            dialogs.AnswerSaveFile(std::nullopt);
            ClickInPreview(command, "PdfButton");
            EXPECT_EQ(dialogs.questions().back().file.folder, expected[i])
                << command->text().toStdString();
        }
    }
    // The last question comes from the last command of the list, the pictures report, hence its
    // title.
    EXPECT_EQ(dialogs.questions().back().file.fileName,
              QStringLiteral("Databáze s obrázky %1.pdf")
                  .arg(QFileInfo(form().DataFile).completeBaseName()));
}

// Writing the pages shows its own progress, page by page, with the windows serviced meanwhile;
// "Zrušit" or Esc stops it, and a stopped PDF leaves no file: a file it was to replace stays.
TEST_F(PrintTest, WritingPagesShowsProgressAndAStoppedPdfLeavesNoFile) {
    struct Way {
        const char* name;
        std::function<void(QProgressDialog&)> stop;
    };
    const Way ways[] = {
        {"Zrušit",
         [](QProgressDialog& progress) {
             QTest::mouseClick(progress.findChild<QPushButton*>(), Qt::LeftButton);
         }},
        {"Esc", [](QProgressDialog& progress) { QTest::keyClick(&progress, Qt::Key_Escape); }},
    };
    Start();
    AddKeys(300);  // six pages
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("sestava.pdf"));
    // The target exists beforehand, so the test sees whether a stopped run touches the old
    // content.
    WriteFile(pdf, "stary obsah");
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        QString label, caption;
        int width = 0, titleWidth = 0;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* progress = VisibleTopLevel<QProgressDialog>();
            // Laying out the report shows a progress dialog as well. Stopping that one would mean
            // no preview and no PDF, so the timer waits for the label that counts pages.
            if (!progress || !progress->labelText().startsWith(QStringLiteral("Stránka"))) return;
            // Read before the stop, after which the dialog may be gone.
            label = progress->labelText();
            caption = progress->windowTitle();
            width = progress->width();
            titleWidth = progress->fontMetrics().horizontalAdvance(caption);
            // Stopped first, since the click or key below may handle events and bring this
            // function in again.
            watch.stop();
            way.stop(*progress);
        });
        dialogs.AnswerSaveFile(pdf);
        // Started before the command, because the writing runs inside ClickInPreview().
        watch.start();
        ClickInPreview(form().ui.T1, "PdfButton");
        EXPECT_EQ(caption, QStringLiteral("Uložení sestavy do PDF"));
        // The timer got its turn as early as the first page, so events are handled between pages
        // and not only at the end.
        EXPECT_EQ(label, QStringLiteral("Stránka 1 z 6"));
        // Leaves room beside the caption for the frame's buttons, so the title is not cut off.
        EXPECT_GT(width, titleWidth + 100);
        EXPECT_EQ(ReadFile(pdf), QByteArray("stary obsah"));
        // Hidden files are listed too, so a temporary file left beside the target would be found.
        EXPECT_EQ(
            QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{QStringLiteral("sestava.pdf")});
    }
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
    // The counterpart: one record, even without a picture, gives a page and enables both buttons.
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
    // The dialog was really shown, so the unchanged printer is due to the cancelled answer.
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
             QTest::mouseClick(progress.findChild<QPushButton*>(), Qt::LeftButton);
         }},
        {"Esc", [](QProgressDialog& progress) { QTest::keyClick(&progress, Qt::Key_Escape); }},
    };
    Start();
    AddKeys(300);
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Starts each round away from the last record, which the check at the end depends on.
        cds().First();
        const size_t asked = dialogs.messages().size();
        QTimer stop;
        stop.setInterval(0);
        QObject::connect(&stop, &QTimer::timeout, [&] {
            // Takes whichever progress dialog is visible, as no pages are written here. The timer
            // goes on running and repeats the stop for as long as the dialog stays open.
            if (auto* progress = VisibleTopLevel<QProgressDialog>()) way.stop(*progress);
        });
        stop.start();
        const bool shown = InPreview(form().ui.T1, [](report::PreviewWindow&) {});
        stop.stop();
        EXPECT_FALSE(shown);
        // Stopping is the user's wish and not an error, so no message appears.
        EXPECT_EQ(dialogs.messages().size(), asked);
        // The walk stopped part way.
        EXPECT_NE(CurrentKey(), QStringLiteral("Klíč 0299"));
    }
}

TEST_F(PrintTest, AnErrorReachesTheErrorBox) {
    Start();
    // A report cannot walk a closed dataset, which gives an error without any damaged data.
    cds().Close();
    const size_t asked = dialogs.messages().size();
    const bool shown = InPreview(form().ui.T1, [](report::PreviewWindow&) {});
    EXPECT_FALSE(shown);
    // Checked first because back() on an empty list is undefined. The count also shows that the
    // error was reported once.
    ASSERT_EQ(dialogs.messages().size(), asked + 1);
    EXPECT_EQ(dialogs.messages().back().icon, forms::Icon::Stop);
    // The message begins with the name of the dataset that raised the error.
    EXPECT_TRUE(dialogs.messages().back().text.startsWith(QStringLiteral("cdsZB: ")))
        << dialogs.messages().back().text.toStdString();
}

}  // namespace
