#include "adodataset.h"

#include "format.h"
#include "gridroles.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QSignalBlocker>

#include <cmath>
#include <cstdio>

#include <stdexcept>

namespace {

bool isDecimalType(int type)
{
    return type == ftDecimal || type == ftNumeric || type == ftCurrency;
}

bool isDateType(int type)
{
    return type == ftDate || type == ftDBTimeStamp;
}

// A decimal's digits without trailing zeros ("12.3400" -> "12.34", "5.00" -> "5").
QString trimDecimalText(QString text)
{
    if (!text.contains(QLatin1Char('.')))
        return text;
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char('0'))
        --end;
    if (end > 0 && text.at(end - 1) == QLatin1Char('.'))
        --end;
    text.truncate(end);
    return text;
}

// The plain text of a value (Delphi AsString of the field).
QString plainText(const Variant &v)
{
    switch (v.type()) {
    case Variant::Empty:
    case Variant::Null:
        return QString();
    case Variant::Double:
    case Variant::Currency:
        return FloatToStr(v.toDouble());
    case Variant::Decimal:
        return trimDecimalText(v.toString());
    default:
        return v.toString();
    }
}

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

// Locate's equality of a stored value and a key value.
bool keyMatches(const Variant &stored, int fieldType, const Variant &key, bool caseInsensitive)
{
    if (key.isEmptyOrNull())
        return stored.isEmptyOrNull();
    if (stored.isEmptyOrNull())
        return false;
    if (stored.type() == Variant::String || !key.isNumeric()) {
        if (isDateType(fieldType) && key.type() == Variant::String) {
            bool ok = false;
            const TDateTime d = key.toDate(&ok);
            return ok && stored.toDate() == d;
        }
        if (stored.isNumeric() && key.type() == Variant::String) {
            bool ok = false;
            const double d = key.toDouble(&ok);
            if (ok)
                return VarCompareValue(stored, Variant(d)) == 0;
        }
        return QString::compare(plainText(stored), plainText(key),
                                caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
    }
    if (stored.isNumeric())
        return VarCompareValue(stored, key) == 0;
    return QString::compare(plainText(stored), plainText(key),
                            caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}

} // namespace

// ---------------------------------------------------------------- TField

const QString &TField::FieldName() const
{
    return m_dataSet->Recordset()->fieldDef(m_index).name;
}

int TField::DataType() const
{
    return m_dataSet->Recordset()->fieldDef(m_index).type;
}

int TField::NumericScale() const
{
    return m_dataSet->Recordset()->fieldDef(m_index).numericScale;
}

bool TField::IsNumeric() const
{
    return DataSetModel::isNumericType(DataType());
}

bool TField::IsBCD() const
{
    return m_dataSet->EnableBCD() && isDecimalType(DataType());
}

bool TField::IsNull() const
{
    return Value().isEmptyOrNull();
}

Variant TField::Value() const
{
    return m_dataSet->FieldValue(m_index);
}

QString TField::AsString() const
{
    return plainText(Value());
}

int TField::AsInteger() const
{
    return Value().toInt();
}

double TField::AsFloat() const
{
    return Value().toDouble();
}

// ---------------------------------------------------------------- TADODataSet

TADODataSet::TADODataSet(QObject *parent)
    : QObject(parent)
{
}

TADODataSet::~TADODataSet() = default;

void TADODataSet::SetRecordset(RecordsetPtr rs)
{
    m_rs = (rs && rs->isOpen()) ? std::move(rs) : nullptr;
    rebuildFields();
    if (m_rs)
        m_rs->moveFirst();
    m_bof = true;
    m_eof = IsEmpty();
    notifyReset();
}

void TADODataSet::rebuildFields()
{
    m_fields.clear();
    if (!m_rs)
        return;
    const int n = m_rs->fieldCount();
    m_fields.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        auto f = std::make_unique<TField>(this, i);
        if (Recordset::Field *rf = m_rs->field(i))
            f->SetHidden(rf->property(QStringLiteral("HIDDENCOLUMN")).toBool());
        m_fields.push_back(std::move(f));
    }
}

bool TADODataSet::Active() const
{
    return m_rs && m_rs->isOpen();
}

bool TADODataSet::IsEmpty() const
{
    return RecordCount() == 0;
}

