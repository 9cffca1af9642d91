/*
 * Sends request texts to a store filled with demo data and compares each answer with an expected
 * text, then checks how the database finds a single record by its number. The step rows are built
 * by small helpers that fill attribute values into the request texts, so a row shows only what it
 * varies. The index check runs a view on a SQLite store while tracing its connection, keeps the
 * statements that look a record up by l_bh, and has the backend under test explain them. Both
 * tests take their stores from one shared environment, which must be started before the first test
 * and stopped after the last.
 */
#include "../common/storetestenv.h"
#include <store/businessstore.h>

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTest>

#include <sqlite3.h>

// The flows on one table as their dialogs and lists send them, over the demo
// data (one verified flow of each category, numbered 931 to 937; the equity
// contracts HT0001 (8) and HT0002 (9) and the debt contracts ZHY0001 (905)
// and ZHY0002 (906) of book 1000): each method prefix sees only its
// own rows, a save's ywlb must be its own, getGqhybh searches the book's
// items, the figures the category requires, the optional ones.
class TestFlows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_env.start(); }
    void cleanupTestCase() { m_env.stop(); }

    void stepsGiveTheirAnswers_data();
    void stepsGiveTheirAnswers();
    void keyProbesGoByThePrimaryKey_data();
    void keyProbesGoByThePrimaryKey();

private:
    // Shared by all test functions: Qt Test calls initTestCase before the first of them and
    // cleanupTestCase after the last, so the environment is up for every data row.
    StoreTestEnv m_env;
};

namespace {

// Builds a list step. The text after the bar names the columns to print, which the expected answer
// gives joined by slashes: for Gqsg_list with l_bh,vc_hydm,l_ghsl it is 933/HT0002/5000.00. The
// code and name filters are empty and the dates run from 2000 to 2099, so only the method and its
// ywlb narrow the result.
QString list(const char *method, int ywlb, const char *fields)
{
    return QStringLiteral("1 %1 <param FundID=\"1000\" ztbh=\"1000\" begin=\"20000101\" end=\"20991231\" gqdm=\"\" gqmc=\"\""
                          " Verify=\"1\" ywlb=\"%2\"/> | %3")
        .arg(QLatin1String(method))
        .arg(ywlb)
        .arg(QLatin1String(fields));
}

// Builds an add of an equity flow on contract gqhybh. gqdm has to be the market code of that
// contract: 9 with GQ0001 is accepted, 9 with GQ0002 is refused. The amount is text, so a row can
// also send an empty one or one with too many decimals.
QString equityAdd(const char *gqhybh, const char *gqdm, const char *cqje, const char *tzlx = "2")
{
    return QStringLiteral("1 Gqhlcq_Add <param  ztbh = \"1000\"  gqhybh=\"%1\"    jsbz=\"CNY\"      gqdm=\"%2\" cqrq=\"20200110\""
                          "    cqje=\"%3\"      tzlx = \"%4\"    Verify = \"1\" />")
        .arg(QLatin1String(gqhybh), QLatin1String(gqdm), QLatin1String(cqje), QLatin1String(tzlx));
}

// Builds an add on the debt contract 906. The category is a parameter although the method accepts
// just 2324, so that a row can send 2323 and see it refused. cqje may stay empty, and the view
// then prints an empty en_jg, while an empty lx is refused.
QString maturityAdd(const char *ywlb, const char *cqje, const char *lx, const char *bj, const char *sl)
{
    return QStringLiteral("1 Zqdqzc_Add <param  ztbh = \"1000\"  gqhybh=\"906\" jsbz=\"CNY\"  gqdm=\"ZQ0002\"      ywlb=\"%1\""
                          " cqrq=\"20200110\"    cqje=\"%2\"   lx=\"%3\"    bj=\"%4\"        tzlx = \"4\"    Verify = \"1\""
                          " l_ghsl= \"%5\"/>")
        .arg(QLatin1String(ywlb), QLatin1String(cqje), QLatin1String(lx), QLatin1String(bj), QLatin1String(sl));
}

// add with the settlement currency the dialog sends replaced.
QString inCurrency(QString add, const char *currency)
{
    // The search text must match the builders' spelling of the attribute exactly. If their spacing
    // or default currency changed, nothing would be replaced and the step would go out in CNY. An
    // empty currency leaves the attribute in place with an empty value.
    return add.replace(QStringLiteral("jsbz=\"CNY\""), QStringLiteral("jsbz=\"%1\"").arg(QLatin1String(currency)));
}

} // namespace

