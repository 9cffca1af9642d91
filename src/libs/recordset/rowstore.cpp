// RowStore: a recordset's cells by column, each in its type's fixed width.
#include "rowstore_p.h"

#include <cstring>
#include <limits>

namespace {

qint64 bitsOf(double d)
{
    qint64 b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

double doubleOf(qint64 b)
{
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

} // namespace

RowStore::Kind RowStore::kindOf(int fieldType)
{
    switch (fieldType) {
    case ftSmallInt:
    case ftInteger: return Kind::Int32;
    case ftBigInt: return Kind::Int64;
    case ftCurrency: return Kind::Currency;
    case ftDecimal:
    case ftNumeric: return Kind::Decimal;
    case ftDouble: return Kind::Double;
    case ftDate:
    case ftDBTimeStamp: return Kind::Date;
    case ftBoolean: return Kind::Bool;
    case ftVarChar:
    case ftLongVarChar:
    case ftVarWChar:
    case ftLongVarWChar: return Kind::Text;
    default: return Kind::Whole;
    }
}

void RowStore::setFields(const QVector<FieldDef> &fields)
{
    Q_ASSERT(m_rows == 0);
    m_cols.clear();
    m_cols.resize(size_t(fields.size()));
    for (int i = 0; i < fields.size(); ++i)
        m_cols[size_t(i)].kind = kindOf(fields[i].type);
}

qint32 RowStore::textIndex(Column &c, const QString &s)
{
    // The pool holds the characters of every entry, so where they are names
    // one text for as long as the column lives.
    const auto at = reinterpret_cast<quintptr>(s.constData());
    Column::Seen &slot = c.seen[(at >> 4 ^ at >> 10) % c.seen.size()];
    if (slot.text == s.constData() && slot.size == s.size() && slot.index >= 0)
        return slot.index;
    const qint32 index = qint32(c.pool.size());
    c.pool.push_back(s);
    slot = {c.pool.back().constData(), s.size(), index};
    return index;
}

// Stores v in row of c, whose tags and values reach that row already.
void RowStore::put(Column &c, size_t row, const Variant &v)
{
    if (!c.aside.empty())
        c.aside.erase(row);
    quint8 tag = kValue;
    switch (v.type()) {
    case Variant::Empty: c.tags[row] = kEmpty; return;
    case Variant::Null: c.tags[row] = kNull; return;
    case Variant::Int:
        if (c.kind == Kind::Int64) {
            c.wide[row] = v.toInt64();
        } else if (c.kind == Kind::Int32 && v.toInt64() >= std::numeric_limits<qint32>::min()
                   && v.toInt64() <= std::numeric_limits<qint32>::max()) {
            c.narrow[row] = qint32(v.toInt64());
        } else {
            tag = kAside;
        }
        break;
    case Variant::Currency:
        if (c.kind == Kind::Currency)
            c.wide[row] = v.currencyScaled();
        else
            tag = kAside;
        break;
    case Variant::Decimal: {
        const __int128 m = v.decimalMantissa();
        if (c.kind == Kind::Decimal && m >= std::numeric_limits<qint64>::min() && m <= std::numeric_limits<qint64>::max()) {
            c.wide[row] = qint64(m);
            tag = quint8(kValue + v.decimalScale());
        } else {
            tag = kAside;
        }
        break;
    }
    case Variant::Double:
        if (c.kind == Kind::Double)
            c.wide[row] = bitsOf(v.toDouble());
        else
            tag = kAside;
        break;
    case Variant::Date:
        if (c.kind == Kind::Date)
            c.wide[row] = bitsOf(v.toDate());
        else
            tag = kAside;
        break;
    case Variant::Bool:
        if (c.kind == Kind::Bool)
            c.narrow[row] = v.toBool() ? 1 : 0;
        else
            tag = kAside;
        break;
    case Variant::String:
        if (c.kind == Kind::Text)
            c.narrow[row] = textIndex(c, v.toString());
        else
            tag = kAside;
        break;
    default:
        tag = kAside;
        break;
    }
    if (tag == kAside)
        c.aside[row] = v;
    c.tags[row] = tag;
}

Variant RowStore::get(size_t row, int field) const
{
    const Column &c = m_cols[size_t(field)];
    const quint8 tag = c.tags[row];
    switch (tag) {
    case kEmpty: return Variant();
    case kNull: return Variant::null();
    case kAside: return c.aside.at(row);
    default: break;
    }
    switch (c.kind) {
    case Kind::Int32: return Variant(qint64(c.narrow[row]));
    case Kind::Int64: return Variant(c.wide[row]);
    case Kind::Currency: return Variant::fromCurrencyScaled(c.wide[row]);
    case Kind::Decimal: return Variant::fromDecimalScaled(c.wide[row], tag - kValue);
    case Kind::Double: return Variant(doubleOf(c.wide[row]));
    case Kind::Date: return Variant::fromDate(doubleOf(c.wide[row]));
    case Kind::Bool: return Variant(c.narrow[row] != 0);
    case Kind::Text: return Variant(c.pool[size_t(c.narrow[row])]);
    case Kind::Whole: break;
    }
    return Variant();
}

void RowStore::set(size_t row, int field, const Variant &v)
{
    put(m_cols[size_t(field)], row, v);
}

void RowStore::append(const Variant *cells)
{
    const size_t row = m_rows;
    for (size_t i = 0; i < m_cols.size(); ++i) {
        Column &c = m_cols[i];
        c.tags.push_back(kNull);
        switch (c.kind) {
        case Kind::Int32:
        case Kind::Bool:
        case Kind::Text: c.narrow.push_back(0); break;
        case Kind::Whole: break;
        default: c.wide.push_back(0); break;
        }
        put(c, row, cells[i]);
    }
    ++m_rows;
}

void RowStore::reserve(size_t rows)
{
    for (Column &c : m_cols) {
        c.tags.reserve(m_rows + rows);
        switch (c.kind) {
        case Kind::Int32:
        case Kind::Bool:
        case Kind::Text: c.narrow.reserve(m_rows + rows); break;
        case Kind::Whole: break;
        default: c.wide.reserve(m_rows + rows); break;
        }
    }
}

void RowStore::squeeze()
{
    for (Column &c : m_cols) {
        c.tags.shrink_to_fit();
        c.narrow.shrink_to_fit();
        c.wide.shrink_to_fit();
        c.pool.shrink_to_fit();
    }
}

void RowStore::clear()
{
    for (Column &c : m_cols) {
        const Kind kind = c.kind;
        c = Column();
        c.kind = kind;
    }
    m_rows = 0;
}
