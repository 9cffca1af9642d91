#pragma once

#include "storecategories.h"

#include <QList>

// The generic maker/checker engine: the list, view, add, edit, delete,
// verify and undo methods of every declared category.
//
// Rows of a record: l_version 0 is the verified row, l_version 1 the
// pending change (l_xgbz 1 add, 2 edit, 3 delete). A pending add has no
// verified row; a pending edit or delete keeps it until verified.
// Whether the workflow is on comes from the store's own JCSZ_WSSGQSFFH
// (fund 0), never from a request.

// The handler of a category method ("Gqhq_Add"), or an empty one.
MethodHandler categoryMethod(const QString &method);

// Book codes of a selection text ("1000,0,9001"); "''" or empty is no
// book. false with a message when a code is not a whole number.
bool parseBookCodes(const QString &attribute, const QString &text, QList<int> &codes, QString &error);
// The ordinary books a selection stands for: a book itself, a group its
// member books, the public entry 0 every book the user holds a rights row for.
bool resolveBooks(StoreContext &ctx, const QList<int> &codes, QList<int> &books, QString &error);
// "?, ?, ?" for n values.
QString placeholders(int n);
// A LIKE pattern (with ESCAPE '\') matching text containing part literally.
QString containsPattern(const QString &part);
