#include "storeassetclass.h"

const AssetClass &equityClass()
{
    static const AssetClass cls{
        .name = "股权",
        .ywlb = 1101,
        .instruments = "t_gqjbxx",
        .instrumentPrefix = "Gqjbxx",
        .contracts = "t_gqhy",
        .contractPrefix = "Gqhy",
        .countMethod = "getGqhyCount",
        .quotes = "t_gqhq",
        .layoutSwitch = "FBZQGQDMQFHY",
        .itemMethod = "Hydm_Wss_List",
        .tradeYwlb = 1102,
        .sellYwlb = 1103,
        .trades = "t_gqmm",
        .tradePrefix = "Gqmm",
        .trade = {.types = {2, 3, 9}, .missingText = "没有对应合约代码的股权信息"},
        // 红利除权, 红利到账, 送股
        .flowCodes = {2312, 2313, 2314},
        .flowsName = "分红流水",
        .flow = {.types = {2, 3}, .missingText = "合约代码对应的合约信息不存在"},
    };
    return cls;
}

const AssetClass &debtClass()
{
    static const AssetClass cls{
        .name = "债权",
        .ywlb = 11101,
        .instruments = "t_zqjbxx",
        .instrumentPrefix = "Zqjbxx",
        .contracts = "t_zqhy",
        .contractPrefix = "Zqhy",
        .countMethod = "getZqhyCount",
        .quotes = "t_zqhq",
        .layoutSwitch = "FBZQZQDMQFHY",
        .itemMethod = "Hydm_Zq_List",
        .tradeYwlb = 11102,
        .sellYwlb = 11103,
        .trades = "t_zqmm",
        .tradePrefix = "Zqmm",
        .trade = {.types = {1, 2, 3, 4, 8, 9}, .missingText = "没有对应合约代码的债权信息"},
        // 收益转出, 收益到账, 到期转出, 到期
        .flowCodes = {2322, 2323, 2324, 2325},
        .flowsName = "债权流水",
        .flow = {.types = {1, 2, 3, 4, 8, 9}, .missingText = "没有对应合约代码的债权信息"},
    };
    return cls;
}

const QVector<const AssetClass *> &assetClasses()
{
    static const QVector<const AssetClass *> classes{&equityClass(), &debtClass()};
    return classes;
}
