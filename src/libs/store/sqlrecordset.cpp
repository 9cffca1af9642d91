#include "sqlrecordset.h"

#include "storecontext.h"
#include <values/datetime.h>

#include <QDate>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <cstring>

FieldDef intField(const QString &name)
{
    FieldDef f;
    f.name = name;
    f.type = ftInteger;
    return f;
}

FieldDef textField(const QString &name, int maxLength)
{
    FieldDef f;
    f.name = name;
    f.type = ftVarWChar;
    f.maxLength = maxLength;
    return f;
}

FieldDef decimalField(const QString &name, int precision, int scale)
{
    FieldDef f;
    f.name = name;
    f.type = ftNumeric;
    f.precision = precision;
    f.numericScale = scale;
    return f;
}

FieldDef dateField(const QString &name)
{
    FieldDef f;
    f.name = name;
    f.type = ftDate;
    return f;
}

namespace {

// One value of a row as the statement gives it.
struct Cell
{
    enum Kind { Null, Integer, Text, Other } kind = Null;
    qint64 integer = 0;
    const char *utf8 = nullptr; // Text: valid until the next row
    qsizetype n = 0;
    QVariant other;
    QByteArray buffer; // Text read from a QVariant

    QVariant variant() const
    {
        switch (kind) {
        case Null: return QVariant();
        case Integer: return QVariant(integer);
        case Text: return QVariant(QString::fromUtf8(utf8, n));
        case Other: return other;
        }
        return QVariant();
    }
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The exact text a decimal field holds already (sign only when not zero,
// no leading zeros, exactly scale decimals): as the field's value writes it.
bool isCanonicalDecimal(const char *s, qsizetype n, int scale)
{
    qsizetype k = 0;
    const bool negative = n > 0 && s[0] == '-';
    if (negative)
        ++k;
    const qsizetype wholeStart = k;
    while (k < n && isDigit(s[k]))
        ++k;
    const qsizetype whole = k - wholeStart;
    if (whole == 0 || (whole > 1 && s[wholeStart] == '0'))
        return false;
    bool nonZero = false;
    for (qsizetype i = wholeStart; i < k; ++i)
        nonZero = nonZero || s[i] != '0';
    if (scale > 0) {
        if (k >= n || s[k] != '.')
            return false;
        ++k;
        for (int i = 0; i < scale; ++i, ++k) {
            if (k >= n || !isDigit(s[k]))
                return false;
            nonZero = nonZero || s[k] != '0';
        }
    }
    return k == n && (!negative || nonZero);
}

// 'yyyy-MM-dd' (anything may follow) as a date; invalid when it is not one.
QDate isoDate(const char *s, qsizetype n)
{
    if (n < 10 || s[4] != '-' || s[7] != '-')
        return QDate();
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!isDigit(s[i]))
            return QDate();
    const auto num = [s](int i, int len) {
        int v = 0;
        for (int k = 0; k < len; ++k)
            v = v * 10 + (s[i + k] - '0');
        return v;
    };
    return QDate(num(0, 4), num(5, 2), num(8, 2));
}

// Writes cell as field f's value, converted as a recordset field converts
// what it is given.
void writeCell(RowsetXmlWriter &w, int i, const FieldDef &f, const Cell &c)
{
    if (c.kind == Cell::Null)
        return;
    switch (f.type) {
    case ftSmallInt:
    case ftInteger:
    case ftBigInt:
        w.integer(i, c.kind == Cell::Integer ? c.integer : c.variant().toLongLong());
        return;
    case ftDouble:
        w.value(i, Variant(c.variant().toDouble()));
        return;
    case ftNumeric:
    case ftDecimal:
        if (c.kind == Cell::Text && isCanonicalDecimal(c.utf8, c.n, f.numericScale)) {
            w.plain(i, c.utf8, c.n);
        } else {
            const QByteArray text = c.kind == Cell::Text ? QByteArray::fromRawData(c.utf8, c.n) : c.variant().toString().toUtf8();
            w.value(i, Variant::fromDecimalUtf8(text.constData(), text.size(), f.numericScale));
        }
        return;
    case ftDate:
    case ftDBTimeStamp: {
        QDate d;
        if (c.kind == Cell::Text && c.n > 0 && c.utf8[0] > ' ')
            d = isoDate(c.utf8, c.n);
        if (d.isValid()) {
            // The date as written: its own digits and midnight.
            char written[19];
            std::memcpy(written, c.utf8, 10);
            std::memcpy(written + 10, "T00:00:00", 9);
            w.plain(i, written, 19);
            return;
        }
        if (!d.isValid()) {
            // Blanks around, or another form: as the text reads.
            const QByteArray t = c.variant().toString().trimmed().toUtf8();
            d = isoDate(t.constData(), t.size());
            if (!d.isValid())
                d = QDate::fromString(QString::fromUtf8(t.left(10)), QStringLiteral("yyyy-MM-dd"));
        }
        if (d.isValid())
            w.date(i, DateToDateTime(d));
        return;
    }
    default:
        if (c.kind == Cell::Text) {
            w.text(i, c.utf8, c.n);
        } else {
            const QByteArray t = c.variant().toString().toUtf8();
            w.text(i, t.constData(), t.size());
        }
        return;
    }
}

// The rows of a source, each cell read first (mapped fields need others of
// their row), then written in field order; with a sink the document goes
// there as it is written and the array given back is empty.
template <class Source>
QByteArray writeRows(Source &source, const QVector<FieldDef> &fields, const QVector<MappedField> &mapped,
                     const Utf8Sink *sink = nullptr)
{
    RowsetXmlWriter w = sink ? RowsetXmlWriter(fields, *sink) : RowsetXmlWriter(fields);
    QVector<Cell> cells(fields.size());
    while (w.accepted() && source.next()) {
        for (int i = 0; i < fields.size(); ++i)
            source.read(i, cells[i]);
        for (const MappedField &m : mapped) {
            const Cell &book = cells[m.bookField];
            const Cell &code = cells[m.codeField];
            Cell &out = cells[m.field];
            out.kind = Cell::Null;
            if (book.kind == Cell::Null || code.kind != Cell::Text)
                continue;
            const qint64 b = book.kind == Cell::Integer ? book.integer : book.variant().toLongLong();
            const auto found = m.values.constFind(qMakePair(b, QByteArray::fromRawData(code.utf8, code.n)));
            if (found != m.values.constEnd()) {
                out.kind = Cell::Text;
                out.utf8 = found->constData();
                out.n = found->size();
            }
        }
        w.beginRow();
        for (int i = 0; i < fields.size(); ++i)
            writeCell(w, i, fields[i], cells[i]);
        w.endRow();
    }
    return w.finish();
}

// A value as a cell; text is kept in the cell's buffer.
void readVariant(const QVariant &v, Cell &c)
{
    c.other = QVariant();
    if (v.isNull()) {
        c.kind = Cell::Null;
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
        c.kind = Cell::Integer;
        c.integer = v.toLongLong();
        return;
    case QMetaType::QString:
        c.kind = Cell::Text;
        c.buffer = v.toString().toUtf8();
        c.utf8 = c.buffer.constData();
        c.n = c.buffer.size();
        return;
    default:
        c.kind = Cell::Other;
        c.other = v;
    }
}

struct QueryRows
{
    QSqlQuery &q;
    bool next() { return q.next(); }
    void read(int i, Cell &c) { readVariant(q.value(i), c); }
};

struct ValueRows
{
    const QVector<QVariantList> &rows;
    qsizetype at = -1;
    bool next() { return ++at < rows.size(); }
    void read(int i, Cell &c) { readVariant(rows[at].value(i), c); }
};

struct SqliteRows
{
    sqlite3_stmt *stmt;
    int rc = SQLITE_OK;
    bool next()
    {
        rc = sqlite3_step(stmt);
        return rc == SQLITE_ROW;
    }
    void read(int i, Cell &c)
    {
        switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_NULL:
            c.kind = Cell::Null;
            return;
        case SQLITE_INTEGER:
            c.kind = Cell::Integer;
            c.integer = sqlite3_column_int64(stmt, i);
            return;
        case SQLITE_TEXT:
            c.kind = Cell::Text;
            c.utf8 = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
            c.n = sqlite3_column_bytes(stmt, i);
            return;
        case SQLITE_FLOAT:
            c.kind = Cell::Other;
            c.other = sqlite3_column_double(stmt, i);
            return;
        default:
            c.kind = Cell::Other;
            c.other = QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i));
        }
    }
};

