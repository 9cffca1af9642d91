#pragma once

// The reads a batch makes once: a statement's first row kept for the rest
// of the batch's transaction, unless the batch writes a table it reads.

#include "storecontext.h"

#include <QSqlRecord>
#include <QString>
#include <QVariantList>

#include <functional>
#include <initializer_list>

// Runs sql with values, or within a batch answers what it answered the
// first time: found says whether it gave a row, row is that row (its
// columns by name). tables names every table the statement reads; a read of
// a table the batch's transaction has written runs every time, so a kept
// answer never outlives a write, even one a refused call took back.
bool readOnce(StoreContext &ctx, const QString &sql, const QVariantList &values,
              std::initializer_list<const char *> tables, bool &found, QSqlRecord &row, QString &error);
// The first column of readOnce's row as text, "" without one.
bool readTextOnce(StoreContext &ctx, const QString &sql, const QVariantList &values,
                  std::initializer_list<const char *> tables, QString &text, QString &error);
// What compute gives, within a batch kept under key as readOnce keeps a
// row: compute reads only the tables named.
bool keptValue(StoreContext &ctx, const QString &key, std::initializer_list<const char *> tables, QVariant &value,
               const std::function<bool(QVariant &value, QString &error)> &compute, QString &error);
