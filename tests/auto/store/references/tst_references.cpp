#include "../common/storetestenv.h"
#include <store/businessstore.h>

#include <QTest>

// The items that trades and flows name by their number stay while anything
// names them, on the demo store and both backends: a contract (the equity
// GQ0001's new HT0003, the debt ZQ0001's new ZHY0003), or with the layout
// switch "0" an equity or a debt traded itself (a new GQ0009, ZQ0009).
// Whatever the referring record's state, pending or verified, the item's
// delete is refused, and so is the verify of a delete asked before the
// reference came; once the reference is gone the item goes.
class TestReferences : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_env.start(); }
    void cleanupTestCase() { m_env.stop(); }

    void anItemNamedByATradeOrFlowStays_data();
    void anItemNamedByATradeOrFlowStays();

private:
    StoreTestEnv m_env;
};

namespace {

// An item the store numbers 12, with the requests that add, verify, delete,
// verify a delete and undo it.
struct Item
{
    const char *name;
    const char *switchName; // the layout switch of the item's kind
    const char *layoutSwitch;
    const char *what;   // as messages name it
    const char *market; // the market code and the item's code a reference sends
    const char *code;
    QString add;
    QString verifyAdd;
    QString del;
    QString verifyDel;
    QString undo;
};

// A record naming item 12, numbered 13, with its add, verify and delete.
struct Reference
{
    const char *name;
    const char *what;
    QString add; // {market} and {code} stand for the item's market code and code
    QString verify;
    QString verifyDel;
    QString del;
};

Reference flow(const char *name, const char *prefix, const char *date, const char *figure, bool currency)
{
    const QString p = QString::fromLatin1(prefix);
    return {name, "分红流水",
            QStringLiteral("1 %1_Add <param  ztbh = \"1000\"  gqhybh=\"12\"%2      gqdm=\"{market}\" %3=\"20200110\"    %4=\"5\""
                           "      tzlx = \"2\"    Verify = \"1\" />")
                .arg(p, currency ? QStringLiteral("    jsbz=\"CNY\"") : QString(), QLatin1String(date), QLatin1String(figure)),
            "2 " + p + "_Verify <Params l_bh=\"13\" xgbz=\"1\"/>", "2 " + p + "_Verify <Params l_bh=\"13\" xgbz=\"3\"/>",
            "1 " + p + "_Del <Params l_bh=\"13\" Verify=\"1\"/>"};
}

} // namespace

