#include "dbgrid.h"

#include <controls/gridroles.h>
#include <values/format.h>

#include <QApplication>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>

#include <cmath>
#include <cstdio>

namespace {

// "yyyy-MM-dd", with " hh:mm:ss" when there is a time of day. Computed from
// the day count: going through a local QDateTime costs a time-zone lookup
// per cell, which a find over 100,000 rows cannot afford.
QString dateText(TDateTime d)
{
    if (!std::isfinite(d) || std::fabs(d) > 3e6)
        return QString();
    double days = std::floor(d);
    qint64 msecs = std::llround((d - days) * 86400000.0);
    if (msecs >= 86400000) {
        days += 1;
        msecs -= 86400000;
    }
    int y = 0, m = 0, day = 0;
    QDate(1899, 12, 30).addDays(qint64(days)).getDate(&y, &m, &day);
    char buf[32];
    const qint64 secs = (msecs + 500) / 1000;
    const int n = secs == 0 ? std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, day)
                            : std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, day, int(secs / 3600),
                                            int(secs / 60 % 60), int(secs % 60));
    return QString::fromLatin1(buf, n);
}

} // namespace

// ---------------------------------------------------------------- TColumnEh

void TColumnEh::changed(bool layout)
{
    if (m_owner)
        m_owner->notifyColumn(this, layout);
}

void TColumnEh::SetFieldName(const QString &name)
{
    m_fieldName = name;
    changed(false);
}

void TColumnEh::SetTitle(const QString &title)
{
    m_title = title;
    changed(false);
}

void TColumnEh::SetTitleAlignment(Qt::Alignment a)
{
    m_titleAlignment = a;
    changed(false);
}

void TColumnEh::SetWidth(int width)
{
    if (width < 0 || width == m_width)
        return;
    m_width = width;
    changed(true);
}

void TColumnEh::SetAlignment(Qt::Alignment a)
{
    m_alignment = a;
    m_alignmentAssigned = true;
    changed(false);
}

void TColumnEh::SetVisible(bool on)
{
    if (on == m_visible)
        return;
    m_visible = on;
    changed(true);
}

void TColumnEh::SetWordWrap(bool on)
{
    m_wordWrap = on;
    changed(false);
}

void TColumnEh::SetCheckbox(bool on)
{
    m_checkbox = on;
    changed(false);
}

void TColumnEh::SetAutoFitColWidth(bool on)
{
    m_autoFit = on;
    changed(false);
}

void TColumnEh::SetKeyList(const QStringList &keys)
{
    m_keyList = keys;
    changed(false);
}

void TColumnEh::SetPickList(const QStringList &captions)
{
    m_pickList = captions;
    changed(false);
}

void TColumnEh::SetDisplayFormat(const QString &mask)
{
    m_displayFormat = mask;
    changed(false);
}

void TColumnEh::SetSortMarker(TSortMarker marker)
{
    if (marker == m_sortMarker)
        return;
    m_sortMarker = marker;
    changed(false);
}

int TColumnEh::Index() const
{
    return m_owner ? m_owner->IndexOf(this) : -1;
}

void TColumnEh::SetIndex(int index)
{
    if (m_owner)
        m_owner->Move(Index(), index);
}

// ---------------------------------------------------------------- TColumnsEh

TColumnsEh::TColumnsEh(QObject *parent)
    : QObject(parent)
{
}

TColumnsEh::~TColumnsEh() = default;

TColumnEh *TColumnsEh::Items(int index) const
{
    return index >= 0 && index < Count() ? m_columns[size_t(index)].get() : nullptr;
}

TColumnEh *TColumnsEh::Add()
{
    m_columns.push_back(std::make_unique<TColumnEh>(this));
    TColumnEh *c = m_columns.back().get();
    notifyStructure();
    return c;
}

void TColumnsEh::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    m_columns.erase(m_columns.begin() + index);
    notifyStructure();
}

void TColumnsEh::Clear()
{
    if (m_columns.empty())
        return;
    m_columns.clear();
    notifyStructure();
}

void TColumnsEh::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
        return;
    auto column = std::move(m_columns[size_t(from)]);
    m_columns.erase(m_columns.begin() + from);
    m_columns.insert(m_columns.begin() + to, std::move(column));
    notifyStructure();
}

int TColumnsEh::IndexOf(const TColumnEh *column) const
{
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].get() == column)
            return int(i);
    }
    return -1;
}

void TColumnsEh::BeginUpdate()
{
    ++m_updateCount;
}

