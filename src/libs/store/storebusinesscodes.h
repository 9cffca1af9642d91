#pragma once

// The business codes (业务代码) of equities, debts and their contracts, shared
// by every table that holds one (vc_kmxfbm, l_ztbh).

#include "storecontext.h"
#include "storeparams.h"

#include <QString>
#include <QVector>

// Get_ywdm proposes the next free code of a book, checkWssgqYwdm counts the
// records holding one. The book is the request's ztbh/l_ztbh, or that of the
// instrument glbh names.
int proposeBusinessCode(StoreContext &ctx, const ParamDoc &p, QString &result, QString &error);
int countBusinessCode(StoreContext &ctx, const ParamDoc &p, QString &result, QString &error);
// The tables holding business codes.
const QVector<const char *> &businessCodeTables();
