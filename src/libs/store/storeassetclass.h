#pragma once

// The two asset classes, equity and debt: one record each of what the store
// knows of a class (its tables, method names, layout switch, names in
// messages, category and flow codes), which its declarations, its trades and
// its flows take from there.

#include <QVector>

// How the trades or the flows of a class check the item they name.
struct ItemUse
{
    QVector<int> types;                // the investment types offered when the book accounts by type
    const char *missingText = nullptr; // an item the book does not offer ("没有对应合约代码的股权信息")
};

struct AssetClass
{
    const char *name = nullptr; // "股权", in messages

    // The instruments (master records) and their contracts share one
    // category code; a contract names its instrument by number (l_glbh).
    int ywlb = 0;                         // 1101
    const char *instruments = nullptr;    // "t_gqjbxx"
    const char *instrumentPrefix = nullptr; // "Gqjbxx"
    const char *contracts = nullptr;      // "t_gqhy"
    const char *contractPrefix = nullptr; // "Gqhy"
    const char *countMethod = nullptr;    // "getGqhyCount": the number of an instrument's contracts
    const char *quotes = nullptr;         // "t_gqhq": the quotes, which name an instrument by its market code

    // The store's own parameter: "0" lists the instruments themselves (and
    // trades them), anything else their contracts.
    const char *layoutSwitch = nullptr; // "FBZQGQDMQFHY"
    // The items of a book a trade or a flow may name: contracts, or
    // instruments with the switch "0".
    const char *itemMethod = nullptr; // "Hydm_Wss_List"

    // The trades, buys and sells in one table, which name an item by its number (l_zqnm).
    int tradeYwlb = 0;                 // 1102
    int sellYwlb = 0;                  // 1103: the sells' code in the navigation tree
    const char *trades = nullptr;      // "t_gqmm"
    const char *tradePrefix = nullptr; // "Gqmm"
    ItemUse trade{};

    // The flows: the rows of t_flows of these business codes (l_ywlb), which
    // name an item by its number (l_gqhybh).
    QVector<int> flowCodes{};        // 2312, 2313, 2314
    const char *flowsName = nullptr; // "分红流水", in messages
    ItemUse flow{};
};

const AssetClass &equityClass();
const AssetClass &debtClass();
// Both, equity first: the order the store serves their categories in.
const QVector<const AssetClass *> &assetClasses();
