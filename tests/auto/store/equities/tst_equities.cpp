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
    // QTest calls this once before the first test function and cleanupTestCase once after the
    // last, so all rows run inside one started environment.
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
    // The document has no user in front; each step puts one there, as in "1 " + equity(...). The
    // eight values go in through one arg call, which replaces the places in a single pass, so a
    // value that looked like %2 would stay as it is. The rate is sent as a fraction: 0.34 comes
    // back as 34.00000000.
    return QStringLiteral("Gqjbxx_Add <param ztbh = \"%1\" Gqdm=\"%2\" Gqmc=\"测试股权\" bz=\"%3\" Fxsj=\"20200101\" Fxf=\"发行方\""
                          " Fxfhy = \"%4\" Mz=\"%5\" Verify = \"1\" FBZQGQDMQFHY=\"0\" vc_kmxfbm=\"%6\" l_jtbz=\"%7\" en_jtbl=\"%8\" />")
        .arg(book, code, currency, industry, faceValue, businessCode, flag, rate);
}

QString contract(const QString &op, int bh, int glbh, const QString &code, const QString &businessCode,
                 const QString &rate = QStringLiteral("0.34"))
{
    // The places are not filled in the order of the parameters: the first arg call takes op, code
    // and rate for %1 to %3, then each single arg fills the lowest place left, so glbh goes to %4,
    // bh to %5 and businessCode to %6. Swapping the chained calls would exchange the equity's
    // number and the contract's.
    return QStringLiteral("Gqhy_%1 <Param hydm=\"%2\" hymc=\"合约\" JSBZ=\"USD\" JTBZ=\"1\" JTBL=\"%3\" Verify=\"1\" glbh=\"%4\""
                          " xgbz=\"2\" bh=\"%5\" vc_kmxfbm=\"%6\"/>")
        .arg(op, code, rate).arg(glbh).arg(bh).arg(businessCode);
}

// The dialog's edit of the demo's GQ0002 (number 2, book 1000, no contracts)
// with its name and business code as given.
QString editGq0002(int user, const QString &name, const QString &layoutSwitch = QStringLiteral("1"),
                   const QString &businessCode = QString())
{
    return QStringLiteral("%1 Gqjbxx_Edit <param  bh=\"2\" ztbh = \"1000\" Gqdm=\"GQ0002\" Gqmc=\"%2\" bz=\"CNY\""
                          " Fxsj=\"20190315\" Fxf=\"恒远新能源材料股份有限公司\" Fxfhy = \"A04\" Mz=\"1\" Verify = \"1\""
                          " xgbz = \"0\" FBZQGQDMQFHY=\"%3\" vc_kmxfbm=\"%4\" l_jtbz=\"0\" en_jtbl=\"0\" />")
        .arg(user)
        .arg(name, layoutSwitch, businessCode);
}

QString equityVerify(int user, int bh, int xgbz)
{
    return QStringLiteral("%1 Gqjbxx_Verify <Params bh=\"%2\" xgbz=\"%3\" FBZQGQDMQFHY=\"1\"/>").arg(user).arg(bh).arg(xgbz);
}

// User 1 may verify in book 1000 as well, and user 4 is a second checker:
// a refused verify is then the four eyes', not the rights'.
const QStringList kTwoCheckers{
    "UPDATE user_rights SET l_grant = 7 WHERE l_user = 1 AND l_book = 1000",
    "INSERT INTO users (l_id, vc_name) VALUES (4, '复核员二')",
    "INSERT INTO user_rights (l_user, l_book, l_grant) VALUES (4, 1000, 7)",
};

} // namespace

