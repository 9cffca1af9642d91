/*
 * Fills a new store with a small connected set of demo records through prepared statements, one
 * execution a row. writeDemoRows turns the anchor date into text, runs the base rows in list
 * order, then passes the same context and day to the trade rows and last to the flow rows. Later
 * rows name earlier ones by fixed record number, so a number changed in one list must be changed
 * wherever it is used. The first failing row ends the work with its error text. Nothing is rolled
 * back here: rows already written stay in the caller's transaction.
 */
#include "storedemo.h"

#include <QDate>
#include <QVector>

namespace {

// One statement and the values for its placeholders. Constants stand in the SQL text, so the
// number of values must match the question marks and not the columns: the equity trade insert
// names 18 columns, fixes 6 of them and takes 12 values.
struct DemoRow
{
    // Not owned. The rows point at string literals, which live as long as the program, so a copied
    // row stays valid.
    const char *sql;
    QVector<QVariant> values;
};

// Runs one row. An insert that meets a row already there counts as success, since ON CONFLICT DO
// NOTHING ends without an error; a breach of another constraint, such as NOT NULL, still fails.
// error may be null, and then only the return value tells of the failure.
bool run(StoreContext &ctx, const DemoRow &r, QString *error)
{
    QSqlQuery q(ctx.db);
    if (!q.prepare(QString::fromUtf8(r.sql))) {
        if (error)
            *error = storeDbError(QStringLiteral("写入演示数据"), q.lastError());
        return false;
    }
    // Values are bound by position from 0, so their order in a row must be the order of the
    // question marks in its SQL.
    for (int i = 0; i < r.values.size(); ++i)
        q.bindValue(i, r.values[i]);
    if (!q.exec()) {
        if (error)
            *error = storeDbError(QStringLiteral("写入演示数据"), q.lastError());
        return false;
    }
    return true;
}

// Turns a UTF-8 literal into a text value. Amounts and rates go through it too, so "0.05000000"
// reaches the driver digit for digit, with no binary floating point between.
QVariant u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Trades: the debt contracts and a few verified buys and sells of each
// kind, numbered from 905 on; the equity trades name the equity contracts
// (GQ0001 has two).
bool writeTradeDemoRows(StoreContext &ctx, const QString &day, QString *error)
{
    // Business codes of letters and digits, apart from the all-digit ones
    // proposed for new records.
    const char *debtContract = "INSERT INTO t_zqhy (l_bh, l_version, l_glbh, l_ztbh, vc_hydm, vc_hymc, vc_kmxfbm, vc_jsbz,"
                               " l_jtbz, en_jtbl, l_clbz, l_xgbz, vc_maker, vc_fhr)"
                               " VALUES (?, 0, ?, ?, ?, ?, ?, 'CNY', 0, '0.00000000', 1, 0, '1', '2') ON CONFLICT DO NOTHING";
    // l_zqnm takes the contract's record number and vc_hydm its code: trade 911 holds 8 and
    // HT0001, as contract 8 was written. The code alone would not tell the contract, because book
    // 2001 has an HT0001 of its own, contract 10.
    const char *equityTrade = "INSERT INTO t_gqmm (l_bh, l_version, l_ztbh, l_zqnm, vc_zqdm, vc_hydm, d_rq, en_jg, l_sl,"
                              " en_je, en_fy, l_tzlx, vc_jsbz, l_mmfx, l_clbz, l_xgbz, vc_maker, vc_fhr)"
                              " VALUES (?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'CNY', ?, 1, 0, '1', '2') ON CONFLICT DO NOTHING";
    // Takes one value more than the equity trade: en_lx, between en_fy and l_tzlx. Interest stays
    // out of en_je: trade 915 has 1000 at 100.12, which gives 100120.00, and keeps 1234.56 beside
    // it.
    const char *debtTrade = "INSERT INTO t_zqmm (l_bh, l_version, l_ztbh, l_zqnm, vc_zqdm, vc_hydm, d_rq, en_jg, l_sl,"
                            " en_je, en_fy, en_lx, l_tzlx, vc_jsbz, l_mmfx, l_clbz, l_xgbz, vc_maker, vc_fhr)"
                            " VALUES (?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'CNY', ?, 1, 0, '1', '2') ON CONFLICT DO NOTHING";
    // Each number above 11 needs such a row, because the shared sequence is only raised to 11 and
    // would otherwise come to these numbers later.
    const char *number = "INSERT INTO t_record_numbers (l_bh, l_user, l_used, vc_time) VALUES (?, 1, 1, '')"
                         " ON CONFLICT DO NOTHING";
    // The contracts 905 and 906 stand first, as the debt trades refer to them. Each en_je is price
    // times quantity without the fee, so the three change together: 2.50 times 100000 is
    // 250000.00, with the fee of 500.00 apart. The numbers 907 to 910 belong to no row here, yet
    // the loop below takes them with the rest of the range.
    QVector<DemoRow> rows = {
        {debtContract, {905, 4, 1000, u("ZHY0001"), u("滨江城投应收账款一期"), u("ZHY001")}},
        {debtContract, {906, 5, 1000, u("ZHY0002"), u("远景置业委托贷款一期"), u("ZHY002")}},
        {equityTrade, {911, 1000, 8, u("GQ0001"), u("HT0001"), day, u("2.50"), u("100000"), u("250000.00"), u("500.00"), 2, 1}},
        {equityTrade, {912, 1000, 9, u("GQ0001"), u("HT0002"), day, u("3.20"), u("50000"), u("160000.00"), u("0"), 3, 1}},
        {equityTrade, {913, 1000, 8, u("GQ0001"), u("HT0001"), day, u("4.00"), u("20000"), u("80000.00"), u("120.00"), 2, 0}},
        {equityTrade, {914, 2001, 10, u("GQ0003"), u("HT0001"), day, u("11.00"), u("1000"), u("11000.00"), u("0"), 0, 0}},
        {equityTrade, {918, 1000, 9, u("GQ0001"), u("HT0002"), day, u("3.50"), u("10000"), u("35000.00"), u("35.00"), 3, 0}},
        {debtTrade, {915, 1000, 905, u("ZQ0001"), u("ZHY0001"), day, u("100.12"), u("1000"), u("100120.00"), u("50.00"), u("1234.56"), 1, 1}},
        {debtTrade, {916, 1000, 906, u("ZQ0002"), u("ZHY0002"), day, u("99.50"), u("2000"), u("199000.00"), u("0"), u("880.00"), 4, 1}},
        {debtTrade, {917, 1000, 905, u("ZQ0001"), u("ZHY0001"), day, u("101.00"), u("500"), u("50500.00"), u("20.00"), u("310.25"), 1, 0}},
    };
    // Taken outside the sequence, which steps over them when it gets there.
    for (int bh = 905; bh <= 918; ++bh)
        rows << DemoRow{number, {bh}};
    // The number rows were appended last, so they run after the records they stand for. A failure
    // leaves the loop at once, with the error text of that row.
    for (const DemoRow &r : rows)
        if (!run(ctx, r, error))
            return false;
    return true;
}

// Flows: one verified flow of each dividend, income and maturity category,
// numbered from 931 on.
bool writeFlowDemoRows(StoreContext &ctx, const QString &day, QString *error)
{
    // Book 1000 is fixed in the SQL, so a flow added here must name a contract of that book, as 8,
    // 9, 905 and 906 are. l_gqhybh takes the numbers of equity and debt contracts alike.
    const char *flow = "INSERT INTO t_flows (l_bh, l_version, l_ywlb, l_ztbh, l_gqhybh, vc_zqdm, d_rq, en_jg, en_zclx,"
                       " en_zcbj, l_ghsl, vc_jsbz, l_tzlx, l_clbz, l_xgbz, vc_maker, vc_fhr)"
                       " VALUES (?, 0, ?, 1000, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 0, '1', '2') ON CONFLICT DO NOTHING";
    const char *number = "INSERT INTO t_record_numbers (l_bh, l_user, l_used, vc_time) VALUES (?, 1, 1, '')"
                         " ON CONFLICT DO NOTHING";
    // A null value that still has the type text; it is bound as SQL NULL, which keeps an amount a
    // category does not use apart from a zero.
    const QVariant none = QVariant(QMetaType(QMetaType::QString));
    // The amounts of a pair agree and should be changed together. Flow 934 has 3000.00 and 120.50,
    // and 935 has their sum, 3120.50; flow 936 splits 101000.00 into 100000.00 and 1000.00, and
    // 937 repeats the total. Flow 933 has a quantity of 5000 and neither amount nor currency.
    QVector<DemoRow> rows = {
        {flow, {931, 2312, 8, u("GQ0001"), day, u("12000.00"), none, none, none, u("CNY"), 2}},
        {flow, {932, 2313, 8, u("GQ0001"), day, u("12000.00"), none, none, none, u("CNY"), 2}},
        {flow, {933, 2314, 9, u("GQ0001"), day, none, none, none, u("5000"), none, 3}},
        {flow, {934, 2322, 905, u("ZQ0001"), day, u("3000.00"), u("120.50"), none, none, u("CNY"), 1}},
        {flow, {935, 2323, 905, u("ZQ0001"), day, u("3120.50"), none, none, none, u("CNY"), 1}},
        {flow, {936, 2324, 906, u("ZQ0002"), day, u("101000.00"), u("1000.00"), u("100000.00"), u("1000.00"), u("CNY"), 4}},
        {flow, {937, 2325, 906, u("ZQ0002"), day, u("101000.00"), none, none, none, u("CNY"), 4}},
    };
    for (int bh = 931; bh <= 937; ++bh)
        rows << DemoRow{number, {bh}};
    for (const DemoRow &r : rows)
        if (!run(ctx, r, error))
            return false;
    return true;
}

} // namespace

