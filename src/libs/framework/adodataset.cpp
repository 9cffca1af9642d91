/*
 * Wraps a recordset as a dataset with one current record: it opens it, moves through it, sorts,
 * filters and searches it, and tells listeners what changed. A recordset enters through
 * SetRecordset, which builds one TField for each column; a field holds only its index and reads
 * through the dataset from whichever record is current. Moves go to the recordset first, then set
 * the begin and end flags, then notify. Scans drive the recordset cursor directly, without
 * signals, and put it back by bookmark. Between DisableControls and the matching EnableControls no
 * signal is emitted.
 */
#include "adodataset.h"

#include <values/format.h>

#include <stdexcept>

namespace {

bool isDecimalType(int type)
{
    return type == ftDecimal || type == ftNumeric || type == ftCurrency;
}

// A decimal's digits without trailing zeros ("12.3400" -> "12.34", "5.00" -> "5").
QString trimDecimalText(QString text)
{
    // Whole numbers must leave here: stripping zeros from "100" would give "1".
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

} // namespace

// Display text, also used for text comparison in keyMatches. Null and empty both give an empty
// string, so callers that must tell null from "" have to test the value first.
QString FieldValueText(const Variant &v)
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

bool IsNumericFieldType(int t)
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

bool IsDateFieldType(int type)
{
    return type == ftDate || type == ftDBTimeStamp;
}

namespace {


// Locate's equality of a stored value and a key value.
bool keyMatches(const Variant &stored, int fieldType, const Variant &key, bool caseInsensitive)
{
    // A null key finds null values only; it does not match an empty string or zero.
    if (key.isEmptyOrNull())
        return stored.isEmptyOrNull();
    if (stored.isEmptyOrNull())
        return false;
    // Text comparison is the rule when the stored value is a string or the key is not a number,
    // with two exceptions for string keys below. A stored string "5.00" therefore does not match
    // the numeric key 5, whose text is "5".
    if (stored.type() == Variant::String || !key.isNumeric()) {
        // A string key on a date column is compared as a date, so its spelling need not equal the
        // stored value's text. A key that does not parse matches no row.
        if (IsDateFieldType(fieldType) && key.type() == Variant::String) {
            bool ok = false;
            const TDateTime d = key.toDate(&ok);
            return ok && stored.toDate() == d;
        }
        // A string key on a numeric value is compared by value: "5.0" finds 5. If the key is no
        // number, the text comparison below decides.
        if (stored.isNumeric() && key.type() == Variant::String) {
            bool ok = false;
            const double d = key.toDouble(&ok);
            if (ok)
                return VarCompareValue(stored, Variant(d)) == 0;
        }
        return QString::compare(FieldValueText(stored), FieldValueText(key),
                                caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
    }
    if (stored.isNumeric())
        return VarCompareValue(stored, key) == 0;
    return QString::compare(FieldValueText(stored), FieldValueText(key),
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
    return IsNumericFieldType(DataType());
}

// True only while the dataset delivers decimals unconverted; with EnableBCD off the same column
// reads as Double.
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
    return FieldValueText(Value());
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

// Takes over the recordset; null or a closed one leaves the dataset inactive. Fields are rebuilt
// before the signals go out, so listeners already see the new columns. TField pointers obtained
// earlier are destroyed here and must be fetched again.
void TADODataSet::SetRecordset(RecordsetPtr rs)
{
    m_rs = (rs && rs->isOpen()) ? std::move(rs) : nullptr;
    ++m_dataVersion;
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

// Record numbers start at 1; out of range returns false and changes nothing. Asking for the
// current number still clears the begin and end flags and notifies.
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
    // On the last record the cursor stays put and only the end flag is raised, without a signal.
    // With 3 rows, Next on row 3 leaves RecNo at 3 and Eof true, so a loop until Eof visits each
    // row once and the last one stays readable.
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
    // Mirror of Next: on row 1 only the begin flag changes.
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
    // The bookmark is taken before sorting because the record's position may change; restoring it
    // keeps the same record current.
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
    // The current record may not pass the new filter; the first remaining one then becomes
    // current.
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
    // Names are resolved before the cursor moves, so an unknown field fails without disturbing the
    // position.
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
    // One field accepts a plain value or an array of one; several fields need an array with
    // exactly one value for each, in the order of the names.
    auto keyAt = [&](size_t i) -> const Variant & {
        return fields.size() == 1 && !keyValues.isArray() ? keyValues : keyValues.at(int(i));
    };
    if (fields.size() == 1 && keyValues.isArray() && keyValues.count() != 1)
        return false;

    // Linear search from the first row of the current view. Only a hit notifies; a miss returns to
    // the saved record with the flags untouched.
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

// Null for an unknown name, where FieldByName throws.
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
    // Without a current record every field reads as null.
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
    // Stored decimals now read as another type, so the data counts as changed even though the
    // recordset is the same.
    ++m_dataVersion;
    notifyReset();
}

void TADODataSet::DisableControls()
{
    ++m_disableCount;
}

// Calls nest, and only the outermost one emits; a surplus call is ignored.
void TADODataSet::EnableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0)
        return;
    // The flag is cleared before emitting, so a handler that disables and enables again does not
    // repeat the reset.
    if (m_resetPending) {
        m_resetPending = false;
        emit dataReset();
    }
    // Sent even if no move took place, since notifyCurrent drops moves while disabled instead of
    // recording them.
    emit currentChanged();
}

// Bookmarks of the rows in the current sort and filter order. The cursor is moved for the walk and
// restored afterwards.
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
    // Assigning the same dataset again emits nothing; otherwise the pointer is set first, so
    // handlers already find the new dataset.
    if (m_dataSet == dataSet)
        return;
    m_dataSet = dataSet;
    emit dataSetChanged();
}
