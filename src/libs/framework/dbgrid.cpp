// The list grid's view: the dataset's current record as the current row,
// the columns' widths and sort markers, and the frozen columns laid over
// its left edge.
#include "dbgrid.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>

#include <algorithm>

// The model reads the shown columns from m_columns, so the columns exist before it. The set-up
// steps depend on their order: the model is in place before the frozen view borrows its selection,
// and connectViews comes last because it links both finished views.
TDBGridEh::TDBGridEh(QWidget *parent)
    : QTableView(parent)
    , m_columns(new TColumnsEh(this))
    , m_model(new DataSetModel(m_columns, this))
    , m_frozen(new QTableView(this))
{
    // Setting the model also creates the grid's selection model, which setUpFrozenView then hands
    // to the frozen view.
    setModel(m_model);
    auto *delegate = new TGridCellDelegate(this);
    setUpView(delegate);
    setUpFrozenView(delegate);
    connectViews();
}

void TDBGridEh::setUpView(TGridCellDelegate *delegate)
{
    setItemDelegate(delegate);
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setHorizontalScrollMode(ScrollPerPixel);
    setContextMenuPolicy(Qt::CustomContextMenu);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setFixedWidth(12);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
}

// Shares the grid's model, selection and delegate; never scrolls by itself.
void TDBGridEh::setUpFrozenView(TGridCellDelegate *delegate)
{
    m_frozen->setModel(m_model);
    // With one selection model for both views, a click on a frozen cell moves the current row of
    // the grid as well and reaches the dataset through TDBGridEh::currentChanged.
    m_frozen->setSelectionModel(selectionModel());
    m_frozen->setItemDelegate(delegate);
    // Without focus of its own the frozen view leaves the keyboard to the grid, so moveCursor sees
    // the arrow keys.
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->setEditTriggers(NoEditTriggers);
    m_frozen->setSelectionBehavior(SelectRows);
    m_frozen->setSelectionMode(SingleSelection);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setContextMenuPolicy(Qt::CustomContextMenu);
    m_frozen->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->verticalHeader()->setMinimumSectionSize(1);
    m_frozen->verticalHeader()->setFixedWidth(12);
    m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->horizontalHeader()->setHighlightSections(false);
    m_frozen->horizontalHeader()->setSectionsClickable(false);
    m_frozen->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    // Mouse events go to a view's viewport, not to the view itself, so the filter for double
    // clicks sits there.
    m_frozen->viewport()->installEventFilter(this);
    m_frozen->hide();
}

// The two views scroll their rows together; a width dragged in the title
// goes to its column; titles, context menus, a reset model and changed
// columns reach the grid from both views.
void TDBGridEh::connectViews()
{
    // The two connections do not chase each other: a slider emits valueChanged only when its value
    // really changes, so the echo stops after one step.
    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(), &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(), &QAbstractSlider::setValue);
    // sectionResized also fires when applyColumn sets a width. Without the m_applyingLayout test
    // each width set by code would be stored as the user's and switch the fitted width off.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (m_applyingLayout)
            return;
        // A width dragged by the user is his, also narrower than the fit.
        if (TColumnEh *c = m_columns->Items(section)) {
            // The header already has this width. The flag makes applyColumn return early when
            // SetUserWidth reports the change, so the section is not resized again during the
            // drag.
            m_applyingLayout = true;
            c->SetUserWidth(size);
            m_applyingLayout = false;
        }
        updateFrozen();
    });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) { emit titleClicked(section); });
    connect(m_frozen->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) { emit titleClicked(section); });
    // A scroll area reports the menu position in the coordinates of its viewport, so each view
    // maps it through its own viewport and popupRequested carries a global position.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { emit popupRequested(viewport()->mapToGlobal(pos)); });
    connect(m_frozen, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { emit popupRequested(m_frozen->viewport()->mapToGlobal(pos)); });
    // The order matters: the fitted widths must be known before applyColumnLayout reads
    // ShownWidth, and a column must be visible before it can take the current cell. The view has
    // handled the same reset earlier, being connected first in setModel, and lost its current
    // index, so the dataset's record is selected anew.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        fitColumns();
        applyColumnLayout();
        syncCurrentFromDataSet();
    });
    connect(m_columns, &TColumnsEh::columnChanged, this, [this](int column, bool layout) {
        if (layout)
            applyColumn(column);
        updateSortIndicator();
        updateFrozen();
    });
}

TDBGridEh::~TDBGridEh() = default;

