#pragma once

// The record check of the equity and debt trades.

#include "storeassetclass.h"
#include "storecontext.h"

#include <QHash>
#include <QString>
#include <QVariant>

// A trade of the class: one ordinary book, a direction, its price, quantity
// and amount not 0, the item among the book's with its codes and currency,
// and an investment type the book offers.
bool checkTrade(StoreContext &ctx, const AssetClass &cls, const QHash<QString, QVariant> &record, QString &error);
