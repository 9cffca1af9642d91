#pragma once

#include "storecontext.h"
#include "storeparams.h"

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QVector>

// What the trades and flows of equities and of debts have in common in the
// store: the contract items a book offers and the investment types.

// A kind of instrument with its contracts.
struct ContractKind
{
    const char *instruments;  // "t_gqjbxx"
    const char *contracts;    // "t_gqhy"
    const char *layoutSwitch; // "FBZQGQDMQFHY": "0" lists the instruments themselves
    const char *name;         // "股权", in messages
    const char *trades;       // "t_gqmm": the trades, which name an item by its number (l_zqnm)
    const char *flows;        // "分红流水": the kind's flows (t_flows.l_gqhybh), in messages
};
const ContractKind &equityContracts();
const ContractKind &debtContracts();

// The items of one ordinary book the user may use: the verified contracts of
// its verified instruments, or with the kind's switch "0" the instruments
// themselves (contract code and name = market code and name). Columns in
// order: vc_name, vc_code (the contract's number, or the instrument's),
// vc_hydm, vc_zqdm, vc_hymc, vc_zqjc, vc_jsbz. A book that is not one (empty,
// the public entry, a group, unknown, without rights) has no items. With
// item > 0 only that item.
bool contractItems(StoreContext &ctx, const ContractKind &kind, int book, int item, QSqlQuery &q, QString &error);
// Hydm_Wss_List / Hydm_Zq_List: the items of ztbh as a recordset.
int contractItemList(StoreContext &ctx, const ContractKind &kind, const ParamDoc &p, QString &result, QString &error);

// Whether a book accounts by investment type: JYQS_SFHSTZLX read with the
// book as fund number, default "2" (no).
bool accountsByType(StoreContext &ctx, int book, bool &byType, QString &error);
// A record's investment type: one of offered when the book accounts by
// type, else 0.
bool checkInvestmentType(StoreContext &ctx, int book, const QVariant &type, const QVector<int> &offered,
                         QString &error);

// The record checks of the equity and debt trades.
bool checkEquityTrade(StoreContext &ctx, const QHash<QString, QVariant> &record, QString &error);
bool checkDebtTrade(StoreContext &ctx, const QHash<QString, QVariant> &record, QString &error);