void TColumnsEh::EndUpdate()
{
    if (m_updateCount == 0 || --m_updateCount > 0)
        return;
    if (m_structurePending) {
        m_structurePending = false;
        emit structureChanged();
    }
}

void TColumnsEh::notifyStructure()
{
    if (m_updateCount > 0) {
        m_structurePending = true;
        return;
    }
    emit structureChanged();
}

void TColumnsEh::notifyColumn(const TColumnEh *column, bool layout)
{
    if (m_updateCount > 0) {
        m_structurePending = true;
        return;
    }
    emit columnChanged(IndexOf(column), layout);
}

// ---------------------------------------------------------------- DataSetModel

DataSetModel::DataSetModel(TColumnsEh *columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_columns(columns)
{
    connect(m_columns, &TColumnsEh::structureChanged, this, [this] { reload(); });
    connect(m_columns, &TColumnsEh::columnChanged, this, [this](int column, bool) {
        if (column < 0 || column >= int(m_cache.size()))
            return;
        rebuildColumnCache(column);
        emit headerDataChanged(Qt::Horizontal, column, column);
        if (!m_rows.empty())
            emit dataChanged(index(0, column), index(int(m_rows.size()) - 1, column));
    });
}

DataSetModel::~DataSetModel() = default;

void DataSetModel::setDataSet(TADODataSet *dataSet)
{
    if (m_dataSet == dataSet)
        return;
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    if (m_dataSet)
        connect(m_dataSet, &TADODataSet::dataReset, this, &DataSetModel::reload);
    reload();
}

void DataSetModel::setHighlightPending(bool on)
{
    if (on == m_highlightPending)
        return;
    m_highlightPending = on;
    if (!m_rows.empty() && columnCount() > 0)
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, columnCount() - 1), {Qt::ForegroundRole});
}

void DataSetModel::reload()
{
    beginResetModel();
    // The texts of other values go with them.
    if (!m_dataSet || m_dataSet->DataVersion() != m_findTextsVersion)
        m_findTexts.clear();
    m_rows.clear();
    m_reader.reset();
    m_stateField = -1;
    m_enableBCD = true;
    if (m_dataSet && m_dataSet->Active()) {
        m_rows = m_dataSet->ViewBookmarks();
        m_reader = m_dataSet->Recordset()->clone(true);
        m_stateField = m_reader->fieldIndex(QStringLiteral("L_XGBZ"));
        m_enableBCD = m_dataSet->EnableBCD();
        makeAutoColumns();
    }
    rebuildColumnCache();
    endResetModel();
}

void DataSetModel::makeAutoColumns()
{
    // A grid without columns of its own shows every field; such columns are
    // made again for each recordset, until code adds a column of its own.
    for (int c = 0; c < m_columns->Count(); ++c) {
        if (!m_columns->Items(c)->IsAuto())
            return;
    }
    // The same fields keep their columns (and their widths and sort markers).
    if (m_columns->Count() == m_reader->fieldCount()) {
        bool same = true;
        for (int f = 0; f < m_reader->fieldCount() && same; ++f)
            same = m_columns->Items(f)->FieldName() == m_reader->fieldDef(f).name;
        if (same)
            return;
    }
    const QSignalBlocker blocker(m_columns);
    m_columns->Clear();
    for (int f = 0; f < m_reader->fieldCount(); ++f) {
        TColumnEh *c = m_columns->Add();
        c->SetFieldName(m_reader->fieldDef(f).name);
        c->SetAuto(true);
    }
}

void DataSetModel::rebuildColumnCache()
{
    m_cache.assign(size_t(m_columns->Count()), ColumnCache());
    for (int c = 0; c < m_columns->Count(); ++c)
        rebuildColumnCache(c);
}

void DataSetModel::rebuildColumnCache(int column)
{
    ColumnCache &cc = m_cache[size_t(column)];
    const TColumnEh *col = m_columns->Items(column);
    cc = ColumnCache();
    if (m_reader) {
        cc.field = m_reader->fieldIndex(col->FieldName());
        if (cc.field >= 0)
            cc.type = m_reader->fieldDef(cc.field).type;
    }
    const QStringList keys = col->KeyList();
    cc.hasKeyList = !keys.isEmpty();
    const QStringList picks = col->PickList();
    for (qsizetype i = keys.size() - 1; i >= 0; --i)
        cc.keyToCaption.insert(keys.at(i).trimmed(), i < picks.size() ? picks.at(i) : QString());
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cache.size());
}

