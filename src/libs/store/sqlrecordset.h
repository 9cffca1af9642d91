#pragma once

// Answers as rowset documents: the declared fields of a query's result and
// the rows written straight from the statement.

#include <recordset/recordset.h>

#include <QByteArray>
#include <QHash>
#include <QPair>
#include <QSqlQuery>
#include <QVariantList>
#include <QVector>

struct StoreContext;

// Field declarations for query results, so every recordset the store
// answers has exact, declared types whatever the backend reports.
FieldDef intField(const QString &name);
FieldDef textField(const QString &name, int maxLength);
FieldDef decimalField(const QString &name, int precision, int scale);
FieldDef dateField(const QString &name);

// Answers go out as rowset documents written straight from the statement's
// rows, with no recordset between: the value of column i is field i's.
// Decimals arrive as exact text (SQLite TEXT, PostgreSQL NUMERIC read with
// high precision) and go out with the field's scale; dates arrive as
// 'yyyy-MM-dd' text; a value that does not read as its field's type is
// Null, as a recordset would hold it.

struct sqlite3;
class QSqlDatabase;

// The SQLite connection under a database; nullptr on another driver.
sqlite3 *sqliteHandle(const QSqlDatabase &db);

// Every remaining row of an executed query.
QString answerRows(QSqlQuery &q, const QVector<FieldDef> &fields);

// Rows a handler composed, value i of a row field i's (a missing one NULL).
QString answerValues(const QVector<QVariantList> &rows, const QVector<FieldDef> &fields);

// A field the statement leaves NULL and the answer takes from a map by two
// other fields of the row (an instrument's name by book and market code).
struct MappedField
{
    int field = -1;
    int bookField = -1; // an integer field
    int codeField = -1; // a text field
    QHash<QPair<qint64, QByteArray>, QByteArray> values; // (book, code as UTF-8) -> value as UTF-8
};

// Runs sql with bound (as StoreContext::exec does) and answers its rows; on
// SQLite they are read from the database's own statement, without QtSql's
// row of QVariants. With the context's answerSink (a streamed call) the
// document goes there piece by piece as the rows are read, and result is
// left empty. false with error when the statement fails.
bool answerStatement(StoreContext &ctx, const QString &sql, const QVariantList &bound, const QVector<FieldDef> &fields,
                     const QVector<MappedField> &mapped, QString &result, QString &error);
