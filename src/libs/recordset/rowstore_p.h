#pragma once

// Internal to wssgq_recordset: the cells of a recordset's rows, kept by
// column in the fixed width of the column's type, never a heap object a cell.

#include "recordset.h"

#include <array>
#include <unordered_map>
#include <vector>

// Every column holds a tag byte a row (Empty, Null, a value elsewhere, or a
// value here: for a decimal, its scale too) and a value of its kind's width:
// 4 bytes for integers, booleans and texts (an index into the column's pool,
// where a text shared by several cells, as a document's reader shares equal
// texts, is one entry), 8 for big integers, currencies, decimals of up
// to 18 digits, doubles and dates. A value the width does not hold (another
// type than the field's, a longer decimal, bytes) is kept whole aside.
// A row's index is its bookmark; rows are only ever appended.
class RowStore
{
public:
    // Only while there are no rows.
    void setFields(const QVector<FieldDef> &fields);
    int width() const { return int(m_cols.size()); }
    size_t size() const { return m_rows; }

    Variant get(size_t row, int field) const;
    void set(size_t row, int field, const Variant &v);
    // A row of width() cells.
    void append(const Variant *cells);
    // Room for rows more rows, so that a load of a known size never grows.
    void reserve(size_t rows);
    // Gives back what growing left unused: for when a load is done.
    void squeeze();
    void clear();

private:
    enum class Kind : quint8 { Int32, Int64, Currency, Decimal, Double, Date, Bool, Text, Whole };
    enum Tag : quint8 { kEmpty, kNull, kAside, kValue }; // a decimal's tag is kValue + its scale
    struct Column
    {
        Kind kind = Kind::Whole;
        std::vector<quint8> tags;
        std::vector<qint32> narrow; // Int32, Bool, Text
        std::vector<qint64> wide;   // Int64, Currency, Decimal, Double, Date (their bits)
        std::vector<QString> pool; // Text: the texts, by index
        // The pool's entries of texts stored lately, by where their
        // characters are: a text shared with one of them is that entry.
        struct Seen
        {
            const QChar *text = nullptr;
            qsizetype size = 0;
            qint32 index = -1;
        };
        std::array<Seen, 64> seen{};
        std::unordered_map<size_t, Variant> aside;
    };
    static Kind kindOf(int fieldType);
    void put(Column &c, size_t row, const Variant &v);
    qint32 textIndex(Column &c, const QString &s);

    std::vector<Column> m_cols;
    size_t m_rows = 0;
};