Bookmark DataSetModel::rowBookmark(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)] : Bookmark(-1);
}

Variant DataSetModel::rawValue(int row, int field) const
{
    if (!m_reader || field < 0 || row < 0 || row >= int(m_rows.size()))
        return Variant::null();
    if (m_reader->bookmark() != m_rows[size_t(row)] && !m_reader->setBookmark(m_rows[size_t(row)]))
        return Variant::null();
    return TADODataSet::readValue(m_reader->value(field), m_enableBCD);
}

Variant DataSetModel::cellValue(int row, int column) const
{
    if (column < 0 || column >= int(m_cache.size()))
        return Variant::null();
    return rawValue(row, m_cache[size_t(column)].field);
}

int DataSetModel::fieldIndexOf(int column) const
{
    return column >= 0 && column < int(m_cache.size()) ? m_cache[size_t(column)].field : -1;
}

int DataSetModel::fieldTypeOf(int column) const
{
    return column >= 0 && column < int(m_cache.size()) ? m_cache[size_t(column)].type : 0;
}

QString DataSetModel::displayTextOf(int column, const Variant &value) const
{
    if (column < 0 || column >= int(m_cache.size()))
        return QString();
    const ColumnCache &cc = m_cache[size_t(column)];
    if (cc.hasKeyList)
        return value.isEmptyOrNull() ? QString() : cc.keyToCaption.value(FieldValueText(value));
    if (value.isEmptyOrNull())
        return QString();
    if (IsNumericFieldType(cc.type) || (cc.type == 0 && value.isNumeric() && value.type() != Variant::Date)) {
        const QString mask = m_columns->Items(column)->DisplayFormat();
        if (!mask.isEmpty() && value.type() != Variant::Bool)
            return FormatFloat(mask, value.toDouble());
        return FieldValueText(value);
    }
    if (IsDateFieldType(cc.type) || value.type() == Variant::Date)
        return dateText(value.toDate());
    return FieldValueText(value);
}

QString DataSetModel::displayText(int row, int column) const
{
    return displayTextOf(column, cellValue(row, column));
}

const DataSetModel::CellTexts &DataSetModel::findTexts(int column) const
{
    static const CellTexts none;
    if (!m_dataSet || column < 0 || column >= int(m_cache.size()))
        return none;
    if (m_findTextsVersion != m_dataSet->DataVersion()) {
        m_findTexts.clear();
        m_findTextsVersion = m_dataSet->DataVersion();
    }
    const TColumnEh *col = m_columns->Items(column);
    const QChar sep(0x1f);
    const QString shows = col->FieldName() + sep + col->DisplayFormat() + sep + col->KeyList().join(sep) + sep
        + col->PickList().join(sep);
    CellTexts &t = m_findTexts[shows];
    const int field = m_cache[size_t(column)].field;
    if (t.made || !m_reader)
        return t;
    // Every stored row in stored order (the reader has no sort or filter):
    // a later filter that shows other rows finds their texts made.
    const bool numeric = IsNumericFieldType(m_cache[size_t(column)].type);
    const Bookmark keep = m_reader->bookmark();
    for (m_reader->moveFirst(); !m_reader->eof(); m_reader->moveNext()) {
        const size_t bm = size_t(m_reader->bookmark());
        if (bm >= t.shown.size()) {
            t.shown.resize(bm + 1);
            t.plain.resize(bm + 1);
        }
        const Variant v = field < 0 ? Variant::null() : TADODataSet::readValue(m_reader->value(field), m_enableBCD);
        t.shown[bm] = displayTextOf(column, v);
        if (numeric && !v.isEmptyOrNull())
            t.plain[bm] = FieldValueText(v);
    }
    if (keep >= 0)
        m_reader->setBookmark(keep);
    t.made = true;
    return t;
}

bool DataSetModel::isPendingRow(int row) const
{
    return m_stateField >= 0 && rawValue(row, m_stateField).toInt() != 0;
}

QColor DataSetModel::rowBackground(bool highlighted, int recNo)
{
    // The colours are given in blue-green-red byte order: 0xF6E8DF, 0xF0FFF5.
    if (highlighted)
        return QColor(0xDF, 0xE8, 0xF6);
    if (recNo % 2 == 0)
        return QColor(0xF5, 0xFF, 0xF0);
    return QColor(Qt::white);
}