void TestReferences::anItemNamedByATradeOrFlowStays_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("switchName");
    QTest::addColumn<QString>("layoutSwitch");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");

    const Item contract{"contract", "FBZQGQDMQFHY", "1", "合约", "GQ0001", "HT0003",
                        "1 Gqhy_Add <Param hydm=\"HT0003\" hymc=\"合约\" JSBZ=\"CNY\" JTBZ=\"0\" JTBL=\"0\" Verify=\"1\" glbh=\"1\""
                        " xgbz=\"2\" bh=\"0\" vc_kmxfbm=\"000003\"/>",
                        "2 Gqhy_Verify <Params bh=\"12\"/>", "1 Gqhy_Del <Params bh=\"12\" Verify=\"1\" glbh=\"1\"/>",
                        "2 Gqhy_Verify <Params bh=\"12\"/>", "1 Gqhy_UnDo <Params bh=\"12\" Verify=\"1\"/>"};
    const Item instrument{"instrument", "FBZQGQDMQFHY", "0", "股权信息", "GQ0009", "GQ0009",
                          "1 Gqjbxx_Add <param ztbh = \"1000\" Gqdm=\"GQ0009\" Gqmc=\"测试股权\" bz=\"CNY\" Fxsj=\"20200101\""
                          " Fxf=\"发行方\" Fxfhy = \"\" Mz=\"1\" Verify = \"1\" FBZQGQDMQFHY=\"0\" vc_kmxfbm=\"000003\""
                          " l_jtbz=\"0\" en_jtbl=\"0\" />",
                          "2 Gqjbxx_Verify <Params bh=\"12\" xgbz=\"1\" FBZQGQDMQFHY=\"0\"/>",
                          "1 Gqjbxx_Del <Params bh=\"12\" Verify=\"1\" FBZQGQDMQFHY=\"0\"/>",
                          "2 Gqjbxx_Verify <Params bh=\"12\" xgbz=\"3\" FBZQGQDMQFHY=\"0\"/>",
                          "1 Gqjbxx_Undo <Params bh=\"12\" Verify=\"1\" FBZQGQDMQFHY=\"0\"/>"};
    const Reference trade{"trade", "买卖记录",
                          "1 Gqmm_Add <Parma ztbh=\"1000\" rq=\"20200110\" zqnm=\"12\" gqdm=\"{market}\" hydm=\"{code}\" jg=\"1\" sl=\"1\""
                          " je=\"1\" fy=\"0\" tzlx=\"2\" Jsbz=\"CNY\" mmfx=\"1\" Verify=\"1\"/>",
                          "2 Gqmm_Verify <Params bh=\"13\" xgbz=\"1\"/>", "2 Gqmm_Verify <Params bh=\"13\" xgbz=\"3\"/>",
                          "1 Gqmm_Del <Params bh=\"13\" Verify=\"1\"/>"};
    // The debt kind: a contract of the debt ZQ0001 (4), a debt traded itself.
    const Item debtContract{"debtContract", "FBZQZQDMQFHY", "1", "合约", "ZQ0001", "ZHY0003",
                            "1 Zqhy_Add <Param hydm=\"ZHY0003\" hymc=\"合约\" JSBZ=\"CNY\" JTBZ=\"0\" JTBL=\"0\" Verify=\"1\""
                            " glbh=\"4\" xgbz=\"2\" bh=\"0\" vc_kmxfbm=\"000003\"/>",
                            "2 Zqhy_Verify <Params bh=\"12\"/>", "1 Zqhy_Del <Params bh=\"12\" Verify=\"1\" glbh=\"4\"/>",
                            "2 Zqhy_Verify <Params bh=\"12\"/>", "1 Zqhy_UnDo <Params bh=\"12\" Verify=\"1\"/>"};
    const Item debtInstrument{
        "debtInstrument", "FBZQZQDMQFHY", "0", "债权信息", "ZQ0009", "ZQ0009",
        "1 Zqjbxx_Add <param BH=\"0\" ztbh =\"1000\" Gqdm=\"ZQ0009\" Gqmc=\"测试债权\" bz=\"CNY\"  Fxsj=\"20200101\""
        " Fxf=\"发行方\" Mz=\"100\" Verify = \"1\" C_QJJJ=\"0\" EN_NLL=\"3.5\" D_QXR=\"20200101\" D_DQR=\"20230101\""
        " D_SCFXR=\"\" L_FXPL=\"2\" L_LXJSFF=\"20\" FBZQZQDMQFHY=\"0\" vc_kmxfbm=\"000003\" l_jtbz=\"0\" en_jtbl=\"0\""
        " L_ISSPPI=\"1\" L_JXFS=\"0\" L_SFDK=\"0\"/>",
        "2 Zqjbxx_Verify <Params bh=\"12\" xgbz=\"1\" FBZQZQDMQFHY=\"0\"/>",
        "1 Zqjbxx_Del <Params bh=\"12\" Verify=\"1\" FBZQZQDMQFHY=\"0\" />",
        "2 Zqjbxx_Verify <Params bh=\"12\" xgbz=\"3\" FBZQZQDMQFHY=\"0\"/>",
        "1 Zqjbxx_Undo <Params bh=\"12\" Verify=\"1\" FBZQZQDMQFHY=\"0\"/>"};
    const Reference debtTrade{"debtTrade", "买卖记录",
                              "1 Zqmm_Add <Parma ztbh=\"1000\" rq=\"20200110\" zqnm=\"12\" gqdm=\"{market}\" hydm=\"{code}\""
                              " jg=\"1\" sl=\"1\" je=\"1\" fy=\"0\" lx=\"0\" tzlx=\"2\" Jsbz=\"CNY\" mmfx=\"1\" Verify=\"1\"/>",
                              "2 Zqmm_Verify <Params bh=\"13\" xgbz=\"1\"/>", "2 Zqmm_Verify <Params bh=\"13\" xgbz=\"3\"/>",
                              "1 Zqmm_Del <Params bh=\"13\" Verify=\"1\"/>"};
    const Reference dividend = flow("2312", "Gqhlcq", "cqrq", "cqje", true);
    const Reference received = flow("2313", "Gqhldz", "dzrq", "dzje", true);
    const Reference bonus = flow("2314", "Gqsg", "fhrq", "sgsl", false);
    // A contract named by every kind of reference, an instrument traded itself by a trade and a flow.
    const std::pair<const Item &, const Reference &> cases[] = {
        {contract, trade}, {contract, dividend}, {contract, received}, {contract, bonus},
        {instrument, trade}, {instrument, dividend}, {debtContract, debtTrade}, {debtInstrument, debtTrade}};
    for (const char *backend : {"sqlite", "postgres"})
        for (const auto &[item, ref] : cases) {
            // The refusal names the item by its code, which the user sees, not by its number.
            const QString what = QString::fromUtf8(item.what);
            const QString codeCaption = what == QStringLiteral("合约") ? QStringLiteral("合约代码") : what.left(2) + QStringLiteral("代码");
            const QString refused = QStringLiteral("-1 %1%2的%3仍被1条%4引用，不能删除")
                                        .arg(codeCaption, QLatin1String(item.code), what, QString::fromUtf8(ref.what));
            const QStringList steps{
                item.add, item.verifyAdd, item.del,
                // the item's verified row stands until its delete is verified
                QString(ref.add)
                    .replace(QStringLiteral("{market}"), QLatin1String(item.market))
                    .replace(QStringLiteral("{code}"), QLatin1String(item.code)),
                item.verifyDel, item.undo, item.del, ref.verify, item.del, ref.del, item.del, ref.verifyDel, item.del, item.verifyDel};
            const QStringList expected{"12 12", "0 0", "0 0", "13 13", refused, "0 0",
                                       refused, "0 0", refused, "0 0", refused, "0 0", "0 0", "0 0"};
            QTest::addRow("%s_%s_%s", backend, item.name, ref.name)
                << QString::fromLatin1(backend) << QString::fromLatin1(item.switchName)
                << QString::fromLatin1(item.layoutSwitch) << steps << expected;
        }
}

void TestReferences::anItemNamedByATradeOrFlowStays()
{
    QFETCH(QString, backend);
    QFETCH(QString, switchName);
    QFETCH(QString, layoutSwitch);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    QString error;
    auto store = m_env.freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    QVERIFY2(store->setSysParam(0, switchName, layoutSwitch, &error), qPrintable(error));
    runSteps(*store, steps, expected);
}

QTEST_GUILESS_MAIN(TestReferences)
#include "tst_references.moc"