// Each row has a name, its steps and one expected answer for each step in the same order, so a
// step added or removed needs the same change in the answers. $n stands for the number returned by
// step n, counted from 0: in the second row step 0 answers "12 12", and $0 then reads as 12 in the
// verify, edit and view.
void TestFlows::stepsGiveTheirAnswers_data()
{
    // New records start at 12 and a refused add uses up no number: in the currency row step 0 is
    // refused, step 1 gets 12 and step 3 gets 13. Editing a verified flow keeps the verified row
    // beside the changed one, so the view with Action Edit prints two rows parted by a semicolon,
    // the changed one with l_xgbz 2 and the verified one with 0. Inserting a step shifts the
    // positions that later $n refer to.
    addStepRows({
        {"eachPrefixSeesItsOwnRows",
         {list("Gqhlcq_list", 2312, "l_bh,gqhybh,vc_hydm,vc_hymc,vc_zqjc,en_jg,vc_jsbz,l_tzlx"),
          list("Gqsg_list", 2314, "l_bh,vc_hydm,l_ghsl"), list("Zqdqzc_list", 2324, "l_bh,vc_hydm,en_jg,en_zcbj,en_zclx,l_ghsl"),
          "1 Gqhldz_View <Params l_bh=\"931\" Verify=\"1\" Action=\"View\"/> | l_bh",
          "1 Gqhldz_Del <Params l_bh=\"931\" Verify=\"1\"/>"},
         {"0 fields: 931/8/HT0001/星河医疗A轮增资协议/星河医疗科技股权/12000.00/CNY/2", "0 fields: 933/HT0002/5000.00",
          "0 fields: 936/ZHY0002/101000.00/100000.00/1000.00/1000.00", "-1 编号931的流水不存在", "-1 编号931的流水不存在"}},
        {"aFlowIsAddedVerifiedAndEdited",
         {equityAdd("9", "GQ0001", "-12.5"), "2 Gqhlcq_Verify <Params l_bh=\"$0\" xgbz=\"1\"/>",
          "1 Gqhlcq_Edit <param  l_bh=\"$0\"    ztbh=\"1000\"      gqhybh=\"8\"    jsbz=\"CNY\"      gqdm=\"GQ0001\""
          " cqrq=\"20200111\"    cqje=\"3\"      tzlx = \"3\"    Verify = \"1\" />",
          "1 Gqhlcq_View <Params l_bh=\"$0\" Verify=\"1\" Action=\"Edit\"/> | l_bh,gqhybh,vc_hydm,d_rq,en_jg,l_tzlx,l_xgbz"},
         {"12 12", "0 0", "0 0", "0 fields: 12/8/HT0001/2020-01-11/3.00/3/2;12/9/HT0002/2020-01-10/-12.50/2/0"}},
        {"theFiguresTheCategoryRequires",
         {equityAdd("9", "GQ0001", "0"), equityAdd("9", "GQ0001", ""), equityAdd("905", "ZQ0001", "1"),
          equityAdd("9", "GQ0002", "1"), equityAdd("9", "GQ0001", "1", "9"),
          maturityAdd("2324", "", "", "90", "1"), maturityAdd("2324", "", "10", "90", "-1"),
          maturityAdd("2324", "", "10", "90", "1000000000000"), maturityAdd("2323", "", "10", "90", "1"),
          maturityAdd("2324", "", "10", "90", "100.25"),
          "1 Zqdqzc_View <Params l_bh=\"$9\" Verify=\"1\" Action=\"View\"/> | en_jg,en_zclx,en_zcbj,l_ghsl,l_xgbz"},
         {"-1 除权金额不能为0", "-1 除权金额不能为0", "-1 合约代码对应的合约信息不存在", "-1 股权市场代码GQ0002与所选合约不一致",
          "-1 投资类型9不正确", "-1 转出利息不能为0", "-1 转出数量不能为负数", "-1 转出数量不能大于999999999999.99",
          "-1 参数ywlb的值2323与业务类别2324不符", "12 12", "0 fields: /10.00/90.00/100.25/1"}},
        // The item's currency is CNY; a flow may leave its currency out, and 送股 has none.
        {"theCurrencyMayBeLeftOutButIsTheItemsOwn",
         {inCurrency(equityAdd("9", "GQ0001", "1"), "USD"), inCurrency(equityAdd("9", "GQ0001", "1"), ""),
          inCurrency(maturityAdd("2324", "", "10", "90", "1"), "HKD"),
          "1 Gqsg_Add <param ztbh=\"1000\" gqhybh=\"9\" gqdm=\"GQ0001\" fhrq=\"20200110\" sgsl=\"100\" tzlx=\"2\""
          " Verify=\"1\"/>",
          "1 Gqsg_Add <param ztbh=\"1000\" gqhybh=\"9\" gqdm=\"GQ0002\" fhrq=\"20200110\" sgsl=\"100\" tzlx=\"2\""
          " Verify=\"1\"/>",
          "1 Gqhlcq_View <Params l_bh=\"$1\" Verify=\"1\" Action=\"View\"/> | l_bh,gqhybh,vc_jsbz"},
         {"-1 结算币种USD与所选合约不一致", "12 12", "-1 结算币种HKD与所选合约不一致", "13 13",
          "-1 股权市场代码GQ0002与所选合约不一致", "0 fields: 12/9/"}},
        // 送股 is a whole number of shares in its box, the amounts two decimals.
        {"aFigureKeepsTheDecimalsOfItsBox",
         {"1 Gqsg_Add <param ztbh=\"1000\" gqhybh=\"9\" gqdm=\"GQ0001\" fhrq=\"20200110\" sgsl=\"2.5\" tzlx=\"2\""
          " Verify=\"1\"/>",
          "1 Gqsg_Add <param ztbh=\"1000\" gqhybh=\"9\" gqdm=\"GQ0001\" fhrq=\"20200110\" sgsl=\"3.00\" tzlx=\"2\""
          " Verify=\"1\"/>",
          "1 Gqsg_Edit <param l_bh=\"$1\" ztbh=\"1000\" gqhybh=\"9\" gqdm=\"GQ0001\" fhrq=\"20200110\" sgsl=\"3.01\""
          " tzlx=\"2\" Verify=\"1\"/>",
          equityAdd("9", "GQ0001", "1.005"), "1 Gqsg_View <Params l_bh=\"$1\" Verify=\"1\" Action=\"View\"/> | l_ghsl"},
         {"-1 参数sgsl不是有效的整数：2.5", "12 12", "-1 参数sgsl不是有效的整数：3.01",
          "-1 参数cqje不是有效的数值（最多22位整数、2位小数）：1.005", "0 fields: 3.00"}},
        // The date pickers show nothing before 1752-09-15.
        {"aDateThePickersCannotShowIsRefused",
         {QString(equityAdd("9", "GQ0001", "1")).replace("20200110", "17000101"),
          QString(equityAdd("9", "GQ0001", "1")).replace("20200110", "00010101"),
          "1 Gqhldz_Add <param ztbh=\"1000\" gqhybh=\"9\" jsbz=\"CNY\" gqdm=\"GQ0001\" dzrq=\"17520914\" dzje=\"3\""
          " tzlx=\"2\" Verify=\"1\"/>",
          "1 Gqsg_Add <param ztbh=\"1000\" gqhybh=\"9\" gqdm=\"GQ0001\" fhrq=\"1752-09-14\" sgsl=\"3\" tzlx=\"2\""
          " Verify=\"1\"/>",
          QString(maturityAdd("2324", "", "10", "90", "1")).replace("20200110", "16000101"),
          "1 Zqdq_Add <param ztbh=\"1000\" gqhybh=\"906\" jsbz=\"CNY\" gqdm=\"ZQ0002\" ywlb=\"2325\" cqrq=\"00010101\""
          " cqje=\"3\" tzlx=\"4\" Verify=\"1\"/>",
          "1 Gqhlcq_Edit <param l_bh=\"931\" ztbh=\"1000\" gqhybh=\"8\" jsbz=\"CNY\" gqdm=\"GQ0001\" cqrq=\"17520914\""
          " cqje=\"12000\" tzlx=\"2\" Verify=\"1\"/>",
          "1 Gqsg_Add <param ztbh=\"1000\" gqhybh=\"9\" gqdm=\"GQ0001\" fhrq=\"17520915\" sgsl=\"3\" tzlx=\"2\""
          " Verify=\"1\"/>",
          "1 Gqsg_View <Params l_bh=\"$7\" Verify=\"1\" Action=\"View\"/> | d_rq"},
         {"-1 除权日期格式不正确", "-1 除权日期格式不正确", "-1 到账日期格式不正确", "-1 分红日期格式不正确",
          "-1 除权日期格式不正确", "-1 到账日期格式不正确", "-1 除权日期格式不正确", "12 12", "0 fields: 1752-09-15"}},
        // A number that is no item of the book names none, not its first.
        {"theItemIsOneOfTheBooksItems",
         {equityAdd("0", "GQ0001", "1"), equityAdd("-99999", "GQ0001", "1"),
          "1 Gqsg_Add <param ztbh=\"1000\" gqhybh=\"-1\" gqdm=\"GQ0001\" fhrq=\"20200110\" sgsl=\"3\" tzlx=\"2\""
          " Verify=\"1\"/>",
          "1 Zqsydz_Add <param ztbh=\"1000\" gqhybh=\"0\" jsbz=\"CNY\" gqdm=\"ZQ0001\" ywlb=\"2323\" cqrq=\"20200110\""
          " cqje=\"3\" tzlx=\"1\" Verify=\"1\"/>",
          "1 Gqhlcq_Edit <param l_bh=\"931\" ztbh=\"1000\" gqhybh=\"0\" jsbz=\"CNY\" gqdm=\"GQ0001\" cqrq=\"20191227\""
          " cqje=\"12000\" tzlx=\"3\" Verify=\"1\"/>",
          list("Gqhlcq_list", 2312, "l_bh,gqhybh")},
         {"-1 合约代码对应的合约信息不存在", "-1 合约代码对应的合约信息不存在", "-1 合约代码对应的合约信息不存在",
          "-1 没有对应合约代码的债权信息", "-1 合约代码对应的合约信息不存在", "0 fields: 931/8"}},
        {"getGqhybhSearchesTheBooksItemsIgnoringCase",
         {"1 getGqhybh <Params ztbh=\"1000\" hydm=\"ht0002\"/>", "1 getGqhybh <Params ztbh=\"2001\" hydm=\"HT0002\"/>",
          "1 getGqhybh <Params ztbh=\"1000\" hydm=\"\"/>", "1 getGqhybh <Params ztbh=\"1000,2001\" hydm=\"HT0001\"/>",
          "1 getGqhybh <Params ztbh=\"1000\" hydm=\"ZHY0001\"/>"},
         {"9 9", "11 11", "0 0", "0 0", "0 0"}},
    });
}

