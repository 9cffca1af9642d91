#pragma once

// The demo data a new store may be given: users, books, rights, dictionaries,
// parameters, instruments, contracts, quotes, trades and flows.

#include "storecontext.h"

#include <QDate>
#include <QString>

// Writes the demo rows, the quotes on anchor, in the caller's transaction;
// rows already present are left as they are.
bool writeDemoRows(StoreContext &ctx, const QDate &anchor, QString *error);