int TADODataSet::RecordCount() const
{
    return Active() ? m_rs->recordCount() : 0;
}

int TADODataSet::RecNo() const
{
    if (!Active())
        return 0;
    const int pos = m_rs->absolutePosition();
    return pos > 0 ? pos : 0;
}

bool TADODataSet::SetRecNo(int recNo)
{
    if (!Active() || recNo < 1 || recNo > RecordCount())
        return false;
    if (recNo != RecNo())
        m_rs->setAbsolutePosition(recNo);
    m_bof = m_eof = false;
    notifyCurrent();
    return true;
}

void TADODataSet::First()
{
    if (!Active())
        return;
    m_rs->moveFirst();
    m_bof = true;
    m_eof = IsEmpty();
    notifyCurrent();
}

void TADODataSet::Last()
{
    if (!Active())
        return;
    m_rs->moveLast();
    m_eof = true;
    m_bof = IsEmpty();
    notifyCurrent();
}

void TADODataSet::Next()
{
    if (!Active() || IsEmpty())
        return;
    if (RecNo() >= RecordCount()) {
        m_eof = true;
        return;
    }
    m_rs->moveNext();
    m_bof = m_eof = false;
    notifyCurrent();
}

void TADODataSet::Prior()
{
    if (!Active() || IsEmpty())
        return;
    if (RecNo() <= 1) {
        m_bof = true;
        return;
    }
    m_rs->movePrevious();
    m_bof = m_eof = false;
    notifyCurrent();
}

bool TADODataSet::Eof() const
{
    return m_eof || IsEmpty();
}

bool TADODataSet::Bof() const
{
    return m_bof || IsEmpty();
}

Bookmark TADODataSet::GetBookmark() const
{
    return Active() ? m_rs->bookmark() : Bookmark(-1);
}

bool TADODataSet::GotoBookmark(Bookmark bookmark)
{
    if (!Active() || !m_rs->setBookmark(bookmark))
        return false;
    m_bof = m_eof = false;
    notifyCurrent();
    return true;
}

QString TADODataSet::Sort() const
{
    return Active() ? m_rs->sort() : QString();
}

bool TADODataSet::SetSort(const QString &sort)
{
    if (!Active())
        return false;
    const Bookmark current = m_rs->bookmark();
    if (!m_rs->setSort(sort))
        return false;
    if (current < 0 || !m_rs->setBookmark(current))
        m_rs->moveFirst();
    m_bof = m_eof = false;
    notifyReset();
    return true;
}

QString TADODataSet::Filter() const
{
    return Active() ? m_rs->filter() : QString();
}

bool TADODataSet::SetFilter(const QString &filter)
{
    if (!Active())
        return false;
    const Bookmark current = m_rs->bookmark();
    if (!m_rs->setFilter(filter))
        return false;
    if (current < 0 || !m_rs->setBookmark(current))
        m_rs->moveFirst();
    m_bof = true;
    m_eof = IsEmpty();
    notifyReset();
    return true;
}

bool TADODataSet::Locate(const QString &fieldNames, const Variant &keyValues, bool caseInsensitive)
{
    QStringList names = fieldNames.split(QLatin1Char(';'));
    for (QString &n : names)
        n = n.trimmed();
    return Locate(names, keyValues, caseInsensitive);
}

bool TADODataSet::Locate(const QStringList &fieldNames, const Variant &keyValues, bool caseInsensitive)
{
    if (!Active() || IsEmpty() || fieldNames.isEmpty())
        return false;
    std::vector<int> fields;
    std::vector<int> types;
    for (const QString &name : fieldNames) {
        const int i = m_rs->fieldIndex(name);
        if (i < 0)
            return false;
        fields.push_back(i);
        types.push_back(m_rs->fieldDef(i).type);
    }
    if (fields.size() > 1 && (!keyValues.isArray() || keyValues.count() != int(fields.size())))
        return false;
    auto keyAt = [&](size_t i) -> const Variant & {
        return fields.size() == 1 && !keyValues.isArray() ? keyValues : keyValues.at(int(i));
    };
    if (fields.size() == 1 && keyValues.isArray() && keyValues.count() != 1)
        return false;

    const Bookmark saved = m_rs->bookmark();
    for (m_rs->moveFirst(); !m_rs->eof(); m_rs->moveNext()) {
        bool all = true;
        for (size_t i = 0; i < fields.size() && all; ++i)
            all = keyMatches(m_rs->value(fields[i]), types[i], keyAt(i), caseInsensitive);
        if (all) {
            m_bof = m_eof = false;
            notifyCurrent();
            return true;
        }
    }
    if (saved < 0 || !m_rs->setBookmark(saved))
        m_rs->moveFirst();
    return false;
}

