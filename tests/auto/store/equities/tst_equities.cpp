#include "../common/storetestenv.h"
#include <store/businessstore.h>

#include <QTest>

// The equities and their contracts on the demo store, on both backends:
// what the dialogs' checks refuse, the uniqueness of codes in a book, the
// contracts frozen while their equity is pending, the rate kept as the
// fraction the dialogs send, the business codes, and the delete refused
// while anything refers to the equity.
class TestEquities : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_env.start(); }
    void cleanupTestCase() { m_env.stop(); }

    void stepsGiveTheirAnswers_data();
    void stepsGiveTheirAnswers();

private:
    StoreTestEnv m_env;
};

namespace {

// The dialogs' add template, spacing included.
QString equity(const QString &book, const QString &code, const QString &currency, const QString &industry,
               const QString &faceValue, const QString &businessCode, const QString &flag = QStringLiteral("0"),
               const QString &rate = QStringLiteral("0"))
{
    return QStringLiteral("Gqjbxx_Add <param ztbh = \"%1\" Gqdm=\"%2\" Gqmc=\"测试股权\" bz=\"%3\" Fxsj=\"20200101\" Fxf=\"发行方\""
                          " Fxfhy = \"%4\" Mz=\"%5\" Verify = \"1\" FBZQGQDMQFHY=\"0\" vc_kmxfbm=\"%6\" l_jtbz=\"%7\" en_jtbl=\"%8\" />")
        .arg(book, code, currency, industry, faceValue, businessCode, flag, rate);
}

QString contract(const QString &op, int bh, int glbh, const QString &code, const QString &businessCode,
                 const QString &rate = QStringLiteral("0.34"))
{
    return QStringLiteral("Gqhy_%1 <Param hydm=\"%2\" hymc=\"合约\" JSBZ=\"USD\" JTBZ=\"1\" JTBL=\"%3\" Verify=\"1\" glbh=\"%4\""
                          " xgbz=\"2\" bh=\"%5\" vc_kmxfbm=\"%6\"/>")
        .arg(op, code, rate).arg(glbh).arg(bh).arg(businessCode);
}

} // namespace