// Accepts nullptr, which unbinds the grid. Setting the same source again does nothing.
void TDBGridEh::SetDataSource(TDataSource *source)
{
    if (m_dataSource == source)
        return;
    if (m_dataSource)
        disconnect(m_dataSource, nullptr, this, nullptr);
    m_dataSource = source;
    if (m_dataSource)
        connect(m_dataSource, &TDataSource::dataSetChanged, this, &TDBGridEh::bindDataSet);
    bindDataSet();
}

TADODataSet *TDBGridEh::DataSet() const
{
    return m_dataSource ? m_dataSource->DataSet() : nullptr;
}

// Runs for a new source and whenever the source changes its dataset. By then the source already
// gives the new dataset, so m_boundDataSet remembers the old one to disconnect; otherwise the grid
// would go on following its record.
void TDBGridEh::bindDataSet()
{
    TADODataSet *ds = DataSet();
    if (m_boundDataSet)
        disconnect(m_boundDataSet, &TADODataSet::currentChanged, this, nullptr);
    m_boundDataSet = ds;
    if (ds)
        connect(ds, &TADODataSet::currentChanged, this, &TDBGridEh::syncCurrentFromDataSet);
    m_model->setDataSet(ds);
    syncCurrentFromDataSet();
}

// Carries the dataset's current record to the grid; currentChanged below is the opposite
// direction. m_syncing is set by whichever side moves first and keeps the other from answering.
void TDBGridEh::syncCurrentFromDataSet()
{
    TADODataSet *ds = DataSet();
    // A move the grid made itself keeps the selection it came with.
    if (!ds || ds->ControlsDisabled() || m_syncing)
        return;
    // RecNo counts from 1 and rows from 0: record 5 is row 4. On no record RecNo is 0, the row
    // becomes -1 and the grid keeps its current cell.
    const int row = ds->RecNo() - 1;
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Stopping here when the row is already current and selected spares a selection of several
    // rows, which ClearAndSelect would reduce to one.
    if (currentIndex().isValid() && currentIndex().row() == row && selectionModel()->isRowSelected(row, QModelIndex()))
        return;
    // The current column is kept so that a record move does not throw the cell sideways. Without
    // one, or when it is hidden, the first visible column is taken; with columns 0 and 1 hidden
    // that is 2. If all are hidden the loop ends at columnCount and nothing is selected.
    int column = currentIndex().isValid() ? currentIndex().column() : -1;
    if (column < 0 || isColumnHidden(column)) {
        column = 0;
        while (column < m_model->columnCount() && isColumnHidden(column))
            ++column;
    }
    if (column >= m_model->columnCount())
        return;
    m_syncing = true;
    const QModelIndex index = m_model->index(row, column);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_syncing = false;
}

// Sends a row chosen in the grid to the dataset: row 4 becomes record 5. While SetRecNo runs, the
// dataset's own currentChanged comes back to syncCurrentFromDataSet, which m_syncing turns away.
// With controls disabled the dataset is left where it is.
void TDBGridEh::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (m_syncing || !current.isValid())
        return;
    TADODataSet *ds = DataSet();
    if (ds && !ds->ControlsDisabled() && ds->RecNo() != current.row() + 1) {
        m_syncing = true;
        ds->SetRecNo(current.row() + 1);
        m_syncing = false;
    }
}

void TDBGridEh::applyColumnLayout()
{
    for (int c = 0; c < m_columns->Count(); ++c)
        applyColumn(c);
    updateSortIndicator();
    updateFrozen();
}

// Does nothing while m_applyingLayout is set, that is during a drag, during fitColumns and inside
// its own width changes.
void TDBGridEh::applyColumn(int column)
{
    const TColumnEh *c = m_columns->Items(column);
    if (!c || m_applyingLayout)
        return;
    m_applyingLayout = true;
    setColumnHidden(column, !c->Visible());
    if (c->Visible())
        setColumnWidth(column, c->ShownWidth());
    m_applyingLayout = false;
}