void TestEquities::stepsGiveTheirAnswers_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("contractSwitch");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("setup");

    struct Case
    {
        const char *name;
        const char *contractSwitch;
        QStringList steps;
        QStringList expected;
        QStringList setup{}; // statements run before the steps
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
          "1 " + equity("1000", "GQ0001", "CNY", "", "1", ""), "1 " + equity("2001", "GQ0001", "CNY", "", "1", ""),
          // A debt's market code of the book is no equity's (their quotes share methods).
          "1 " + equity("1000", "zq0001", "CNY", "", "1", "")},
         {"-1 账套不能为空", "-1 每份面值必须大于0", "-1 币种XXX不存在", "-1 发行方行业Z99不存在",
          "-1 股权代码GQ0001在该账套中已存在", "12 12", "-1 债权代码zq0001在该账套中已存在"}},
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
         {"-1 股权代码GQ0004的股权信息仍被1条合约引用，不能删除", "-1 股权代码GQ0002的股权信息仍被1条股权行情引用，不能删除", "0 0", "-1 不能复核自己提交的修改：合约代码HT0002的合约",
          // a contract pending its delete still refers to the equity
          "-1 股权代码GQ0004的股权信息仍被1条合约引用，不能删除"}},
        // What the equity's box allows: a face value of two decimals, an
        // accrual of two decimals in percent (four as the fraction sent).
        {"aFigureKeepsTheDecimalsOfItsBox", "0",
         {"1 " + equity("1000", "GQ0009", "CNY", "", "1.005", "000003"),
          "1 " + equity("1000", "GQ0009", "CNY", "", "1", "000003", "1", "0.12345"),
          "1 " + contract("Add", 0, 1, "HT0003", "000004", "0.00005"),
          "1 " + equity("1000", "GQ0009", "CNY", "", "1.50", "000003", "1", "0.1234"),
          "1 Gqjbxx_View <Param bh=\"$3\" FBZQGQDMQFHY=\"0\"/> | EN_MGMZ,en_jtbl"},
         {"-1 参数Mz不是有效的数值（最多16位整数、2位小数）：1.005",
          "-1 参数en_jtbl不是有效的数值（最多16位整数、4位小数）：0.12345",
          "-1 参数JTBL不是有效的数值（最多16位整数、4位小数）：0.00005", "12 12", "0 fields: 1.50000000/12.34000000"}},
        // Whoever wrote any part of a pending change is its maker: a second
        // editor verifies it no more than the first; an undo ends the change.
        {"everyEditorOfAPendingChangeIsItsMaker", "1",
         {editGq0002(1, "改名"), editGq0002(2, "又改名").replace("xgbz = \"0\"", "xgbz = \"2\""), equityVerify(1, 2, 2),
          equityVerify(2, 2, 2), "1 Gqjbxx_Undo <Params bh=\"2\" Verify=\"1\" FBZQGQDMQFHY=\"1\"/>", editGq0002(2, "三改"),
          equityVerify(1, 2, 2), editGq0002(1, "四改"), editGq0002(2, "五改").replace("xgbz = \"0\"", "xgbz = \"2\""),
          equityVerify(4, 2, 2), "1 Gqjbxx_View <Param bh=\"2\" FBZQGQDMQFHY=\"1\"/> | vc_zqjc,l_xgbz,VC_MAKER,VC_FHR"},
         {"0 0", "0 0", "-1 不能复核自己提交的修改：股权代码GQ0002的股权信息",
          "-1 不能复核自己提交的修改：股权代码GQ0002的股权信息", "0 0", "0 0", "0 0", "0 0", "0 0", "0 0",
          "0 fields: 五改/0/2/4"},
         kTwoCheckers},
        // An equity made while the contracts carried the business codes
        // takes one, valid and free, on its first edit in the other layout.
        {"anEquityWithoutABusinessCodeTakesOneOnce", "0",
         {editGq0002(1, "恒远新能源材料股权", "0"), editGq0002(1, "恒远新能源材料股权", "0", "AB-123"),
          editGq0002(1, "恒远新能源材料股权", "0", "000001"), editGq0002(1, "恒远新能源材料股权", "0", "000009"),
          equityVerify(2, 2, 2), editGq0002(1, "恒远新能源材料股权", "0", "000010"),
          "1 Gqjbxx_View <Param bh=\"2\" FBZQGQDMQFHY=\"0\"/> | vc_kmxfbm,l_xgbz"},
         {"-1 业务代码必须是六位字母或数字", "-1 业务代码只能输入字母或数字", "-1 业务代码000001在该账套中已存在", "0 0", "0 0",
          "-1 业务代码不能修改", "0 fields: 000009/0"}},
        // A delete (or an undo) that names an equity names the contract's own, or is refused.
        {"aContractIsDeletedOnlyUnderItsOwnEquity", "1",
         {"1 " + contract("Add", 0, 2, "HT0009", "000009"), "2 Gqhy_Verify <Params bh=\"12\"/>",
          "2 Gqhy_Del <Params bh=\"12\" Verify=\"1\" glbh=\"1\"/>", "2 Gqhy_Del <Params bh=\"12\" Verify=\"1\" glbh=\"99\"/>",
          "1 Gqhy_list <Param glbh=\"2\" Verify=\"1\" ztbh=\"1000\" /> | l_bh,l_xgbz",
          "2 Gqhy_Del <Params bh=\"12\" Verify=\"1\" glbh=\"2\"/>",
          "1 Gqhy_list <Param glbh=\"2\" Verify=\"1\" ztbh=\"1000\" /> | l_bh,l_xgbz",
          "2 Gqhy_Undo <Params bh=\"12\" Verify=\"1\" glbh=\"1\"/>", "2 Gqhy_Undo <Params bh=\"12\" Verify=\"1\"/>"},
         {"12 12", "0 0", "-1 合约代码HT0009的合约不属于股权代码GQ0001的股权信息",
          "-1 合约代码HT0009的合约不属于编号99的股权信息", "0 fields: 12/0", "0 0", "0 fields: 12/3",
          "-1 合约代码HT0009的合约不属于股权代码GQ0001的股权信息", "0 0"}},
        // A refusal about a record names it by its code, never by its number.
        {"refusalsNameTheRecordByItsCode", "1",
         {"1 " + contract("Edit", 8, 1, "HT0001", "000001", "0.05"), "1 Gqhy_Del <Params bh=\"8\" Verify=\"1\" glbh=\"1\"/>",
          "2 Gqhy_Verify <Params bh=\"8\"/>", "2 Gqhy_Verify <Params bh=\"8\"/>", "1 Gqhy_Undo <Params bh=\"8\"/>",
          "2 Gqhy_Del <Params bh=\"11\" Verify=\"1\" glbh=\"6\"/>",
          "1 " + contract("Edit", 11, 6, "HT0002", "000002").replace("xgbz=\"2\"", "xgbz=\"3\""),
          "1 Gqjbxx_Del <Params bh=\"7\" Verify=\"1\" FBZQGQDMQFHY=\"1\"/>", "0 SetSysParam JCSZ_WSSGQSFFH 0",
          "1 Gqjbxx_Edit <param  bh=\"7\" ztbh = \"1000\" Gqdm=\"GQ0005\" Gqmc=\"改名\" bz=\"CNY\" Fxsj=\"20210801\""
          " Fxf=\"\" Fxfhy = \"A04\" Mz=\"1\" Verify = \"1\" xgbz = \"1\" FBZQGQDMQFHY=\"1\" vc_kmxfbm=\"\" l_jtbz=\"0\""
          " en_jtbl=\"0\" />"},
         {"0 0", "-1 合约代码HT0001的合约有未复核的修改，不能删除", "0 0", "-1 合约代码HT0001的合约没有待复核的修改",
          "-1 合约代码HT0001的合约没有可撤销的修改", "0 0", "-1 合约代码HT0002的合约已提交删除，不能修改",
          "-1 股权代码GQ0005的股权信息有未复核的修改，不能删除", "0 ",
          "-1 股权代码GQ0005的股权信息有未复核的修改，请先复核或撤销"}},
        // Codes hold no invisible or direction characters, and one that
        // reads as a code of the book (full width, other case) is that code.
        {"codesHoldNoInvisibleCharactersAndNoLookAlikes", "1",
         {"1 " + equity("1000", "GQ&#x200B;09", "CNY", "", "1", ""), "1 " + equity("1000", "&#x202E;GQ09", "CNY", "", "1", ""),
          "1 " + equity("1000", "ＧＱ０００１", "CNY", "", "1", ""), "1 " + equity("1000", "gq0001", "CNY", "", "1", ""),
          "1 " + contract("Add", 0, 1, "ＨＴ０００１", "000009"), "1 " + contract("Add", 0, 1, "HT&#xFEFF;0003", "000009"),
          "1 Gqhq_Add <param  ztbh = \"1000\" zqdm=\"GQ0001&#x2060;\" hqrq=\"20191231\" hqjg=\"1\" Verify=\"1\"/>",
          "1 " + equity("1000", "GQ0009", "CNY", "", "1", "")},
         {"-1 股权代码含有不可见的字符或文字方向控制符U+200B", "-1 股权代码含有不可见的字符或文字方向控制符U+202E",
          "-1 股权代码ＧＱ０００１在该账套中已存在", "-1 股权代码gq0001在该账套中已存在", "-1 合约代码ＨＴ０００１在该账套中已存在",
          "-1 合约代码含有不可见的字符或文字方向控制符U+FEFF", "-1 股权代码含有不可见的字符或文字方向控制符U+2060", "12 12"}},
    };
    for (const char *backend : {"sqlite", "postgres"})
        for (const Case &c : cases)
            QTest::addRow("%s_%s", backend, c.name) << QString::fromLatin1(backend) << QString::fromLatin1(c.contractSwitch)
                                                   << c.steps << c.expected << c.setup;
}

void TestEquities::stepsGiveTheirAnswers()
{
    QFETCH(QString, backend);
    QFETCH(QString, contractSwitch);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, setup);
    QString error;
    auto store = m_env.freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    QVERIFY2(m_env.execSql(backend, QStringList{"UPDATE sys_params SET vc_value = '" + contractSwitch
                                                    + "' WHERE l_fund = 0 AND vc_name = 'FBZQGQDMQFHY'"}
                                        + setup,
                           &error),
             qPrintable(error));
    runSteps(*store, steps, expected);
}

QTEST_GUILESS_MAIN(TestEquities)
#include "tst_equities.moc"
