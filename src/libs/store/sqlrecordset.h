#pragma once

#include "recordset.h"

#include <QSqlQuery>
#include <QVector>

// Field declarations for query results, so every recordset the store
// answers has exact, declared types whatever the backend reports.
FieldDef intField(const QString &name);
FieldDef textField(const QString &name, int maxLength);
FieldDef decimalField(const QString &name, int precision, int scale);
FieldDef dateField(const QString &name);

// Reads every remaining row of an executed query into a recordset whose
// fields are `fields`, matched to the query's columns by position. Decimals
// arrive as exact text (SQLite TEXT, PostgreSQL NUMERIC read with high
// precision); dates as 'yyyy-MM-dd' text.
RecordsetPtr queryToRecordset(QSqlQuery &q, const QVector<FieldDef> &fields);