// Takes the widest of the title and, for dates and figures, the cell text. For example, a title of
// 40 pixels with a header margin of 4 and a sort marker of 16 needs 40 + 8 + 20 = 68; a date text
// of 70 plus the inset of 6 gives 76, so 76 is returned.
int TDBGridEh::FitWidthOf(int column) const
{
    const TColumnEh *c = m_columns->Items(column);
    if (!c)
        return 0;
    QStyleOptionHeader title;
    title.initFrom(horizontalHeader());
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, &title, horizontalHeader());
    const int marker = m_titleButtons ? style()->pixelMetric(QStyle::PM_HeaderMarkSize, &title, horizontalHeader()) + margin : 0;
    int width = horizontalHeader()->fontMetrics().horizontalAdvance(c->Title()) + 2 * margin + marker;
    const int type = m_model->fieldTypeOf(column);
    const QFontMetrics cells = viewport()->fontMetrics();
    const int inset = 4 + 2;  // the painter's text inset and the grid line
    if (IsDateFieldType(type))
        width = std::max(width, cells.horizontalAdvance(QStringLiteral("0000-00-00")) + inset);
    // A numeric field with a KeyList shows captions instead of figures, so it keeps the width of
    // its title. The row limit bounds the cost of a load; a wider figure after the first FitRows
    // rows is not measured.
    if (IsNumericFieldType(type) && c->KeyList().isEmpty()) {
        const int rows = std::min(m_model->rowCount(), FitRows);
        for (int r = 0; r < rows; ++r)
            width = std::max(width, cells.horizontalAdvance(m_model->displayText(r, column)) + inset);
    }
    return width;
}

// The caller must run applyColumnLayout afterwards, as the modelReset handler does: while the flag
// is set the new widths reach the columns but not the header.
void TDBGridEh::fitColumns()
{
    m_applyingLayout = true;  // the columns' change notices: applied below, once
    for (int c = 0; c < m_columns->Count(); ++c)
        m_columns->Items(c)->SetFitWidth(FitWidthOf(c));
    m_applyingLayout = false;
}

// A header can show one indicator only. The loop does not stop at the first marked column, so with
// several marked the last one is shown; with none the section stays -1 and the indicator is
// hidden.
void TDBGridEh::updateSortIndicator()
{
    int section = -1;
    Qt::SortOrder order = Qt::AscendingOrder;
    for (int c = 0; c < m_columns->Count(); ++c) {
        const TSortMarker m = m_columns->Items(c)->SortMarker();
        if (m != smNoneEh) {
            section = c;
            // Qt's header draws AscendingOrder as a down arrow; the users'
            // grids show ascending with an up arrow.
            order = m == smUpEh ? Qt::DescendingOrder : Qt::AscendingOrder;
        }
    }
    for (QHeaderView *h : {horizontalHeader(), m_frozen->horizontalHeader()}) {
        h->setSortIndicatorShown(m_titleButtons && section >= 0);
        h->setSortIndicator(section, order);
    }
}

// A header emits sectionClicked only while its sections are clickable, so this switch also decides
// whether titleClicked is emitted.
void TDBGridEh::SetTitleButtons(bool on)
{
    m_titleButtons = on;
    horizontalHeader()->setSectionsClickable(on);
    m_frozen->horizontalHeader()->setSectionsClickable(on);
    updateSortIndicator();
}

// Both views need the same height, or the frozen cells would no longer line up with the rows
// beside them.
void TDBGridEh::SetRowHeight(int height)
{
    verticalHeader()->setDefaultSectionSize(height);
    m_frozen->verticalHeader()->setDefaultSectionSize(height);
}