QColor DataSetModel::rowForeground(bool pending)
{
    return pending ? QColor(255, 0, 0) : QColor(Qt::black);
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()) || index.column() >= int(m_cache.size()))
        return QVariant();
    const int row = index.row();
    const int column = index.column();
    const TColumnEh *col = m_columns->Items(column);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
        if (role == Qt::ToolTipRole && !col->WordWrap())
            return QVariant();
        return displayText(row, column);
    case Qt::CheckStateRole:
        if (!col->Checkbox())
            return QVariant();
        return cellValue(row, column).toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: {
        Qt::Alignment a = col->Alignment();
        if (!col->AlignmentAssigned() && IsNumericFieldType(m_cache[size_t(column)].type))
            a = Qt::AlignRight;
        return QVariant::fromValue(Qt::Alignment(a | Qt::AlignVCenter));
    }
    case Qt::ForegroundRole:
        return rowForeground(m_highlightPending && isPendingRow(row));
    case Qt::BackgroundRole:
        return rowBackground(false, row + 1);
    case RawValueRole: {
        if (m_cache[size_t(column)].hasKeyList)
            return displayText(row, column);
        const Variant v = cellValue(row, column);
        switch (v.type()) {
        case Variant::Empty:
        case Variant::Null:
            return QVariant();
        case Variant::Date: {
            const TDateTime d = v.toDate();
            const QDate date = QDate(1899, 12, 30).addDays(qint64(std::floor(d)));
            const double frac = d - std::floor(d);
            if (frac <= 0)
                return date;
            return QDateTime(date, QTime(0, 0).addMSecs(qint64(std::llround(frac * 86400000.0))));
        }
        case Variant::String:
            return v.toString();
        default:
            return QVariant::fromValue(v);
        }
    }
    case DisplayFormatRole:
        return col->DisplayFormat();
    default:
        return QVariant();
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole)
            return QString();
        return QVariant();
    }
    const TColumnEh *col = m_columns->Items(section);
    if (!col)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return col->Title().isEmpty() ? col->FieldName() : col->Title();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(col->TitleAlignment() | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// ================================================================ TDBGridEh

TDBGridEh::TDBGridEh(QWidget *parent)
    : QTableView(parent)
    , m_columns(new TColumnsEh(this))
    , m_model(new DataSetModel(m_columns, this))
    , m_frozen(new QTableView(this))
{
    setModel(m_model);
    auto *delegate = new TGridCellDelegate(this);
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

    m_frozen->setModel(m_model);
    m_frozen->setSelectionModel(selectionModel());
    m_frozen->setItemDelegate(delegate);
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
    m_frozen->viewport()->installEventFilter(this);
    m_frozen->hide();

    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(), &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(), &QAbstractSlider::setValue);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (m_applyingLayout)
            return;
        if (TColumnEh *c = m_columns->Items(section)) {
            m_applyingLayout = true;
            c->SetWidth(size);
            m_applyingLayout = false;
        }
        updateFrozen();
    });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) { emit titleClicked(section); });
    connect(m_frozen->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) { emit titleClicked(section); });
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { emit popupRequested(viewport()->mapToGlobal(pos)); });
    connect(m_frozen, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { emit popupRequested(m_frozen->viewport()->mapToGlobal(pos)); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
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

void TDBGridEh::syncCurrentFromDataSet()
{
    TADODataSet *ds = DataSet();
    if (!ds || ds->ControlsDisabled())
        return;
    const int row = ds->RecNo() - 1;
    if (row < 0 || row >= m_model->rowCount())
        return;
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

void TDBGridEh::applyColumn(int column)
{
    const TColumnEh *c = m_columns->Items(column);
    if (!c || m_applyingLayout)
        return;
    m_applyingLayout = true;
    setColumnHidden(column, !c->Visible());
    if (c->Visible())
        setColumnWidth(column, c->Width());
    m_applyingLayout = false;
}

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

void TDBGridEh::SetTitleButtons(bool on)
{
    m_titleButtons = on;
    horizontalHeader()->setSectionsClickable(on);
    m_frozen->horizontalHeader()->setSectionsClickable(on);
    updateSortIndicator();
}

void TDBGridEh::SetRowHeight(int height)
{
    verticalHeader()->setDefaultSectionSize(height);
    m_frozen->verticalHeader()->setDefaultSectionSize(height);
}

void TDBGridEh::SetFrozenCols(int count)
{
    m_frozenCols = std::max(0, count);
    updateFrozen();
}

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

void TDBGridEh::updateFrozen()
{
    const int n = std::min(m_frozenCols, m_model->columnCount());
    if (n <= 0) {
        m_frozen->hide();
        return;
    }
    for (int c = 0; c < m_model->columnCount(); ++c) {
        m_frozen->setColumnHidden(c, c >= n || isColumnHidden(c));
        if (c < n && !isColumnHidden(c))
            m_frozen->setColumnWidth(c, columnWidth(c));
    }
    m_frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    m_frozen->verticalHeader()->setFixedWidth(verticalHeader()->width());
    m_frozen->setGeometry(frameWidth(), frameWidth(), verticalHeader()->width() + frozenColumnsWidth(),
                          viewport()->height() + horizontalHeader()->height());
    m_frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
    m_frozen->show();
    m_frozen->raise();
}

void TDBGridEh::updateGeometries()
{
    QTableView::updateGeometries();
    if (m_frozen && m_frozen->isVisible())
        m_frozen->setGeometry(frameWidth(), frameWidth(), verticalHeader()->width() + frozenColumnsWidth(),
                              viewport()->height() + horizontalHeader()->height());
}

void TDBGridEh::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    updateFrozen();
}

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
        QTableView::scrollTo(index, hint);
        horizontalScrollBar()->setValue(saved);
        return;
    }
    QTableView::scrollTo(index, hint);
}

