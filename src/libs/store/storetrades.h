#pragma once

#include "storeassetclass.h"
#include "storecontext.h"
#include "storeparams.h"

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QVector>

// What the trades and flows of equities and of debts have in common in the
// store: the contract items a book offers and the investment types.

// The items of one ordinary book the user may use: the verified contracts of
// its verified instruments, or with the class's switch "0" the instruments
// themselves (contract code and name = market code and name). Columns in
// order: vc_name, vc_code (the contract's number, or the instrument's),
// vc_hydm, vc_zqdm, vc_hymc, vc_zqjc, vc_jsbz. A book that is not one (empty,
// the public entry, a group, unknown, without rights) has no items. With
// item > 0 only that item.
bool contractItems(StoreContext &ctx, const AssetClass &cls, int book, int item, QSqlQuery &q, QString &error);
// The class's item method (Hydm_Wss_List, Hydm_Zq_List): the items of ztbh as a recordset.
int contractItemList(StoreContext &ctx, const AssetClass &cls, const ParamDoc &p, QString &result, QString &error);

// Whether a book accounts by investment type: JYQS_SFHSTZLX read with the
// book as fund number, default "2" (no).
bool accountsByType(StoreContext &ctx, int book, bool &byType, QString &error);
// A record's investment type: one of offered when the book accounts by
// type, else 0.
bool checkInvestmentType(StoreContext &ctx, int book, const QVariant &type, const QVector<int> &offered,
                         QString &error);

// The record check of a trade of the class.
bool checkTrade(StoreContext &ctx, const AssetClass &cls, const QHash<QString, QVariant> &record, QString &error);
