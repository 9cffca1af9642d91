#pragma once

// The debts' own record check: what a debt keeps beyond its single values.

#include "storecontext.h"

#include <QHash>
#include <QString>
#include <QVariant>

// What the debt dialog's input check says beyond single values: a floating
// rate has no annual rate of its own, the dates follow one another (equal
// days pass), the frequency is one of the dictionary 债券付息方式, and a
// frequency paying once a period of its own (codes 1 and 2) is not counted
// by payment frequency. A column stored NULL (a debt written before these
// columns) is not compared.
bool checkDebt(StoreContext &ctx, const QHash<QString, QVariant> &record, QString &error);