void TDBGridEh::SetMultiSelect(bool on)
{
    const SelectionMode mode = on ? ExtendedSelection : SingleSelection;
    setSelectionMode(mode);
    m_frozen->setSelectionMode(mode);
    // Changing the mode leaves the rows already selected as they are, so the selection is cut down
    // to the current row here.
    if (!on && currentIndex().isValid())
        selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

std::vector<int> TDBGridEh::SelectedRows() const
{
    std::vector<int> rows;
    const int count = m_model->rowCount();
    if (count == 0)
        return rows;
    // A row's selection is one range per run of columns: marks, not
    // selectedRows(), which tests every column of every row.
    std::vector<bool> marked(size_t(count), false);
    // Ranges may overlap or come in any order. Marking rows first gives each row once and
    // ascending: ranges 3 to 5 and 2 to 3 yield 2, 3, 4, 5. The bounds are clipped to the model's
    // rows to keep the index inside the vector.
    for (const QItemSelectionRange &range : selectionModel()->selection()) {
        for (int r = std::max(0, range.top()); r <= std::min(range.bottom(), count - 1); ++r)
            marked[size_t(r)] = true;
    }
    for (int r = 0; r < count; ++r) {
        if (marked[size_t(r)])
            rows.push_back(r);
    }
    return rows;
}

// A negative count means none. A count above the number of columns is kept and limited where it is
// used, so it may be set before the columns exist.
void TDBGridEh::SetFrozenCols(int count)
{
    m_frozenCols = std::max(0, count);
    updateFrozen();
}

// Hidden columns count towards FrozenCols but add no width: with three frozen columns of 50,
// hidden and 80 the result is 130.
int TDBGridEh::frozenColumnsWidth() const
{
    int width = 0;
    const int n = std::min(m_frozenCols, m_model->columnCount());
    for (int c = 0; c < n; ++c) {
        if (!isColumnHidden(c))
            width += columnWidth(c);
    }
    return width;
}

// Brings the overlay in line with the grid. It is called after changes of width, visibility,
// columns or size, as the frozen view has no column state of its own.
void TDBGridEh::updateFrozen()
{
    const int n = std::min(m_frozenCols, m_model->columnCount());
    if (n <= 0) {
        m_frozen->hide();
        return;
    }
    // The frozen view holds the whole model, so the columns from n on have to be hidden in it.
    for (int c = 0; c < m_model->columnCount(); ++c) {
        m_frozen->setColumnHidden(c, c >= n || isColumnHidden(c));
        if (c < n && !isColumnHidden(c))
            m_frozen->setColumnWidth(c, columnWidth(c));
    }
    m_frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    m_frozen->verticalHeader()->setFixedWidth(verticalHeader()->width());
    // The overlay starts inside the grid's frame and covers indicator column and titles too: 12
    // for the indicator and 130 for the columns make it 142 wide. Its height ends with the
    // viewport, leaving the horizontal scroll bar free.
    m_frozen->setGeometry(frameWidth(), frameWidth(), verticalHeader()->width() + frozenColumnsWidth(),
                          viewport()->height() + horizontalHeader()->height());
    m_frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
    m_frozen->show();
    m_frozen->raise();
}

// The base class has just placed headers and scroll bars, so the viewport's height is up to date
// here. The overlay follows it, for instance when the horizontal scroll bar appears.
void TDBGridEh::updateGeometries()
{
    QTableView::updateGeometries();
    if (m_frozen && m_frozen->isVisible())
        m_frozen->setGeometry(frameWidth(), frameWidth(), verticalHeader()->width() + frozenColumnsWidth(),
                              viewport()->height() + horizontalHeader()->height());
}

QString TDBGridEh::EmptyMessage() const
{
    const TADODataSet *ds = m_model ? m_model->dataSet() : nullptr;
    if (!ds || !ds->Active() || m_model->rowCount() > 0)
        return QString();
    return QStringLiteral("没有符合条件的记录");
}

void TDBGridEh::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    const QString message = EmptyMessage();
    if (message.isEmpty())
        return;
    // Drawn after the base class has painted, so the message lies over the empty viewport.
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(viewport()->rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop, message);
}

void TDBGridEh::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    updateFrozen();
}

// The base class regards a cell beneath the overlay as visible. When Left reaches such a cell the
// grid scrolls back just far enough: with 130 pixels covered and the cell at 100, the scroll value
// drops by 30 and the cell starts at the overlay's edge.
QModelIndex TDBGridEh::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    const int n = std::min(m_frozenCols, m_model->columnCount());
    if (n > 0 && cursorAction == MoveLeft && current.column() >= n) {
        const int left = visualRect(current).left();
        const int covered = frozenColumnsWidth();
        if (left < covered)
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + left - covered);
    }
    return current;
}

void TDBGridEh::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    const int n = std::min(m_frozenCols, m_model->columnCount());
    if (n > 0 && index.isValid() && index.column() < n) {
        // A frozen cell is always in sight horizontally: scroll the rows only.
        const int saved = horizontalScrollBar()->value();
        // The base class would also scroll sideways to the column's own place under the overlay,
        // so the horizontal position is put back afterwards.
        QTableView::scrollTo(index, hint);
        horizontalScrollBar()->setValue(saved);
        return;
    }
    QTableView::scrollTo(index, hint);
}

void TDBGridEh::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The cell is looked up before the base class handles the event, because that emits signals
    // whose receivers may scroll or change the grid.
    const QModelIndex index = indexAt(event->position().toPoint());
    QTableView::mouseDoubleClickEvent(event);
    if (index.isValid())
        emit dataRowDoubleClicked(index.row(), index.column());
}

// Double clicks on frozen cells never reach the grid's own mouse handler, so they are reported
// from here with the same row and column numbers. Returning true ends the event, also when the
// point lies on no cell.
bool TDBGridEh::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_frozen->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto *me = static_cast<QMouseEvent *>(event);
        const QModelIndex index = m_frozen->indexAt(me->position().toPoint());
        if (index.isValid())
            emit dataRowDoubleClicked(index.row(), index.column());
        return true;
    }
    return QTableView::eventFilter(watched, event);
}