void TestFlows::stepsGiveTheirAnswers()
{
    runStepRow(m_env);
}

namespace {

// Filled by keepStatement and emptied by statementsOf before each traced call, so it holds the
// statements of one call in the order they started.
QStringList g_statements;

// Has the signature sqlite3_trace_v2 asks of its callback. For a statement event p is the prepared
// statement; the last argument carries the SQL with its parameters still unbound, so it is
// ignored.
int keepStatement(unsigned, void *, void *p, void *)
{
    // The expanded text has the bound values in place of the parameters, so it can be explained
    // later without binding anything. SQLite hands over ownership of the string, which is freed
    // once QString has copied it.
    char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(p));
    g_statements << QString::fromUtf8(sql);
    sqlite3_free(sql);
    return 0;
}

// The statements a call runs on a SQLite store, with their values written in.
QStringList statementsOf(BusinessStore &store, const QString &method, const QString &params)
{
    // The name of the store's connection isn't known here, so every SQLite connection of the
    // process is traced.
    QList<sqlite3 *> traced;
    for (const QString &name : QSqlDatabase::connectionNames()) {
        // Passing false keeps Qt from opening a connection that is closed. The driver returns its
        // native handle in a QVariant, and the type name must be compared before the cast, as
        // another driver's handle is a different pointer type.
        const QVariant h = QSqlDatabase::database(name, false).driver()->handle();
        if (qstrcmp(h.typeName(), "sqlite3*") == 0)
            traced << *static_cast<sqlite3 *const *>(h.constData());
    }
    for (sqlite3 *db : traced)
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, keepStatement, nullptr);
    // Cleared after the tracing is set up and just before the call, so nothing from an earlier
    // call is left in the result.
    g_statements.clear();
    QString result, error;
    const int rc = store.call(1, method, params, result, error);
    // An empty event mask and a null callback switch tracing off again, so statements run after
    // the call are not collected.
    for (sqlite3 *db : traced)
        sqlite3_trace_v2(db, 0, nullptr, nullptr);
    // A negative code means the call failed. The caller then gets one line with the error in place
    // of the statements traced so far.
    return rc >= 0 ? g_statements : QStringList{QStringLiteral("failed: ") + error};
}

} // namespace