// Rows already present (by key) are kept as they are: ON CONFLICT DO NOTHING
// is understood by both SQLite (3.24+) and PostgreSQL. The quotes lie on the
// anchor day (the day the store is made), so the first screen, which shows
// the working date, has rows.
bool writeDemoRows(StoreContext &ctx, const QDate &anchor, QString *error)
{
    // Users 1 and 2 are the ones the other inserts write as text into vc_maker and vc_fhr.
    const char *user = "INSERT INTO users (l_id, vc_name) VALUES (?, ?) ON CONFLICT DO NOTHING";
    // A group is a book too: 9001 has l_kind 2, the funds have 1 and the public entry 0. Its
    // members come from the separate rows of book_group_members.
    const char *book = "INSERT INTO books (l_id, vc_name, l_kind) VALUES (?, ?, ?) ON CONFLICT DO NOTHING";
    const char *member = "INSERT INTO book_group_members (l_group, l_book) VALUES (?, ?) ON CONFLICT DO NOTHING";
    // One row for each pair of user and book. A grant of 0 is still a row, which differs from
    // having none: user 3 has 0 on book 1000 and no row for 2001. Book 1002 appears in no right
    // and in no group.
    const char *right = "INSERT INTO user_rights (l_user, l_book, l_grant) VALUES (?, ?, ?) ON CONFLICT DO NOTHING";
    const char *currency = "INSERT INTO currencies (vc_code, vc_name) VALUES (?, ?) ON CONFLICT DO NOTHING";
    const char *industry = "INSERT INTO industries (vc_code, vc_name) VALUES (?, ?) ON CONFLICT DO NOTHING";
    const char *freq = "INSERT INTO pay_frequencies (l_code, vc_name) VALUES (?, ?) ON CONFLICT DO NOTHING";
    const char *param = "INSERT INTO sys_params (l_fund, vc_name, vc_value) VALUES (?, ?, ?) ON CONFLICT DO NOTHING";
    // A verified record has version 0, l_xgbz 0 and both a maker and a checker. The industry value
    // must be one of the codes inserted into industries.
    const char *equity = "INSERT INTO t_gqjbxx (l_bh, l_version, l_ztbh, vc_zqdm, vc_zqjc, vc_jsbz, vc_sshy, en_mgmz,"
                         " vc_fxjg, d_fxrq, l_jtbz, en_jtbl, l_clbz, l_xgbz, vc_maker, vc_fhr)"
                         " VALUES (?, 0, ?, ?, ?, 'CNY', ?, '1.00000000', ?, ?, 0, '0.00000000', 1, 0, '1', '2')"
                         " ON CONFLICT DO NOTHING";
    // The same table for a record still waiting: version 1, l_xgbz 1 and a maker only. vc_fhr is
    // not named, so it takes the column's default.
    const char *pendingEquity = "INSERT INTO t_gqjbxx (l_bh, l_version, l_ztbh, vc_zqdm, vc_zqjc, vc_jsbz, vc_sshy, en_mgmz,"
                                " vc_fxjg, d_fxrq, l_jtbz, en_jtbl, l_clbz, l_xgbz, vc_maker)"
                                " VALUES (?, 1, ?, ?, ?, 'CNY', ?, '1.00000000', ?, ?, 0, '0.00000000', 1, 1, '1')"
                                " ON CONFLICT DO NOTHING";
    // Contracts keep their accrual rate as a fraction.
    const char *contract = "INSERT INTO t_gqhy (l_bh, l_version, l_glbh, l_ztbh, vc_hydm, vc_hymc, vc_kmxfbm, vc_jsbz,"
                           " l_jtbz, en_jtbl, l_clbz, l_xgbz, vc_maker, vc_fhr)"
                           " VALUES (?, 0, ?, ?, ?, ?, ?, 'CNY', ?, ?, 1, 0, '1', '2') ON CONFLICT DO NOTHING";
    // Debts: face value 100, clean or dirty price, interest method, annual
    // rate, value, maturity and first payment dates, frequency, method
    // (20 actual days), SPPI passed, loan or not; no business code, as the
    // demo keeps debts with contracts (FBZQZQDMQFHY 1).
    const char *debt = "INSERT INTO t_zqjbxx (l_bh, l_version, l_ztbh, vc_zqdm, vc_zqjc, vc_jsbz, en_mgmz, vc_fxjg, d_fxrq,"
                       " c_qjjj, l_jxfs, en_nll, d_qxr, d_dqr, d_scfxr, l_fxpl, l_lxjsff, l_issppi, l_sfdk, l_jtbz, en_jtbl,"
                       " l_clbz, l_xgbz, vc_maker, vc_fhr) VALUES (?, 0, ?, ?, ?, 'CNY', '100.00000000', ?, ?, ?, ?, ?, ?,"
                       " ?, ?, ?, 20, 1, ?, 0, '0.00000000', 1, 0, '1', '2') ON CONFLICT DO NOTHING";
    // l_mainbh is the debt's record number. Debt 5 has 0.00000000 as its own annual rate and gets
    // its rates from these dated rows, the first of them on its value date, 2019-09-01.
    const char *debtRate = "INSERT INTO t_gqll (l_mainbh, l_version, d_txrq, en_jxll) VALUES (?, 0, ?, ?) ON CONFLICT DO NOTHING";
    // The demo's numbers are taken, and the shared sequence continues after them.
    const char *number = "INSERT INTO t_record_numbers (l_bh, l_user, l_used, vc_time) VALUES (?, 1, 1, '')"
                         " ON CONFLICT DO NOTHING";
    // The second value guards the first, so the sequence never moves back: with 11 and 11, a last
    // number of 3 becomes 11, while one of 40 stays. Both must be the highest number of the base
    // rows.
    const char *sequence = "UPDATE t_record_sequence SET l_last = ? WHERE l_id = 1 AND l_last < ?";
    const char *quote = "INSERT INTO t_gqhq (l_ztbh, d_hqrq, vc_zqdm, l_version, en_hqjg, l_xgbz, vc_maker, vc_fhr)"
                        " VALUES (?, ?, ?, 0, ?, 0, '1', '2') ON CONFLICT DO NOTHING";
    // ZQ0001 gets two quotes on the same day that differ in l_hqly, 0 and 1. Were that column not
    // part of what makes a row unique, the second would be dropped without an error.
    const char *debtQuote = "INSERT INTO t_zqhq (l_ztbh, d_hqrq, vc_zqdm, l_hqly, vc_kxd, l_version, en_hqjg, en_dcq,"
                            " l_xgbz, vc_maker, vc_fhr) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '1', ?) ON CONFLICT DO NOTHING";
    // The anchor must be a valid date. QDate gives an empty string for an invalid one, and that
    // would go into the quotes, trades and flows.
    const QString day = anchor.toString(QStringLiteral("yyyy-MM-dd"));
    const QVariant noChecker = QVariant(QMetaType(QMetaType::QString));
    const QVariant noTerm = QVariant(QMetaType(QMetaType::QString));

    // The list runs from top to bottom, with the rows others refer to first: equities 1 and 3
    // stand before contracts 8 to 10, which hold those numbers in l_glbh, and debt 5 before its
    // rates. A record added here needs a number row as well, and a higher last number also a
    // change to both values of the sequence row.
    const QVector<DemoRow> rows = {
        {user, {1, u("制单员")}},
        {user, {2, u("复核员")}},
        {user, {3, u("查询员")}},
        {book, {0, u("<公共>"), 0}},
        {book, {1000, u("远航稳健增长一号私募投资基金"), 1}},
        {book, {2001, u("远航价值精选二号私募投资基金"), 1}},
        {book, {1002, u("远航产业并购三号私募投资基金"), 1}},
        {book, {9001, u("远航私募产品组"), 2}},
        {member, {9001, 1000}},
        {member, {9001, 2001}},
        // The public entry and the group carry what the user holds on 1000.
        {right, {1, 1000, 3}}, {right, {1, 2001, 3}}, {right, {1, 0, 3}}, {right, {1, 9001, 3}},
        {right, {2, 1000, 7}}, {right, {2, 2001, 7}}, {right, {2, 0, 7}}, {right, {2, 9001, 7}},
        // 查询员 may look at book 1000 and the public entry but change nothing.
        {right, {3, 1000, 0}}, {right, {3, 0, 0}},
        {currency, {u("CNY"), u("CNY_人民币")}},
        {currency, {u("USD"), u("USD_美元")}},
        {currency, {u("HKD"), u("HKD_港币")}},
        {industry, {u("A01"), u("A01_农业")}},
        {industry, {u("A04"), u("A04_渔业")}},
        {industry, {u("C13"), u("C13_农副食品加工业")}},
        {industry, {u("J66"), u("J66_货币金融服务")}},
        {industry, {u("K70"), u("K70_房地产业")}},
        // 1 and 2 pay once a period of their own: no method counts them by
        // payment frequency.
        {freq, {1, u("到期付息")}},
        {freq, {2, u("按年付息")}},
        {freq, {3, u("半年付息")}},
        {freq, {4, u("按季付息")}},
        {freq, {5, u("按月付息")}},
        {param, {0, u("JCSZ_WSSGQSFFH"), u("1")}},
        {param, {0, u("JCSZ_WSSGQJSMS"), u("1")}},
        {param, {0, u("FBZQGQDMQFHY"), u("1")}},
        {param, {0, u("FBZQZQDMQFHY"), u("1")}},
        {param, {1000, u("JYQS_SFHSTZLX"), u("1")}},
        {param, {2001, u("JYQS_SFHSTZLX"), u("2")}},
        {equity, {1, 1000, u("GQ0001"), u("星河医疗科技股权"), u("C13"), u("星河医疗科技有限公司"), u("2019-01-01")}},
        {equity, {2, 1000, u("GQ0002"), u("恒远新能源材料股权"), u("A04"), u("恒远新能源材料股份有限公司"), u("2019-03-15")}},
        {equity, {3, 2001, u("GQ0003"), u("云岭农业发展股权"), u("A01"), u("云岭农业发展有限公司"), u("2018-06-30")}},
        // A fixed-rate debt paying yearly and a floating-rate loan paying
        // quarterly, with its verified schedule.
        {debt, {4, 1000, u("ZQ0001"), u("滨江城投应收账款债权"), u("滨江城市建设投资有限公司"), u("2019-06-30"), u("0"), 0,
                u("5.80000000"), u("2019-06-30"), u("2022-06-30"), u("2020-06-30"), 2, 0}},
        {debt, {5, 1000, u("ZQ0002"), u("远景置业委托贷款债权"), u("远景置业集团有限公司"), u("2019-09-01"), u("1"), 2,
                u("0.00000000"), u("2019-09-01"), u("2024-09-01"), u("2019-12-01"), 4, 1}},
        {debtRate, {5, u("2019-09-01"), u("4.35000000")}},
        {debtRate, {5, u("2020-03-01"), u("4.15000000")}},
        {debtRate, {5, u("2020-09-01"), u("4.05000000")}},
        {equity, {6, 2001, u("GQ0004"), u("青禾食品股权"), u("C13"), u("青禾食品股份有限公司"), u("2020-05-20")}},
        {pendingEquity, {7, 1000, u("GQ0005"), u("蓝湾海洋渔业股权"), u("A04"), u("蓝湾海洋渔业有限公司"), u("2021-08-01")}},
        {contract, {8, 1, 1000, u("HT0001"), u("星河医疗A轮增资协议"), u("000001"), 1, u("0.05000000")}},
        {contract, {9, 1, 1000, u("HT0002"), u("星河医疗B轮增资协议"), u("000002"), 0, u("0")}},
        {contract, {10, 3, 2001, u("HT0001"), u("云岭农业股权转让协议"), u("000001"), 1, u("0.12500000")}},
        {contract, {11, 6, 2001, u("HT0002"), u("青禾食品增资协议"), u("000002"), 0, u("0")}},
        {number, {1}}, {number, {2}}, {number, {3}}, {number, {4}}, {number, {5}},
        {number, {6}}, {number, {7}}, {number, {8}}, {number, {9}}, {number, {10}}, {number, {11}},
        {sequence, {11, 11}},
        {quote, {1000, day, u("GQ0001"), u("1.25000000")}},
        {quote, {1000, day, u("GQ0002"), u("3.50000000")}},
        {quote, {2001, day, u("GQ0003"), u("10.80000000")}},
        // A hand-entered debt quote, a verified automatic one and an
        // automatic one waiting for a checker.
        {debtQuote, {1000, day, u("ZQ0001"), 0, u(""), 0, u("100.12000000"), noTerm, 0, u("2")}},
        {debtQuote, {1000, day, u("ZQ0002"), 1, u("高"), 0, u("99.87000000"), u("2.5000"), 0, u("2")}},
        {debtQuote, {1000, day, u("ZQ0001"), 1, u("中"), 1, u("100.05000000"), u("1.7500"), 1, noChecker}},
    };
    for (const DemoRow &r : rows)
        if (!run(ctx, r, error))
            return false;
    // Trades go before flows, because the debt flows name contracts 905 and 906, which the trade
    // rows create. When the trades fail, the flows are not tried.
    return writeTradeDemoRows(ctx, day, error) && writeFlowDemoRows(ctx, day, error);
}
