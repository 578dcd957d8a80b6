#include "DBGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "controls/GridLines.h"
#include "controls/KeyListDelegate.h"
#include "controls/KeyListModel.h"
#include "db/ClientDataSet.h"
#include "db/DataLink.h"
#include "forms/ModalResult.h"
#include "text/Cp1250.h"

namespace controls {

class DBGrid::Link : public db::DataLink {
  public:
    explicit Link(DBGrid& grid) : grid_(grid) {}

    void ActiveChanged() override { grid_.rebind(); }
    void DataSetChanged() override { grid_.followCollection(); }
    void DataSetScrolled() override { grid_.followRecord(false); }
    void RecordLocated() override { grid_.followRecord(true); }
    void RecordChanged(const db::Field*) override { grid_.followValue(); }

  private:
    DBGrid& grid_;
};

DBGrid::DBGrid(QWidget* parent)
    : QTableView(parent), link_(std::make_unique<Link>(*this)), model_(new KeyListModel(this)) {
    setModel(model_);
    unlinkHeaderFromSelection();
    setItemDelegate(new KeyListDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setTabKeyNavigation(false);
    setShowGrid(true);
    // The lines are painted by paintEvent; the view keeps the gaps between the cells for them.
    setGridStyle(Qt::NoPen);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    // Fixed row heights: the view never measures rows, so it never reads rows it does not show.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    fitRowHeight();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    QTableView::setColumnWidth(0, columnWidth_);
    // The current row stays highlighted without the focus.
    QPalette pal = palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight,
                 pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);
}

// The link detaches itself as it goes, without calling back into the grid.
DBGrid::~DBGrid() = default;

void DBGrid::setDataSource(db::DataSource* source) {
    link_->SetDataSource(source);
}

db::DataSource* DBGrid::dataSource() const {
    return link_->Source();
}

void DBGrid::setDataField(const QString& name) {
    fieldName_ = name;
    rebind();
}

QString DBGrid::dataField() const {
    return fieldName_;
}

void DBGrid::setColumnTitle(const QString& title) {
    model_->setTitle(title);
}

QString DBGrid::columnTitle() const {
    return model_->title();
}

void DBGrid::setColumnWidth(int width) {
    columnWidth_ = width;
    QTableView::setColumnWidth(0, width);
}

int DBGrid::columnWidth() const {
    return QTableView::columnWidth(0);
}

// The header shares the view's selection by default and repaints its section whenever the
// current row changes, to highlight it; it highlights nothing here, so every move repainted the
// same pixels. Its own selection, which nothing ever selects, leaves it alone.
void DBGrid::unlinkHeaderFromSelection() {
    QHeaderView& header = *horizontalHeader();
    header.setSelectionModel(new QItemSelectionModel(model_, &header));
}

void DBGrid::fitRowHeight() {
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

void DBGrid::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (!showGrid()) return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const auto colour =
        static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this));
    QPainter painter(viewport());
    PaintGridLines(*this, painter, event->region(), QColor::fromRgba(colour));
}

void DBGrid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) fitRowHeight();
}

int DBGrid::storeRow() const {
    const db::ClientDataSet* ds = link_->DataSet();
    if (!ds || !ds->Active() || fieldIndex_ < 0) return -1;
    const auto row = ds->RecNo();
    return row < model_->rowCount() ? int(row) : -1;
}

void DBGrid::rebind() {
    // The user may have resized the column; a rebuilt header would forget it.
    if (model_->columnCount() > 0 && QTableView::columnWidth(0) > 0)
        columnWidth_ = QTableView::columnWidth(0);
    fieldIndex_ = -1;
    db::ClientDataSet* ds = link_->DataSet();
    if (ds && ds->Active() && !fieldName_.isEmpty()) {
        const auto name = text::cp1250::FromUtf8(fieldName_.toStdString());
        if (const db::Field* field = name ? ds->FindField(*name) : nullptr)
            fieldIndex_ = field->Index();
    }
    following_ = true;
    model_->setSource(fieldIndex_ >= 0 ? ds : nullptr, fieldIndex_);
    QTableView::setColumnWidth(0, columnWidth_);
    following_ = false;
    showCurrent(false);
}

void DBGrid::followCollection() {
    following_ = true;
    model_->sync();
    following_ = false;
    showCurrent(false);
}

void DBGrid::followRecord(bool centre) {
    showCurrent(centre);
}

void DBGrid::followValue() {
    model_->rowChanged(storeRow());
}