QString sqliteError(sqlite3 *handle)
{
    return storeDbError(QStringLiteral("数据库操作"),
                        QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(handle)), QSqlError::StatementError,
                                  QString::number(sqlite3_extended_errcode(handle))));
}

} // namespace

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.constData());
}

QString answerRows(QSqlQuery &q, const QVector<FieldDef> &fields)
{
    QueryRows rows{q};
    return QString::fromUtf8(writeRows(rows, fields, {}));
}

QString answerValues(const QVector<QVariantList> &rows, const QVector<FieldDef> &fields)
{
    ValueRows source{rows};
    return writeRows(source, fields, {});
}

bool answerStatement(StoreContext &ctx, const QString &sql, const QVariantList &bound, const QVector<FieldDef> &fields,
                     const QVector<MappedField> &mapped, QString &result, QString &error)
{
    sqlite3 *handle = ctx.postgres ? nullptr : sqliteHandle(ctx.db);
    if (!handle) {
        QSqlQuery q(ctx.db);
        if (!ctx.exec(q, sql, bound, &error))
            return false;
        QueryRows rows{q};
        const QByteArray answer = writeRows(rows, fields, mapped, ctx.answerSink);
        if (!ctx.answerSink)
            result = QString::fromUtf8(answer);
        return true;
    }
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
        error = sqliteError(handle);
        sqlite3_finalize(stmt);
        return false;
    }
    for (int i = 0; i < bound.size(); ++i) {
        const QVariant &v = bound.at(i);
        int rc;
        if (v.isNull()) {
            rc = sqlite3_bind_null(stmt, i + 1);
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Bool
                   || v.typeId() == QMetaType::UInt) {
            rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
        } else if (v.typeId() == QMetaType::Double) {
            rc = sqlite3_bind_double(stmt, i + 1, v.toDouble());
        } else {
            const QByteArray u = v.toString().toUtf8();
            rc = sqlite3_bind_text(stmt, i + 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) {
            error = sqliteError(handle);
            sqlite3_finalize(stmt);
            return false;
        }
    }
    SqliteRows rows{stmt};
    const QByteArray answer = writeRows(rows, fields, mapped, ctx.answerSink);
    // A sink that took no more stopped the rows: the answer is not whole.
    const bool ok = rows.rc == SQLITE_DONE || (ctx.answerSink && rows.rc == SQLITE_ROW);
    if (!ok)
        error = sqliteError(handle);
    sqlite3_finalize(stmt);
    if (ok && !ctx.answerSink)
        result = QString::fromUtf8(answer);
    return ok;
}
