#pragma once

// The checker's desk methods of the store's own, dispatched from the
// method table: the pending changes the user may see, a record's history
// from the audit trail, and an instrument's quotes over a date range.

#include "storecontext.h"
#include "storeparams.h"

#include <QString>

// Wssgq_PendingList (storepending.cpp).
int pendingList(StoreContext &ctx, const ParamDoc &p, QString &result, QString &error);
// Wssgq_History (storehistory.cpp).
int recordHistory(StoreContext &ctx, const ParamDoc &p, QString &result, QString &error);
// Wssgq_QuoteSeries (storequoteseries.cpp).
int quoteSeries(StoreContext &ctx, const ParamDoc &p, QString &result, QString &error);