TField *TADODataSet::Fields(int index) const
{
    return index >= 0 && index < FieldCount() ? m_fields[size_t(index)].get() : nullptr;
}

TField *TADODataSet::FindField(const QString &name) const
{
    return m_rs ? Fields(m_rs->fieldIndex(name)) : nullptr;
}

TField *TADODataSet::FieldByName(const QString &name) const
{
    TField *f = FindField(name);
    if (!f)
        throw std::invalid_argument(QStringLiteral("Field '%1' not found").arg(name).toStdString());
    return f;
}

Variant TADODataSet::FieldValue(int fieldIndex) const
{
    if (!Active() || m_rs->bof() || m_rs->eof())
        return Variant::null();
    return readValue(m_rs->value(fieldIndex), m_enableBCD);
}

Variant TADODataSet::readValue(const Variant &stored, bool enableBCD)
{
    if (!enableBCD && (stored.type() == Variant::Decimal || stored.type() == Variant::Currency))
        return Variant(stored.toDouble());
    return stored;
}

void TADODataSet::SetEnableBCD(bool on)
{
    if (m_enableBCD == on)
        return;
    m_enableBCD = on;
    notifyReset();
}

void TADODataSet::DisableControls()
{
    ++m_disableCount;
}

void TADODataSet::EnableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0)
        return;
    if (m_resetPending) {
        m_resetPending = false;
        emit dataReset();
    }
    emit currentChanged();
}

std::vector<Bookmark> TADODataSet::ViewBookmarks() const
{
    std::vector<Bookmark> rows;
    if (!Active())
        return rows;
    rows.reserve(size_t(m_rs->recordCount()));
    const Bookmark saved = m_rs->bookmark();
    for (m_rs->moveFirst(); !m_rs->eof(); m_rs->moveNext())
        rows.push_back(m_rs->bookmark());
    if (saved < 0 || !m_rs->setBookmark(saved))
        m_rs->moveFirst();
    return rows;
}

void TADODataSet::notifyReset()
{
    if (m_disableCount > 0) {
        m_resetPending = true;
        return;
    }
    emit dataReset();
    emit currentChanged();
}

void TADODataSet::notifyCurrent()
{
    if (m_disableCount == 0)
        emit currentChanged();
}

// ---------------------------------------------------------------- TDataSource

void TDataSource::SetDataSet(TADODataSet *dataSet)
{
    if (m_dataSet == dataSet)
        return;
    m_dataSet = dataSet;
    emit dataSetChanged();
}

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
        return value.isEmptyOrNull() ? QString() : cc.keyToCaption.value(plainText(value));
    if (value.isEmptyOrNull())
        return QString();
    if (isNumericType(cc.type) || (cc.type == 0 && value.isNumeric() && value.type() != Variant::Date)) {
        const QString mask = m_columns->Items(column)->DisplayFormat();
        if (!mask.isEmpty() && value.type() != Variant::Bool)
            return FormatFloat(mask, value.toDouble());
        return plainText(value);
    }
    if (isDateType(cc.type) || value.type() == Variant::Date)
        return dateText(value.toDate());
    return plainText(value);
}

QString DataSetModel::displayText(int row, int column) const
{
    return displayTextOf(column, cellValue(row, column));
}

bool DataSetModel::isPendingRow(int row) const
{
    return m_stateField >= 0 && rawValue(row, m_stateField).toInt() != 0;
}

QString DataSetModel::plainText(const Variant &value)
{
    return ::plainText(value);
}

bool DataSetModel::isNumericType(int t)
{
    switch (t) {
    case ftSmallInt:
    case ftInteger:
    case ftDouble:
    case ftCurrency:
    case ftDecimal:
    case ftBigInt:
    case ftNumeric:
        return true;
    default:
        return false;
    }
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
        if (!col->AlignmentAssigned() && isNumericType(m_cache[size_t(column)].type))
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