void TDBGridEh::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    QTableView::mouseDoubleClickEvent(event);
    if (index.isValid())
        emit dataRowDoubleClicked(index.row(), index.column());
}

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

// ================================================================ TGridCellDelegate

QColor TGridCellDelegate::backgroundColor(const QModelIndex &index, bool selected)
{
    const auto *model = qobject_cast<const DataSetModel *>(index.model());
    const TADODataSet *ds = model ? model->dataSet() : nullptr;
    const bool highlighted = selected && ds && ds->Active() && !ds->IsEmpty();
    return DataSetModel::rowBackground(highlighted, index.row() + 1);
}

QColor TGridCellDelegate::textColor(const QModelIndex &index)
{
    const QVariant fg = index.data(Qt::ForegroundRole);
    return fg.canConvert<QColor>() ? fg.value<QColor>() : QColor(Qt::black);
}

QRect TGridCellDelegate::textRect(const QRect &cell, bool wrap)
{
    return cell.adjusted(2, wrap ? 1 : 0, -2, 0);
}

bool TGridCellDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    const auto *model = qobject_cast<const DataSetModel *>(index.model());
    const TColumnEh *column = model ? model->columns()->Items(index.column()) : nullptr;
    if (event->type() != QEvent::ToolTip || !column || column->WordWrap() || column->Checkbox())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty() && QFontMetrics(option.font).horizontalAdvance(text) > textRect(option.rect, false).width())
        QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
    else
        QToolTip::hideText();
    return true;
}

QRect TGridCellDelegate::checkBoxRect(const QRect &cell)
{
    constexpr int size = 13;
    const int x = cell.width() < size ? cell.left() : cell.left() + (cell.width() - size) / 2;
    const int y = cell.height() < size ? cell.top() : cell.top() + (cell.height() - size) / 2;
    return QRect(x, y, size, size);
}

void TGridCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const DataSetModel *>(index.model());
    if (!model) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const TColumnEh *column = model->columns()->Items(index.column());
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    painter->save();
    painter->fillRect(option.rect, backgroundColor(index, selected));
    if (column && column->Checkbox()) {
        QStyleOptionButton box;
        box.rect = checkBoxRect(option.rect);
        box.state = QStyle::State_Enabled
                    | (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
    } else {
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!text.isEmpty()) {
            const Qt::Alignment align = index.data(Qt::TextAlignmentRole).value<Qt::Alignment>();
            const bool wrap = column && column->WordWrap();
            int flags = int(align & Qt::AlignHorizontal_Mask);
            flags |= wrap ? (Qt::TextWordWrap | Qt::AlignTop) : (Qt::TextSingleLine | Qt::AlignVCenter);
            painter->setClipRect(option.rect);
            painter->setFont(option.font);
            painter->setPen(textColor(index));
            const QRect room = textRect(option.rect, wrap);
            // One line too long for the cell is cut with an ellipsis (the
            // tool tip shows it whole).
            const QString shown = wrap ? text : QFontMetrics(option.font).elidedText(text, Qt::ElideRight, room.width());
            painter->drawText(room, flags, shown);
        }
    }
    painter->restore();
}