void TestEquities::stepsGiveTheirAnswers_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("contractSwitch");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");

    struct Case
    {
        const char *name;
        const char *contractSwitch;
        QStringList steps;
        QStringList expected;
    };
    // The demo: equities 1, 2 (1000), 3, 6 (2001), 7 pending (1000);
    // contracts 8, 9 under 1 (business codes 000001, 000002), 10 and 11
    // under 3 and 6. The sequence goes on from 12.
    const QString list1000 = QStringLiteral("1 Gqjbxx_list <Param ztbh=\"1000\" begin=\"20300101\" end=\"20300101\""
                                            " FBZQGQDMQFHY=\"0\"/> | l_bh,vc_zqdm,vc_kmxfbm,l_xgbz");
    const QString contracts1 = QStringLiteral("1 Gqhy_list <Param glbh=\"1\" Verify=\"1\" ztbh=\"1000\" />"
                                              " | l_bh,VC_HYDM,VC_KMXFBM,VC_JSBZ,L_JTBZ,EN_JTBL,l_xgbz");
    const Case cases[] = {
        {"equityChecksMirrorTheDialog", "1",
         {"1 " + equity("", "GQ0009", "CNY", "", "1", ""), "1 " + equity("1000", "GQ0009", "CNY", "", "0", ""),
          "1 " + equity("1000", "GQ0009", "XXX", "", "1", ""), "1 " + equity("1000", "GQ0009", "CNY", "Z99", "1", ""),
          "1 " + equity("1000", "GQ0001", "CNY", "", "1", ""), "1 " + equity("2001", "GQ0001", "CNY", "", "1", "")},
         {"-1 账套不能为空", "-1 每份面值必须大于0", "-1 币种XXX不存在", "-1 发行方行业Z99不存在",
          "-1 股权代码GQ0001在该账套中已存在", "12 12"}},
        // The contracts layout neither shows nor truly sends the equity's
        // own accrual: an edit made there keeps it.
        {"anEditInTheContractsLayoutKeepsTheEquitysOwnAccrual", "0",
         {"1 " + equity("1000", "GQ0009", "CNY", "", "1", "000003", "2"),
          "1 " + equity("1000", "GQ0009", "CNY", "", "1", "000003", "1", "0.34"),
          "2 Gqjbxx_Verify <Params bh=\"12\" xgbz=\"1\" FBZQGQDMQFHY=\"0\"/>", "0 SetSysParam FBZQGQDMQFHY 1",
          "1 Gqjbxx_Edit <param  bh=\"12\" ztbh = \"1000\" Gqdm=\"GQ0009\" Gqmc=\"测试股权\" bz=\"CNY\" Fxsj=\"20200101\""
          " Fxf=\"新发行方\" Fxfhy = \"\" Mz=\"1\" Verify = \"1\" xgbz = \"0\" FBZQGQDMQFHY=\"1\" vc_kmxfbm=\"\" l_jtbz=\"0\""
          " en_jtbl=\"0\" />",
          "2 Gqjbxx_Verify <Params bh=\"12\" xgbz=\"2\" FBZQGQDMQFHY=\"1\"/>",
          "1 Gqjbxx_View <Param bh=\"12\" FBZQGQDMQFHY=\"0\"/> | VC_FXJG,vc_kmxfbm,l_jtbz,en_jtbl"},
         {"-1 计提标志只能是0（不计提）或1（计提）", "12 12", "0 0", "0 ", "0 0", "0 0",
          "0 fields: 新发行方/000003/1/34.00000000"}},
        {"withContractsTheEquityHoldsNoBusinessCode", "1",
         {"1 " + equity("1000", "GQ0009", "CNY", "A04", "1.5", "12"), list1000},
         {"12 12", "0 fields: 1/GQ0001//0;2/GQ0002//0;7/GQ0005//1;12/GQ0009//1"}},
        {"withoutContractsTheBusinessCodeIsCheckedAndUnique", "0",
         {"1 " + equity("1000", "GQ0009", "CNY", "", "1", "12345"), "1 " + equity("1000", "GQ0009", "CNY", "", "1", "AB-123"),
          "1 " + equity("1000", "GQ0009", "CNY", "", "1", "000001"), "1 Get_ywdm <Param Verify=\"1\" ztbh=\"1000\" /> | ywdm",
          "1 " + equity("1000", "GQ0009", "CNY", "", "1", "000003", "1", "0.34"),
          "1 checkWssgqYwdm <Param Verify=\"1\" vc_ywdm=\"000003\" l_ztbh=\"1000\" /> | Count",
          "1 checkWssgqYwdm <Param Verify=\"1\" vc_ywdm=\"000003\" l_ztbh=\"2001\" /> | Count",
          "1 Gqjbxx_View <Param bh=\"12\" FBZQGQDMQFHY=\"0\"/> | vc_kmxfbm,l_jtbz,en_jtbl",
          "2 Gqjbxx_Verify <Params bh=\"12\" xgbz=\"1\" FBZQGQDMQFHY=\"0\"/>",
          "1 Gqjbxx_Edit <param  bh=\"12\" ztbh = \"1000\" Gqdm=\"GQ0009\" Gqmc=\"测试股权\" bz=\"CNY\" Fxsj=\"20200101\" Fxf=\"\""
          " Fxfhy = \"\" Mz=\"1\" Verify = \"1\" xgbz = \"0\" FBZQGQDMQFHY=\"0\" vc_kmxfbm=\"000009\" l_jtbz=\"1\" en_jtbl=\"0.34\" />",
          list1000},
         {"-1 业务代码必须是六位字母或数字", "-1 业务代码只能输入字母或数字", "-1 业务代码000001在该账套中已存在",
          "0 fields: 000003", "12 12", "0 fields: 1", "0 fields: 0", "0 fields: 000003/1/34.00000000", "0 0",
          "-1 业务代码不能修改", "0 fields: 1/GQ0001//0;2/GQ0002//0;7/GQ0005//1;12/GQ0009/000003/0"}},
        {"contractsFollowTheirEquity", "1",
         {"1 " + contract("Add", 0, 7, "HT0001", "000009"), "1 " + contract("Add", 9, 1, "ht0001", "000009"),
          "1 " + contract("Add", 9, 1, "HT0003", "000002"), "1 Get_ywdm <Param Verify=\"1\" glbh=\"1\" /> | ywdm",
          "1 " + contract("Add", 9, 1, "HT0003", "000003"), contracts1, "1 getGqhyCount <Param bh=\"1\" />",
          "2 Gqhy_Verify <Params bh=\"12\"/>", "1 " + contract("Edit", 12, 1, "HT0003", "000003", "0.5"),
          "1 Gqhy_View <Param bh=\"12\" /> | EN_JTBL,l_xgbz", "1 " + contract("Edit", 12, 1, "HT0003", "000003", "0.5"),
          "2 Gqhy_Verify <Params bh=\"12\"/>", "1 Gqhy_View <Param bh=\"12\" /> | EN_JTBL,l_xgbz"},
         {"-1 股权代码GQ0005的股权信息有未复核的修改，暂不能新增其合约", "-1 合约代码ht0001在该账套中已存在",
          "-1 业务代码000002在该账套中已存在", "0 fields: 000003", "12 12",
          // the copy's bh and xgbz are not read; book and currency are the equity's
          "0 fields: 8/HT0001/000001/CNY/1/5.00000000/0;9/HT0002/000002/CNY/0/0.00000000/0;12/HT0003/000003/CNY/1/34.00000000/1",
          "3 3", "0 0", "0 0", "0 fields: 50.00000000/2;34.00000000/0", "-1 记录没有修改", "0 0", "0 fields: 50.00000000/0"}},
        {"theCurrencyOfAnEquityWithContractsStays", "1",
         {"1 Gqjbxx_Edit <param  bh=\"1\" ztbh = \"1000\" Gqdm=\"GQ0001\" Gqmc=\"星河医疗科技股权\" bz=\"USD\" Fxsj=\"20190101\""
          " Fxf=\"星河医疗科技有限公司\" Fxfhy = \"C13\" Mz=\"1\" Verify = \"1\" xgbz = \"0\" FBZQGQDMQFHY=\"1\" vc_kmxfbm=\"\""
          " l_jtbz=\"0\" en_jtbl=\"0\" />",
          "1 Gqjbxx_Edit <param  bh=\"3\" ztbh = \"2001\" Gqdm=\"GQ0003\" Gqmc=\"云岭农业发展股权\" bz=\"USD\" Fxsj=\"20180630\""
          " Fxf=\"\" Fxfhy = \"A01\" Mz=\"1\" Verify = \"1\" xgbz = \"0\" FBZQGQDMQFHY=\"1\" vc_kmxfbm=\"\""
          " l_jtbz=\"0\" en_jtbl=\"0\" />",
          "1 Gqjbxx_View <Param bh=\"3\" FBZQGQDMQFHY=\"1\"/> | vc_zqdm,vc_jsbz,l_xgbz"},
         {"-1 股权代码GQ0001的股权信息已有2条下属记录，币种不能修改", "-1 股权代码GQ0003的股权信息已有1条下属记录，币种不能修改",
          "0 fields: GQ0003/CNY/0"}},
        {"anEquityReferredToStays", "1",
         {"2 Gqjbxx_Del <Params bh=\"6\" Verify=\"1\" FBZQGQDMQFHY=\"1\"/>",
          "2 Gqjbxx_Del <Params bh=\"2\" Verify=\"1\" FBZQGQDMQFHY=\"1\"/>",
          "2 Gqhy_Del <Params bh=\"11\" Verify=\"1\" glbh=\"6\"/>", "2 Gqhy_Verify <Params bh=\"11\"/>",
          "2 Gqjbxx_Del <Params bh=\"6\" Verify=\"1\" FBZQGQDMQFHY=\"1\"/>"},
         {"-1 股权代码GQ0004的股权信息仍被1条合约引用，不能删除", "-1 股权代码GQ0002的股权信息仍被1条股权行情引用，不能删除", "0 0", "-1 不能复核自己提交的修改：编号11的合约",
          // a contract pending its delete still refers to the equity
          "-1 股权代码GQ0004的股权信息仍被1条合约引用，不能删除"}},
    };
    for (const char *backend : {"sqlite", "postgres"})
        for (const Case &c : cases)
            QTest::addRow("%s_%s", backend, c.name) << QString::fromLatin1(backend) << QString::fromLatin1(c.contractSwitch)
                                                   << c.steps << c.expected;
}

void TestEquities::stepsGiveTheirAnswers()
{
    QFETCH(QString, backend);
    QFETCH(QString, contractSwitch);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    QString error;
    auto store = m_env.freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    QVERIFY2(m_env.execSql(backend, {"UPDATE sys_params SET vc_value = '" + contractSwitch
                                         + "' WHERE l_fund = 0 AND vc_name = 'FBZQGQDMQFHY'"},
                           &error),
             qPrintable(error));
    runSteps(*store, steps, expected);
}

QTEST_GUILESS_MAIN(TestEquities)
#include "tst_equities.moc"