void DBGrid::showCurrent(bool centre) {
    following_ = true;
    const int row = storeRow();
    if (row < 0) {
        selectionModel()->clear();
    } else {
        // The row is placed below, once: the view would also scroll to it as it becomes current.
        const bool autoScrolls = hasAutoScroll();
        setAutoScroll(false);
        const QModelIndex index = model_->index(row, 0);
        selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        setAutoScroll(autoScrolls);
        placeRow(row,
                 centre ? QAbstractItemView::PositionAtCenter : QAbstractItemView::EnsureVisible);
    }
    following_ = false;
}

// Scrolls the rows as the view's scrollTo does for `hint`, and only the rows: the view would also
// bring a column wider than the list to its start or middle. The list has no hidden rows and no
// spans. Centred means the middle one of the rows wholly shown (of an even number, the upper
// one), where enough rows precede it; the view's own centring puts it a row higher.
void DBGrid::placeRow(int row, ScrollHint hint) {
    const QHeaderView& rows = *verticalHeader();
    const int viewportHeight = viewport()->height();
    const int position = rows.sectionPosition(row);
    const int cellHeight = rows.sectionSize(row);
    const int offset = rows.offset();
    if (position - offset < 0 || cellHeight > viewportHeight) {
        if (hint == EnsureVisible) hint = PositionAtTop;
    } else if (position - offset + cellHeight > viewportHeight) {
        if (hint == EnsureVisible) hint = PositionAtBottom;
    }
    if (hint == EnsureVisible) return;
    QScrollBar& bar = *verticalScrollBar();
    // Rows have one fixed height.
    const int wholeRows = cellHeight > 0 ? viewportHeight / cellHeight : 0;
    const int above = hint == PositionAtCenter ? std::max(wholeRows - 1, 0) / 2 : 0;
    if (verticalScrollMode() == ScrollPerItem) {
        int top = rows.visualIndex(row);
        if (hint == PositionAtCenter) {
            top = std::max(top - above, 0);
        } else if (hint == PositionAtBottom) {
            for (int used = cellHeight; top > 0; --top) {
                used += rows.sectionSize(rows.logicalIndex(top - 1));
                if (used > viewportHeight) break;
            }
        }
        bar.setValue(top);
    } else if (hint == PositionAtTop) {
        bar.setValue(position);
    } else if (hint == PositionAtBottom) {
        bar.setValue(position - viewportHeight + cellHeight);
    } else {
        bar.setValue(std::max(position - above * cellHeight, 0));
    }
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (following_ || !current.isValid() || current.row() == storeRow()) return;
    const int row = current.row();
    guarded([&] {
        if (db::ClientDataSet* ds = link_->DataSet()) ds->MoveTo(row);
    });
    // After a refused move (a pending change that cannot be posted) the list shows the store.
    if (storeRow() != row) showCurrent(false);
}

void DBGrid::moveBy(int step) {
    const int row = storeRow();
    if (row < 0) return;
    const int target = std::clamp(row + step, 0, model_->rowCount() - 1);
    if (target != row) setCurrentIndex(model_->index(target, 0));
}

void DBGrid::confirmDelete() {
    db::ClientDataSet* ds = link_->DataSet();
    if (!ds || !ds->Active() || ds->RecordCount() == 0) return;
    const forms::MessageRequest question{QStringLiteral("Delete record?"),
                                         QStringLiteral("Confirm"), forms::Buttons::OkCancel,
                                         forms::Icon::Question};
    if (dialogs().ShowMessage(window(), question) == forms::mrOk) ds->Delete();
}

bool DBGrid::event(QEvent* event) {
    // Tab and Shift+Tab move between records and never leave the list. Ctrl+Tab and
    // Ctrl+Shift+Tab leave it, as they leave other controls that keep Tab for themselves: without
    // them the keyboard could not reach the rest of the window.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const auto held = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        if (tab && held == Qt::NoModifier) {
            guarded([&] { moveBy(back ? -1 : 1); });
            return true;
        }
        if (tab && held == Qt::ControlModifier) return focusNextPrevChild(!back);
    }
    return QTableView::event(event);
}

void DBGrid::keyPressEvent(QKeyEvent* event) {
    const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                            Qt::AltModifier | Qt::MetaModifier);
    if (event->key() == Qt::Key_Delete && mods == Qt::ControlModifier) {
        guarded([this] { confirmDelete(); });
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DBGrid::keyboardSearch(const QString&) {
    // Typing in the list does nothing; the search box does the key search.
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) emit doubleClick();
}

}  // namespace controls
