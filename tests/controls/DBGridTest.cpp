/*
 * Drives the key list against a store and checks both directions: changes in the store show up in
 * the rows and the current row, and clicks and keys in the list move the store. The store decides:
 * when it refuses a move, the list returns to the store's record. Much of the rest concerns
 * scrolling and cost, namely where a found or moved-to row lands, what is repainted and how many
 * rows are read. Tests that only look at the model leave the list hidden, while those that need
 * geometry or input call show() first.
 */
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "StoreFixture.h"
#include "controls/DBGrid.h"
#include "controls/KeyListModel.h"
#include "db/BuiltInSchema.h"
#include "forms/ModalResult.h"

namespace {

class GridTest : public StoreTest {
  protected:
    void SetUp() override {
        grid.setDialogs(&dialogs);
        grid.setDataSource(&source);
        grid.setDataField(db::kKeyField);
        grid.setColumnTitle(QStringLiteral("Klíče"));
        // The column is wider than the list's 249 pixels, which gives the list a sideways range to
        // scroll; the sideways test depends on it.
        grid.setColumnWidth(317);
        grid.resize(249, 494);
    }

    void show() {
        grid.show();
        grid.activateWindow();
        grid.setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    // Reads every row through the model, whether it is scrolled into view or not.
    QStringList rows() const {
        QStringList out;
        const auto& model = grid.keyModel();
        for (int r = 0; r < model.rowCount(); ++r)
            out << model.data(model.index(r, 0), Qt::DisplayRole).toString();
        return out;
    }
    int currentRow() const { return grid.currentIndex().row(); }
    int rowAtMiddle() const { return grid.rowAt(grid.viewport()->height() / 2); }

    controls::DBGrid grid;
};

TEST_F(GridTest, ShowsKeysInKeyOrderWithItsTitleAndFollowsEveryChange) {
    for (const char* key : {"delta", "alfa", "echo"}) add(key);
    EXPECT_EQ(rows(), QStringList({"alfa", "delta", "echo"}));
    EXPECT_EQ(grid.keyModel().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Klíče");
    EXPECT_EQ(grid.columnWidth(), 317);
    EXPECT_EQ(currentRow(), 2);  // the last posted record

    store->Append();  // the blank record shows after the last row
    EXPECT_EQ(rows(), QStringList({"alfa", "delta", "echo", ""}));
    // The new record stays last while it is being filled in, even once its key is bravo. Only the
    // post sorts it, and the current row follows it to row 1.
    EXPECT_EQ(currentRow(), 3);
    field(db::kKeyField).SetAsString("bravo");
    EXPECT_EQ(rows().last(), "bravo");
    store->Post();  // moves to its place in key order
    EXPECT_EQ(rows(), QStringList({"alfa", "bravo", "delta", "echo"}));
    EXPECT_EQ(currentRow(), 1);

    store->Append();
    store->Cancel();  // the blank row goes, the last record becomes current
    EXPECT_EQ(rows().size(), 4);
    EXPECT_EQ(currentRow(), 3);

    store->Edit();
    // An unposted key already shows in its row, and the cancel brings back the stored one.
    field(db::kKeyField).SetAsString("foxtrot");
    EXPECT_EQ(rows()[3], "foxtrot");
    store->Cancel();
    EXPECT_EQ(rows()[3], "echo");

    store->MoveTo(0);
    // With alfa gone the next record, bravo, takes over its row and becomes current.
    store->Delete();
    EXPECT_EQ(rows(), QStringList({"bravo", "delta", "echo"}));
    EXPECT_EQ(currentRow(), 0);

    // The search ignores case and accepts the beginning of a key, so DEL finds delta.
    ASSERT_TRUE(store->Locate(db::kKeyField, "DEL", {true, true}));
    EXPECT_EQ(currentRow(), 1);

    store->EmptyDataSet();
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_FALSE(grid.currentIndex().isValid());

    add("zulu");
    store->Close();
    EXPECT_TRUE(rows().isEmpty());
    // Closing only empties the list; the record is there again after opening, and it is current.
    store->Open();
    EXPECT_EQ(rows(), QStringList({"zulu"}));
    EXPECT_EQ(currentRow(), 0);
}

TEST_F(GridTest, ShowsWindows1250KeysAsUnicode) {
    add(QStringLiteral("Žluťoučký kůň"));
    EXPECT_EQ(rows(), QStringList({QStringLiteral("Žluťoučký kůň")}));
}

TEST_F(GridTest, LooksLikeTheKeyList) {
    EXPECT_TRUE(grid.verticalHeader()->isHidden());  // no record-indicator column
    EXPECT_TRUE(grid.horizontalHeader()->isVisibleTo(&grid));
    EXPECT_TRUE(grid.showGrid());
    EXPECT_EQ(grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    // The selected row must keep its colour when the focus is in another control.
    const QPalette pal = grid.palette();
    EXPECT_EQ(pal.color(QPalette::Inactive, QPalette::Highlight),
              pal.color(QPalette::Active, QPalette::Highlight));
}

TEST_F(GridTest, KeepsAUserResizedColumnAcrossAReload) {
    add("a");
    // Reopening the store fills the list anew. That must not bring back the 317 pixels set by the
    // fixture.
    grid.horizontalHeader()->resizeSection(0, 150);
    store->Close();
    store->Open();
    EXPECT_EQ(grid.columnWidth(), 150);
    EXPECT_EQ(rows(), QStringList({"a"}));
}

TEST_F(GridTest, KeySearchShowsTheFoundRecordInTheMiddleRow) {
    // The numbers are padded to three digits, so key order is number order and key150 stands in
    // row 150.
    for (int i = 0; i < 300; ++i) add(QStringLiteral("key%1").arg(i, 3, 10, QChar('0')));
    show();
    store->MoveTo(0);
    // The middle one of the rows wholly shown, for an odd and an even number of them.
    for (const int height : {494, 487, 300, 300 + grid.rowHeight(0)}) {
        SCOPED_TRACE(height);
        grid.resize(249, height);
        QApplication::processEvents();
        // Goes back to the top each time; otherwise the record would still be current from the
        // previous height and the search would have nothing to scroll.
        store->MoveTo(0);
        ASSERT_TRUE(store->Locate(db::kKeyField, "key150", {true, true}));
        EXPECT_EQ(currentRow(), 150);
        const int shown = grid.viewport()->height() / grid.rowHeight(0);
        // With 15 whole rows shown, seven stand above the found one and the top row is 143. With
        // 16 there is no exact middle, and the upper of the two is taken: again seven above, and
        // 143.
        EXPECT_EQ(grid.rowAt(0), 150 - (shown - 1) / 2) << shown << " rows shown";
    }
    grid.resize(249, 494);
    QApplication::processEvents();

    // Too few records precede it to centre it: the list starts at the first row.
    ASSERT_TRUE(store->Locate(db::kKeyField, "key002", {true, true}));
    EXPECT_EQ(grid.rowAt(0), 0);
    EXPECT_EQ(currentRow(), 2);

    // An ordinary move only brings the row into view.
    store->MoveTo(299);
    // The cell is wider than the viewport, so its whole rectangle cannot lie inside; its centre
    // stands for it.
    const QRect last = grid.visualRect(grid.keyModel().index(299, 0));
    EXPECT_TRUE(grid.viewport()->rect().contains(last.center()));
    EXPECT_GT(rowAtMiddle(), 280);
}

// Counts the paint events a widget receives.
class PaintCount : public QObject {
  public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        // Returning false passes the event on, so the widget still paints while it is being
        // counted.
        return false;
    }
};

// A move repaints the rows it changes; the header, which highlights nothing, stays as it is.
TEST_F(GridTest, MovesRepaintRowsButNotTheHeader) {
    for (int i = 0; i < 300; ++i) add(QStringLiteral("key%1").arg(i, 3, 10, QChar('0')));
    show();
    QApplication::processEvents();
    // Grabbing a widget makes it paint. This picture is therefore taken before the counters are
    // installed, and the one to compare it with only after the header's count has been checked.
    const QImage header = grid.horizontalHeader()->grab().toImage();
    PaintCount headerPaints(grid.horizontalHeader()->viewport());
    PaintCount rowPaints(grid.viewport());
    // A step to a neighbour, a long jump, another small step and a jump to the end: moves with and
    // without scrolling.
    for (const int row : {1, 150, 151, 299}) {
        SCOPED_TRACE(row);
        const int before = rowPaints.count;
        store->MoveTo(row);
        // Repaints are only queued by the move. They have to be delivered here, or the counts
        // would be compared too early.
        QApplication::processEvents();
        EXPECT_EQ(currentRow(), row);
        EXPECT_GT(rowPaints.count, before);
    }
    ASSERT_TRUE(store->Locate(db::kKeyField, "key200", {true, true}));
    QApplication::processEvents();
    EXPECT_EQ(headerPaints.count, 0);
    EXPECT_EQ(grid.horizontalHeader()->grab().toImage(), header);
    // The header is still repainted when it changes.
    grid.setColumnTitle(QStringLiteral("Jiný titulek"));
    QApplication::processEvents();
    EXPECT_GT(headerPaints.count, 0);
}

// The column is wider than the list: moves scroll the rows and leave the sideways position be.
TEST_F(GridTest, MovesNeverScrollSideways) {
    for (int i = 0; i < 300; ++i) add(QStringLiteral("key%1").arg(i, 3, 10, QChar('0')));
    show();
    QScrollBar& sideways = *grid.horizontalScrollBar();
    // Makes sure the position 40 used below can be reached and is not cut to a smaller value.
    ASSERT_GT(sideways.maximum(), 40);
    sideways.setValue(40);
    // Watches only from here on, so setting the position above is not counted.
    QSignalSpy scrolled(&sideways, &QScrollBar::valueChanged);
    ASSERT_TRUE(store->Locate(db::kKeyField, "key150", {true, true}));
    store->MoveTo(299);
    // Shows that the rows did scroll, without which the sideways checks would prove nothing.
    EXPECT_GT(grid.rowAt(0), 250);
    EXPECT_EQ(scrolled.count(), 0);
    EXPECT_EQ(sideways.value(), 40);
    // The header keeps an offset of its own; if it differed, the title would stand beside its
    // column.
    EXPECT_EQ(grid.horizontalHeader()->offset(), 40);
}

// The list places rows itself, to leave the sideways position alone; vertically exactly where the
// view's own scrolling would, from anywhere, in either scroll mode.
TEST_F(GridTest, PlacesRowsWhereTheViewWould) {
    for (int i = 0; i < 300; ++i) add(QStringLiteral("key%1").arg(i, 3, 10, QChar('0')));
    show();
    QScrollBar& bar = *grid.verticalScrollBar();
    for (const auto mode : {QAbstractItemView::ScrollPerItem, QAbstractItemView::ScrollPerPixel}) {
        grid.setVerticalScrollMode(mode);
        int previous = -1;
        // The maximum is read after the mode is set, since the bar counts rows in one mode and
        // pixels in the other.
        for (const int start : {0, 40, bar.maximum()}) {
            for (const int row : {0, 1, 3, 45, 52, 150, 297, 299}) {
                for (const bool centre : {true, false}) {
                    SCOPED_TRACE(testing::Message() << "mode " << mode << " from " << start
                                                    << " to row " << row << " centred " << centre);
                    // A move to the record that is already current would not scroll. Every row
                    // comes up twice in a row, centred and not, so the store first steps aside to
                    // another record.
                    if (row == previous) store->MoveTo(row == 0 ? 1 : 0);
                    // Set after the step aside, which may scroll the list itself.
                    bar.setValue(start);
                    const QString key = QStringLiteral("key%1").arg(row, 3, 10, QChar('0'));
                    if (centre)
                        ASSERT_TRUE(store->Locate(db::kKeyField, key.toStdString(), {true, true}));
                    else
                        store->MoveTo(row);
                    previous = row;
                    ASSERT_EQ(currentRow(), row);
                    const int ours = bar.value();
                    // Puts the bar back where the list's own move began, so that the view scrolls
                    // from the same place.
                    bar.setValue(start);
                    if (centre) {
                        // Centred by the list's own rule (the test above); the view's centring
                        // stands a row higher.
                        const int shown = grid.viewport()->height() / grid.rowHeight(0);
                        // With 15 rows shown, row 150 gives top row 143, and row 3 would give -4,
                        // which becomes 0. Per item the bar then stands at 143, per pixel at 143
                        // row heights. Rows near the end are held at the bar's maximum.
                        const int top = std::max(row - (shown - 1) / 2, 0);
                        const int unit =
                            mode == QAbstractItemView::ScrollPerItem ? 1 : grid.rowHeight(0);
                        EXPECT_EQ(ours, std::min(top * unit, bar.maximum()));
                    } else {
                        // The qualified name calls the base class's scrolling and passes over any
                        // override in the list, which gives the position to compare with.
                        grid.QTableView::scrollTo(grid.keyModel().index(row, 0),
                                                  QAbstractItemView::EnsureVisible);
                        EXPECT_EQ(ours, bar.value());
                    }
                }
            }
        }
    }
}

TEST_F(GridTest, ReadsOnlyTheRowsItShows) {
    constexpr int kRecords = 100000;
    // Detached while the records are added, so the list does not follow a hundred thousand
    // changes; it is attached again for the measurement.
    grid.setDataSource(nullptr);
    for (int i = 0; i < kRecords; ++i) add(QStringLiteral("k%1").arg(i, 6, 10, QChar('0')));
    const auto before = grid.keyModel().fetchCount();
    grid.setDataSource(&source);
    show();
    QApplication::processEvents();
    // Two more than the whole rows, for those cut off at the top and bottom edges.
    const int visible = grid.viewport()->height() / grid.rowHeight(0) + 2;
    const auto shown = grid.keyModel().fetchCount() - before;
    EXPECT_GT(shown, 0);
    // Leaves room for several reads of each visible row, yet stays far below the number of
    // records.
    EXPECT_LE(shown, 4 * visible);

    // Moving through the list reads the rows that come into view, not the collection.
    const auto start = grid.keyModel().fetchCount();
    for (int i = 0; i < 50; ++i) QTest::keyClick(&grid, Qt::Key_PageDown);
    QApplication::processEvents();
    // The same four reads a row, for fifty pages.
    EXPECT_LE(grid.keyModel().fetchCount() - start, 200 * visible);
    // Fifty keys moved the store by more than fifty records, so they really paged.
    EXPECT_GT(store->RecNo(), 50);
}

TEST_F(GridTest, ClickingAndArrowingMoveTheStoreAndResolveAPendingChange) {
    for (const char* key : {"a", "b", "c", "d"}) add(key);
    show();
    store->MoveTo(0);
    // Cleared after the setup, so that only the moves made by the user's input are counted.
    scrolls = 0;

    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(grid.keyModel().index(2, 0)).center());
    EXPECT_EQ(store->RecNo(), 2);
    // One click is one move of the store. The list's answer to that move must not come back as a
    // second one.
    EXPECT_EQ(scrolls, 1);
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(currentKey(), "d");
    EXPECT_EQ(scrolls, 2);

    store->Edit();
    field(db::kDescriptionField).SetBytes("changed");
    // Leaving a changed record posts it first: the store is back in browse state and the
    // description is in row 3, while c is current.
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(store->State(), db::DataSetState::Browse);
    EXPECT_EQ(currentKey(), "c");
    EXPECT_EQ(store->ValueAt(3, 1), "changed");
}

TEST_F(GridTest, RefusedMoveKeepsTheListOnTheStoresRecord) {
    for (const char* key : {"a", "b", "c"}) add(key);
    show();
    store->MoveTo(0);
    store->Edit();
    field(db::kKeyField).SetAsString("c");  // posting it would give two records the key c
    QTest::keyClick(&grid, Qt::Key_Down);
    ASSERT_EQ(dialogs.messages().size(), 1u);  // the store's error in the error box
    EXPECT_EQ(dialogs.messages()[0].icon, forms::Icon::Stop);
    EXPECT_EQ(store->State(), db::DataSetState::Edit);
    // The key press must not leave the list highlighting b while the store is still editing a.
    EXPECT_EQ(currentRow(), 0);
    store->Cancel();
}

TEST_F(GridTest, TabAndShiftTabMoveBetweenRecordsInsideTheList) {
    for (const char* key : {"a", "b", "c"}) add(key);
    show();
    store->MoveTo(0);
    QTest::keyClick(&grid, Qt::Key_Tab);
    EXPECT_EQ(currentKey(), "b");
    QTest::keyClick(&grid, Qt::Key_Tab);
    // The first of these reaches c; the second finds no further record and must not pass the focus
    // on either.
    QTest::keyClick(&grid, Qt::Key_Tab);  // at the last record it stays
    EXPECT_EQ(currentKey(), "c");
    QTest::keyClick(&grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(currentKey(), "b");
    EXPECT_TRUE(grid.hasFocus());
}

TEST_F(GridTest, NeitherEditsNorAdds) {
    for (const char* key : {"a", "b"}) add(key);
    show();
    // On the last record, Down is the key with which an editable grid might append a new one.
    store->MoveTo(1);
    for (int key : {int(Qt::Key_X), int(Qt::Key_F2), int(Qt::Key_Insert), int(Qt::Key_Down),
                    int(Qt::Key_Return)})
        QTest::keyClick(&grid, Qt::Key(key));
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {},
                       grid.visualRect(grid.keyModel().index(1, 0)).center());
    EXPECT_EQ(store->State(), db::DataSetState::Browse);
    EXPECT_EQ(store->RecordCount(), 2);
    EXPECT_EQ(rows(), QStringList({"a", "b"}));
    EXPECT_TRUE(grid.findChildren<QLineEdit*>().isEmpty());  // no cell editor opened
    EXPECT_EQ(currentKey(), "b");
}

TEST_F(GridTest, CtrlDeleteAsksAndDeletesOnOkOnly) {
    for (const char* key : {"a", "b", "c"}) add(key);
    show();
    store->MoveTo(1);
    const forms::MessageRequest question{"Delete record?", "Confirm", forms::Buttons::OkCancel,
                                         forms::Icon::Question};

    // The answer is set beforehand because the question is asked and answered within the key
    // press.
    dialogs.AnswerMessage(forms::mrCancel);
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(store->RecordCount(), 3);

    dialogs.AnswerMessage(forms::mrOk);
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(rows(), QStringList({"a", "c"}));
    // The record after the deleted one moves into its row and becomes current.
    EXPECT_EQ(currentKey(), "c");
    // Both presses asked the same question, so the refusal too came from the dialog and not from
    // an ignored key.
    EXPECT_EQ(dialogs.messages(), std::vector<forms::MessageRequest>({question, question}));

    QTest::keyClick(&grid, Qt::Key_Delete);  // Delete alone does nothing
    EXPECT_EQ(store->RecordCount(), 2);
}

TEST_F(GridTest, CtrlDeleteOnAnEmptyCollectionAsksNothing) {
    show();
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(dialogs.questions().empty());
    EXPECT_EQ(store->State(), db::DataSetState::Browse);
}

TEST_F(GridTest, DoubleClickIsReportedAlsoOnAnEmptyList) {
    show();
    QSignalSpy spy(&grid, &controls::DBGrid::doubleClick);
    // With no records this point lies on no row, so the signal cannot depend on a valid index.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, QPoint(20, 100));
    EXPECT_EQ(spy.count(), 1);
}

}  // namespace
