#pragma once

// What the trades and the flows of an asset class share: the items a book
// offers them (contracts, or instruments traded themselves), the check of the
// item a record names, and the investment types.

#include "storeassetclass.h"
#include "storecontext.h"
#include "storeparams.h"

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVector>

// The items of one ordinary book the user may use: the verified contracts of
// its verified instruments, or with the class's switch "0" the instruments
// themselves (contract code and name = market code and name). Columns, by
// these names and in this order: vc_name, vc_code (the contract's number, or
// the instrument's), vc_hydm, vc_zqdm, vc_hymc, vc_zqjc, vc_jsbz. A book
// that is not one (empty, the public entry, a group, unknown, without
// rights) has no items. With item > 0 only that item.
// What a trade's or a flow's list answers of the item it names by number
// in itemColumn (l_zqnm, l_gqhybh), as declared SQL over its row t: the
// instrument's name by the row's market code, and a column of the
// contract (contractColumn) or, where the instrument is traded itself, of
// the instrument (instrumentColumn).
const char *itemInstrumentName(const AssetClass &cls);
const char *itemValue(const AssetClass &cls, const char *itemColumn, const char *contractColumn,
                      const char *instrumentColumn);

bool contractItems(StoreContext &ctx, const AssetClass &cls, int book, int item, QSqlQuery &q, QString &error);
// The number of the book's item (contractItems) whose contract code is
// code, letter case ignored; 0 when there is none.
bool itemNumberByCode(StoreContext &ctx, const AssetClass &cls, int book, const QString &code, int &number,
                      QString &error);
// The class's item method (Hydm_Wss_List, Hydm_Zq_List): the items of ztbh as a recordset.
int contractItemList(StoreContext &ctx, const AssetClass &cls, const ParamDoc &p, QString &result, QString &error);

// How a record (a trade, a flow) names its item.
struct ItemNaming
{
    const char *numberColumn = nullptr; // the item's number ("l_zqnm")
    bool contractCode = false;          // the record holds the item's contract code too (vc_hydm)
    bool currencyOptional = false;      // a NULL currency (none sent) is not compared
};

// The item a record names (its book l_ztbh, its number) must be one of the
// book's items (else use's missing text), and the codes the record holds
// beside it the item's own: its market code (vc_zqdm), contract code
// (vc_hydm) and currency (vc_jsbz).
bool checkItem(StoreContext &ctx, const AssetClass &cls, const ItemUse &use, const ItemNaming &naming,
               const QHash<QString, QVariant> &record, QString &error);

// Whether a book accounts by investment type: JYQS_SFHSTZLX read with the
// book as fund number, default "2" (no).
bool accountsByType(StoreContext &ctx, int book, bool &byType, QString &error);
// A record's investment type: one of offered when the book accounts by
// type, else 0.
bool checkInvestmentType(StoreContext &ctx, int book, const QVariant &type, const QVector<int> &offered,
                         QString &error);