// A record found by its number (a view, and so an edit, a verify, a delete
// and every imported row's insert) goes by the table's primary key, never
// by a category's index that scans every record of the category.
void TestFlows::keyProbesGoByThePrimaryKey_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("table");
    // Gives each of the three views a row per backend, such as sqlite_maturity and
    // postgres_maturity. The table column must name the table in which the view finds its record,
    // as both the statement filter and the index name are made from it.
    for (const char *backend : {"sqlite", "postgres"}) {
        QTest::addRow("%s_dividendReceived", backend) << backend << "Gqhldz_View" << "<Param l_bh=\"932\"/>" << "t_flows";
        QTest::addRow("%s_maturity", backend) << backend << "Zqdq_View" << "<Params l_bh=\"937\" Verify=\"1\"/>" << "t_flows";
        QTest::addRow("%s_equityTrade", backend) << backend << "Gqmm_View" << "<Param bh=\"911\"/>" << "t_gqmm";
    }
}

void TestFlows::keyProbesGoByThePrimaryKey()
{
    QFETCH(QString, backend);
    QFETCH(QString, method);
    QFETCH(QString, params);
    QFETCH(QString, table);
    QString error;
    // The statements are the engine's own on either database: read on SQLite.
    auto sqlite = m_env.freshStore(QStringLiteral("sqlite"), true, &error);
    QVERIFY2(sqlite, qPrintable(error));
    QStringList probes;
    // Matches a lookup by number with or without the alias t, such as FROM t_flows t WHERE t.l_bh
    // = 932. The word boundary before l_bh keeps out columns whose names merely end in those
    // letters.
    const QRegularExpression onTable(QStringLiteral("\\bFROM %1( t)? WHERE .*\\bl_bh = ").arg(table));
    for (const QString &sql : statementsOf(*sqlite, method, params))
        if (onTable.match(sql).hasMatch())
            probes << sql;
    // Without this the loop over the probes would pass with nothing to check, for instance after a
    // failed call or when the statements no longer fit the pattern.
    QVERIFY2(probes.size() >= 2, qPrintable(probes.join(QLatin1Char('\n'))));
    // The plans must come from a store of the backend under test. For SQLite the store already
    // opened is taken over; for PostgreSQL a second one is made, and the statements read on SQLite
    // are explained there.
    auto store = backend == QLatin1String("sqlite") ? std::move(sqlite) : m_env.freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    const QString name = QStringLiteral("plans");
    {
        QSqlDatabase db = m_env.connect(backend, name, &error);
        QVERIFY2(db.isOpen(), qPrintable(error));
        // One query object on one connection serves the whole block, because the SET below lasts
        // only for its session and must cover each EXPLAIN.
        QSqlQuery q(db);
        const bool postgres = backend == QLatin1String("postgres");
        // The demo's few rows make a scan cheapest on PostgreSQL: asked
        // for an index, it shows which one the statement lets it use.
        if (postgres)
            QVERIFY(q.exec(QStringLiteral("SET enable_seqscan = off")));
        // These are the names the databases give the index of an unnamed primary key: t_flows_pkey
        // on PostgreSQL, sqlite_autoindex_t_flows_1 on SQLite. Naming the constraint in the schema
        // would change the PostgreSQL one.
        const QString primaryKey = postgres ? table + QStringLiteral("_pkey") : QStringLiteral("sqlite_autoindex_%1_1").arg(table);
        for (const QString &sql : probes) {
            // Both forms only plan the statement and do not run it.
            QVERIFY2(q.exec((postgres ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ")) + sql),
                     qPrintable(sql));
            // The plan comes as several rows. PostgreSQL has its text in the single column 0;
            // SQLite has id, parent and an unused column before the detail in column 3.
            QString plan;
            while (q.next())
                plan += q.value(postgres ? 0 : 3).toString() + QLatin1Char('\n');
            // The line of the record's own table (SQLite names it by its
            // alias), on PostgreSQL the plan's first line.
            const QRegularExpression own(postgres ? QStringLiteral("^.*\\n")
                                                  : QStringLiteral("(SEARCH|SCAN) (t|%1) [^\\n]*").arg(table));
            // With no matching line the capture is an empty string, which doesn't contain the
            // index name, so the check below fails and prints the statement with its whole plan.
            const QString line = own.match(plan).captured(0);
            QVERIFY2(line.contains(primaryKey), qPrintable(sql + QStringLiteral("\n") + plan));
        }
    }
    // Has to follow the block above: the QSqlDatabase and QSqlQuery objects must be gone before
    // their connection is removed, or Qt warns that it is still in use.
    QSqlDatabase::removeDatabase(name);
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestFlows)
#include "tst_flows.moc"
