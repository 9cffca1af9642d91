// The list grid's model: the row index of bookmarks, the values read
// through a clone of the recordset, the texts cells show, and the texts a
// find tests.
#include "dbgridmodel.h"

#include <controls/gridroles.h>
#include <values/format.h>

#include <QDate>
#include <QDateTime>
#include <QSignalBlocker>

#include <cmath>
#include <cstdio>

namespace {

// "yyyy-MM-dd", with " hh:mm:ss" when there is a time of day. Computed from
// the day count: going through a local QDateTime costs a time-zone lookup
// per cell, which a find over 100,000 rows cannot afford.
QString dateText(TDateTime d)
{
    // NaN, the infinities and anything beyond 3,000,000 days from day 0 give an empty text. The
    // test has to come first: converting such a double to an integer further down would be
    // undefined.
    if (!std::isfinite(d) || std::fabs(d) > 3e6)
        return QString();
    double days = std::floor(d);
    // The whole days and the time of day are split here: 45000.75 gives day 45000 and 64,800,000
    // ms, shown as "2023-03-15 18:00:00".
    qint64 msecs = std::llround((d - days) * 86400000.0);
    // Rounding can fill the day: a fraction less than half a millisecond below 1 becomes
    // 86,400,000 ms, which is carried into the next day at midnight.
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

DataSetModel::DataSetModel(TColumnsEh *columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_columns(columns)
{
    // m_cache runs parallel to the columns by index, so a change of structure needs a full reload,
    // while a change within one column refreshes just its entry, its header and its cells.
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
    // Without this, a reset of the previous dataset would go on reloading this model.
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
    // Naming only the foreground role keeps this a repaint of text colours; a model reset would
    // also drop the view's selection.
    if (!m_rows.empty() && columnCount() > 0)
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, columnCount() - 1), {Qt::ForegroundRole});
}

void DataSetModel::setMutedField(const QString &name)
{
    // The name is turned into a field index only in reload(), so the reload is what makes it take
    // effect.
    m_mutedName = name;
    reload();
}

void DataSetModel::reload()
{
    // Rows, reader and column cache change together between begin and end; a view that read them
    // halfway would pair new rows with old columns.
    beginResetModel();
    // The texts of other values go with them.
    if (!m_dataSet || m_dataSet->DataVersion() != m_findTextsVersion)
        m_findTexts.clear();
    m_rows.clear();
    m_reader.reset();
    m_stateField = -1;
    m_mutedField = -1;
    m_enableBCD = true;
    if (m_dataSet && m_dataSet->Active()) {
        // m_rows holds the view's order and the reader the stored records, so a row number means
        // nothing to the reader until it is turned into its bookmark.
        m_rows = m_dataSet->ViewBookmarks();
        m_reader = m_dataSet->Recordset()->clone(true);
        m_stateField = m_reader->fieldIndex(QStringLiteral("L_XGBZ"));
        if (!m_mutedName.isEmpty())
            m_mutedField = m_reader->fieldIndex(m_mutedName);
        m_enableBCD = m_dataSet->EnableBCD();
        // Needs the new reader, and has to run before rebuildColumnCache() because it may change
        // the number of columns.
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
        // Names are compared position by position, so the same fields in another order also lead
        // to new columns.
        bool same = true;
        for (int f = 0; f < m_reader->fieldCount() && same; ++f)
            same = m_columns->Items(f)->FieldName() == m_reader->fieldDef(f).name;
        if (same)
            return;
    }
    // structureChanged is connected to reload(); if Clear() or Add() emitted it here, reload()
    // would start again inside its own reset. Other listeners on m_columns hear nothing of the
    // change either.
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
    // columnCount() reports the size of this cache, and the bounds checks use it too, so it must
    // hold exactly one entry per column.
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
    // insert() replaces an earlier entry, so walking backwards lets the first of duplicate keys
    // win: keys 1, 2, 1 with picks A, B, C end as 1 = A and 2 = B. A key without a pick gets an
    // empty caption.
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
    // The reader moves only when it stands on another record, so reading the cells of one row one
    // after another positions it once. A bookmark it cannot go to reads as Null.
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
    // With a key list the captions alone decide: a value that is not among the keys shows as
    // empty, not as its raw value.
    if (cc.hasKeyList)
        return value.isEmptyOrNull() ? QString() : cc.keyToCaption.value(FieldValueText(value));
    if (value.isEmptyOrNull())
        return QString();
    // Type 0 means the column has no known field type, and then the value's own type decides.
    // Dates are kept out here so that they reach dateText() below.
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
    // Requests that cannot be answered get this shared empty object, so the returned reference
    // always refers to something that exists.
    static const CellTexts none;
    if (!m_dataSet || column < 0 || column >= int(m_cache.size()))
        return none;
    // The version is stamped only here. reload() merely compares it, so a reload at an unchanged
    // version keeps the texts already made.
    if (m_findTextsVersion != m_dataSet->DataVersion()) {
        m_findTexts.clear();
        m_findTextsVersion = m_dataSet->DataVersion();
    }
    const TColumnEh *col = m_columns->Items(column);
    // The key is built from what the column shows, not from its position, so a moved column finds
    // its texts again and two columns showing the same thing share them. The separator keeps
    // neighbouring parts from running together: "AB" + "C" differs from "A" + "BC".
    const QChar sep(0x1f);
    const QString shows = col->FieldName() + sep + col->DisplayFormat() + sep + col->KeyList().join(sep) + sep
        + col->PickList().join(sep);
    // Creates an entry with made = false when the key is new. The reference points into the hash,
    // and a later insert or clear may end it, so use it before asking for another column.
    CellTexts &t = m_findTexts[shows];
    const int field = m_cache[size_t(column)].field;
    if (t.made || !m_reader)
        return t;
    // Every stored row in stored order (the reader has no sort or filter):
    // a later filter that shows other rows finds their texts made.
    const bool numeric = IsNumericFieldType(m_cache[size_t(column)].type);
    // The walk below moves the reader that rawValue() also uses. When it stood on no record, it is
    // left at the end, which does no harm because rawValue() checks the position before it reads.
    const Bookmark keep = m_reader->bookmark();
    for (m_reader->moveFirst(); !m_reader->eof(); m_reader->moveNext()) {
        const size_t bm = size_t(m_reader->bookmark());
        // Both vectors are indexed by bookmark, not by row, and grow together: bookmarks 0, 1 and
        // 5 give size 6 with empty texts at 2 to 4.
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
    // Set even when there were no records, so an empty recordset is not walked again.
    t.made = true;
    return t;
}

bool DataSetModel::isPendingRow(int row) const
{
    return m_stateField >= 0 && rawValue(row, m_stateField).toInt() != 0;
}

bool DataSetModel::isMutedRow(int row) const
{
    // The opposite sense of isPendingRow(): here 0 marks the row. Without a muted field no row is
    // grey.
    return m_mutedField >= 0 && rawValue(row, m_mutedField).toInt() == 0;
}

// The highlight goes before the banding. recNo counts from 1, so the first row is white and the
// second tinted.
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
        // Only word-wrapped columns answer with a tool tip here; for the others
        // TGridCellDelegate::helpEvent() shows the text when it is cut.
        if (role == Qt::ToolTipRole && !col->WordWrap())
            return QVariant();
        return displayText(row, column);
    case Qt::CheckStateRole:
        if (!col->Checkbox())
            return QVariant();
        return cellValue(row, column).toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: {
        Qt::Alignment a = col->Alignment();
        // Numbers go to the right unless the column was given an alignment of its own.
        if (!col->AlignmentAssigned() && IsNumericFieldType(m_cache[size_t(column)].type))
            a = Qt::AlignRight;
        return QVariant::fromValue(Qt::Alignment(a | Qt::AlignVCenter));
    }
    case Qt::ForegroundRole:
        // Grey wins over red when a row is both muted and pending.
        if (isMutedRow(row))
            return QColor(Qt::gray);
        return rowForeground(m_highlightPending && isPendingRow(row));
    case Qt::BackgroundRole:
        // The model knows nothing of the selection; the painter asks rowBackground() itself with
        // the highlighted flag.
        return rowBackground(false, row + 1);
    case RawValueRole: {
        // A column with a key list hands out its caption as text, since the stored value is only
        // the key.
        if (m_cache[size_t(column)].hasKeyList)
            return displayText(row, column);
        const Variant v = cellValue(row, column);
        switch (v.type()) {
        case Variant::Empty:
        case Variant::Null:
            return QVariant();
        case Variant::Date: {
            const TDateTime d = v.toDate();
            double days = std::floor(d);
            qint64 msecs = std::llround((d - days) * 86400000.0);
            // A time within half a millisecond of midnight is the next day's
            // start, as dateText shows it.
            if (msecs >= 86400000) {
                days += 1;
                msecs -= 86400000;
            }
            const QDate date = QDate(1899, 12, 30).addDays(qint64(days));
            // Without a time of day the result is a plain QDate: 45000.0 gives a date, 45000.75 a
            // QDateTime at 18:00.
            if (msecs <= 0)
                return date;
            return QDateTime(date, QTime(0, 0).addMSecs(int(msecs)));
        }
        case Variant::String:
            return v.toString();
        default:
            // The remaining types stay wrapped as Variant, so a receiver has to take them out as
            // Variant.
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
        // Columns made by makeAutoColumns() are given a field name but no title, so the name
        // serves as their heading.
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
    // Without ItemIsEditable views open no editor, although data() answers EditRole.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
