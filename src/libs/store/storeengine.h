#pragma once

// The generic maker/checker engine: the list, view, add, edit, delete,
// verify and undo methods of every declared category, with their record
// numbers, parents, schedules and code lists.
//
// Rows of a record: l_version 0 is the verified row, l_version 1 the
// pending change (l_xgbz 1 add, 2 edit, 3 delete). A pending add has no
// verified row; a pending edit or delete keeps it until verified.
// Whether the workflow is on comes from the store's own JCSZ_WSSGQSFFH
// (fund 0), never from a request. A pending change can be verified and
// undone whatever the switch says, so none is stuck when it goes to "0".

#include "storedeclaration.h"

#include <QList>
#include <QStringList>

// The handler of a method some category of ctx serves ("Gqhq_Add"), or an
// empty one.
MethodHandler categoryMethod(const StoreContext &ctx, const QString &method);

// Data_Tgqxx_Get_NewID: reserves the next number of the shared sequence for
// the signed-in user; the number is the return code (and the result).
int reserveRecordNumber(StoreContext &ctx, const ParamDoc &p, QString &result, QString &error);

// What in a declaration does not match its table in the store: a missing
// column or table, another type, size, precision or scale, a required column
// that takes NULL. Empty when the declaration holds.
QStringList declarationProblems(const StoreContext &ctx, const CategoryDef &def);

// Book codes of a selection text ("1000,0,9001"); "''" or empty is no
// book. false with a message when a code is not a whole number.
bool parseBookCodes(const QString &attribute, const QString &text, QList<int> &codes, QString &error);
// The ordinary books a selection stands for: a book itself, a group its
// member books, the public entry 0 every book the user holds a rights row for.
bool resolveBooks(StoreContext &ctx, const QList<int> &codes, QList<int> &books, QString &error);
// The condition a category's books filter (Books or BooksShared) puts on
// expression for a selection text, as its list reads it: the named books
// the user may use; no book selects nothing.
bool booksCondition(const ListFilter &filter, const QString &expression, const QString &text, int userId,
                    QString &condition, QVariantList &bound, QString &error);
// "?, ?, ?" for n values.
QString placeholders(int n);
// A LIKE pattern (with ESCAPE '\') matching text containing part literally.
QString containsPattern(const QString &part);
