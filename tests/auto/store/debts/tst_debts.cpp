#include "../common/storetestenv.h"
#include <recordset/recordset.h>
#include <store/businessstore.h>

#include <QHash>
#include <QTest>

// The debts, their contracts and their rate schedules with the requests the
// debt dialog, its list and its rate window send, over the demo data: in
// book 1000 the fixed-rate debt ZQ0001 (number 4, contract ZHY0001 905, a
// hand-entered quote) and the floating-rate ZQ0002 (5, contract ZHY0002 906,
// an automatic quote, three verified rates); new numbers start at 12.
class TestDebts : public QObject
{
    Q_OBJECT

private slots:
    // One environment serves the whole class; the separation between rows comes from the fresh
    // store each of them opens.
    void initTestCase() { m_env.start(); }
    void cleanupTestCase() { m_env.stop(); }

    void anAddIsCheckedAsTheDialogChecks_data();
    void anAddIsCheckedAsTheDialogChecks();
    void stepsGiveTheirAnswers_data();
    void stepsGiveTheirAnswers() { runStepRow(m_env); }
    void answersCarryTheDataModelsFields_data() { StoreTestEnv::addBackendRows(); }
    void answersCarryTheDataModelsFields();
    void aListedScheduleSentBackUnchangedChangesNothing_data() { StoreTestEnv::addBackendRows(); }
    void aListedScheduleSentBackUnchangedChangesNothing();
    void aRateIsKeptToTheDecimalsItIsWrittenIn_data() { StoreTestEnv::addBackendRows(); }
    void aRateIsKeptToTheDecimalsItIsWrittenIn();
    void debtsWrittenBeforeTheirColumnsStillServe_data() { StoreTestEnv::addBackendRows(); }
    void debtsWrittenBeforeTheirColumnsStillServe();

private:
    StoreTestEnv m_env;
};

namespace {

// The dialog's templates, spacing included; {name} stands for a value.
const QString kAddTemplate = QStringLiteral(
    "<param BH=\"{BH}\" ztbh =\"{ztbh}\" Gqdm=\"{Gqdm}\" Gqmc=\"{Gqmc}\" bz=\"{bz}\"  Fxsj=\"{Fxsj}\" Fxf=\"{Fxf}\" Mz=\"{Mz}\""
    " Verify = \"1\" C_QJJJ=\"{C_QJJJ}\" EN_NLL=\"{EN_NLL}\" D_QXR=\"{D_QXR}\" D_DQR=\"{D_DQR}\" D_SCFXR=\"{D_SCFXR}\""
    " L_FXPL=\"{L_FXPL}\" L_LXJSFF=\"{L_LXJSFF}\" FBZQZQDMQFHY=\"{switch}\" vc_kmxfbm=\"{vc_kmxfbm}\" l_jtbz=\"{l_jtbz}\""
    " en_jtbl=\"{en_jtbl}\" L_ISSPPI=\"{L_ISSPPI}\" L_JXFS=\"{L_JXFS}\" L_SFDK=\"{L_SFDK}\"/>");
// Unlike the add, an edit names its record by lowercase bh and says in xgbz which state of the
// record its dialog showed. Placeholders are case-sensitive, so BH in a change reaches only the
// add and bh only the edit.
const QString kEditTemplate = QStringLiteral(
    "<param bh=\"{bh}\" ztbh = \"{ztbh}\" Gqdm=\"{Gqdm}\" Gqmc=\"{Gqmc}\" bz=\"{bz}\"  Fxsj=\"{Fxsj}\" Fxf=\"{Fxf}\" Mz=\"{Mz}\""
    " Verify=\"1\" xgbz=\"{xgbz}\" C_QJJJ=\"{C_QJJJ}\" EN_NLL=\"{EN_NLL}\" D_QXR=\"{D_QXR}\" D_DQR=\"{D_DQR}\""
    " D_SCFXR=\"{D_SCFXR}\" L_FXPL=\"{L_FXPL}\" L_LXJSFF=\"{L_LXJSFF}\" FBZQZQDMQFHY=\"{switch}\" vc_kmxfbm=\"{vc_kmxfbm}\""
    " l_jtbz=\"{l_jtbz}\" en_jtbl=\"{en_jtbl}\" L_ISSPPI=\"{L_ISSPPI}\" L_JXFS=\"{L_JXFS}\" L_SFDK=\"{L_SFDK}\"/>");

// A fixed-rate debt of book 1000 paying yearly; "name=value;…" changes it.
QString filled(const QString &tmpl, const QString &changes)
{
    // BH is $0, so step 0 has to be the request that issues the number; a scenario that first sets
    // a parameter must pass BH=$1. Issue date and value date are the same day, which lets a case
    // break one date rule by moving a single day: Fxsj=20200102 already puts the issue after the
    // value date.
    QHash<QString, QString> v{{"BH", "$0"}, {"bh", "12"}, {"xgbz", "0"}, {"ztbh", "1000"}, {"Gqdm", "ZQ0101"},
                              {"Gqmc", "测试债权"}, {"bz", "CNY"}, {"Fxsj", "20200101"}, {"Fxf", "发行方"}, {"Mz", "100"},
                              {"C_QJJJ", "0"}, {"EN_NLL", "3.655"}, {"D_QXR", "20200101"}, {"D_DQR", "20230101"},
                              {"D_SCFXR", ""}, {"L_FXPL", "2"}, {"L_LXJSFF", "20"}, {"switch", "1"}, {"vc_kmxfbm", ""},
                              {"l_jtbz", "0"}, {"en_jtbl", "0"}, {"L_ISSPPI", "1"}, {"L_JXFS", "0"}, {"L_SFDK", "0"}};
    // Only the first equals sign separates name and value, and a value cannot hold a semicolon.
    // "ztbh=" therefore sends an empty book, "Gqdm= " a single blank, and a repeated name keeps
    // its last value. A misspelt name raises no error: it is inserted, matches no placeholder, and
    // the request goes out with the default.
    for (const QString &c : changes.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        v.insert(c.section(QLatin1Char('='), 0, 0), c.section(QLatin1Char('='), 1));
    QString out = tmpl;
    // The hash yields its entries in no fixed order. That does not matter as long as no value
    // itself contains a placeholder such as {bz}, which would be replaced or left depending on
    // that order.
    for (auto it = v.cbegin(); it != v.cend(); ++it)
        out.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value());
    return out;
}

QString add(const QString &changes = QString(), int user = 1)
{
    // The user is put in before the filled document is appended, so a percent sign in a value can
    // never be taken for an argument marker.
    return QStringLiteral("%1 Zqjbxx_Add ").arg(user) + filled(kAddTemplate, changes);
}

// An edit always sends every field, so whatever is not named in the changes goes back to the
// defaults above. Editing a floating debt must repeat kFloating, or the request would also turn it
// into a fixed-rate one with another code.
QString edit(const QString &changes, int user = 1)
{
    return QStringLiteral("%1 Zqjbxx_Edit ").arg(user) + filled(kEditTemplate, changes);
}

// The names after the bar choose the columns, and their order, in which the answer's rows are
// written: rows are separated by semicolons, values by slashes, and an empty value leaves nothing
// between its slashes.
QString view(int bh, const QString &fields)
{
    return QStringLiteral("1 Zqjbxx_View <Param bh=\"%1\" FBZQZQDMQFHY=\"1\"/> | %2").arg(bh).arg(fields);
}

// The user defaults to 2 because the changes are made by user 1. xgbz is the kind of change being
// approved: 1 an add, 2 an edit, 3 a delete. A kind other than the pending one is refused, as when
// verify(12, 2) meets a pending delete.
QString verify(int bh, int xgbz, int user = 2)
{
    return QStringLiteral("%1 Zqjbxx_Verify <Params bh=\"%2\" xgbz=\"%3\" FBZQZQDMQFHY=\"1\"/>").arg(user).arg(bh).arg(xgbz);
}

// With the workflow on this only marks the debt: it still shows with state 3, and its rates can
// still be listed, until verify(bh, 3) removes both.
QString del(int bh, int user = 1)
{
    return QStringLiteral("%1 Zqjbxx_Del <Params bh=\"%2\" Verify=\"1\" FBZQZQDMQFHY=\"1\" />").arg(user).arg(bh);
}

// Takes back whatever is pending: a debt not yet verified disappears with its schedule, while a
// verified one returns to its last verified values and rates.
QString undo(int bh)
{
    return QStringLiteral("1 Zqjbxx_Undo <Params bh=\"%1\" Verify=\"1\" FBZQZQDMQFHY=\"1\"/>").arg(bh);
}

// The answer has one row per debt, the pending version where there is one: after a schedule change
// to debt 5 it reads 4/0;5/2, while the view of 5 has two rows. The day given as begin and end
// does not hold back later debts; ZQ0101, issued 2020-01-01, is listed as well.
QString list(const QString &fields)
{
    return QStringLiteral("1 Zqjbxx_list <param FundID=\"1000\" ztbh=\"1000\" begin=\"20191227\" end=\"20191227\" gqdm=\"\""
                          " gqmc=\"\" Verify=\"1\" FBZQZQDMQFHY=\"1\"/> | ")
        + fields;
}

// Rows are written as date=rate pairs joined by commas and replace the schedule as a whole, so an
// update must repeat the rates that are to stay. An empty string sends a schedule without rows,
// which empties the pending version.
QString rateUpdate(int mainbh, const QString &rows, int user = 1)
{
    return QStringLiteral("%1 TGQLL_Update ").arg(user) + scheduleDocument(mainbh, rows);
}

// Verified rates come first with flag 0, then those of a pending change with flag 1. The flag is 1
// even when the debt itself is in state 2, so it does not tell an add from an edit. A number with
// no debt behind it yet answers with an empty list, not an error.
QString rateList(int mainbh, int user = 1)
{
    return QStringLiteral("%1 TGQLL_List <Param mainbh=\"%2\" verify=\"1\"/> | d_txrq,en_jxll,l_xgbz").arg(user).arg(mainbh);
}

// A dialog's edit or verify naming the record as the view of step n showed it.
QString stamped(QString request, int n)
{
    // The stamp goes in before the last closing mark, so it becomes an attribute of the document
    // whatever attributes precede it. Step n has to be a view, since a view's rows carry the stamp
    // and the list's do not.
    return request.insert(int(request.lastIndexOf(QStringLiteral("/>"))), QStringLiteral(" xgxh=\"@%1\"").arg(n));
}

// A rate window's update naming the debt as the view of step n showed it.
QString stampedRates(QString update, int n)
{
    return update.replace(QStringLiteral("<xml "), QStringLiteral("<xml xgxh=\"@%1\" ").arg(n));
}

// mainbh is text so that it can be $0, the number issued for the new debt. Nothing is saved by the
// copy: the rows come back under the new number with an empty state, as in
// 12/2019-09-01/4.35000000/. The number must be issued to this user and still unused, so the same
// copy is refused once the debt has been added.
QString rateCopy(const QString &mainbh, int copyfrom, int user = 1)
{
    return QStringLiteral("%1 TGQLL_List_Copy <Param mainbh=\"%2\" copyfrom=\"%3\" /> | l_mainbh,d_txrq,en_jxll,l_xgbz")
        .arg(user)
        .arg(mainbh)
        .arg(copyfrom);
}

// The default bh of 0 leaves the numbering to the store, which draws from the same sequence as the
// debts: after debt 13 the contract gets 14. Op and code are filled in one call, so neither can be
// mistaken for a marker in the other.
QString contract(const QString &op, int glbh, const QString &code, const QString &bh = QStringLiteral("0"))
{
    return QStringLiteral("1 Zqhy_%1 <Param hydm=\"%2\" hymc=\"债权合约\" JSBZ=\"CNY\" JTBZ=\"1\" JTBL=\"0.34\" Verify=\"1\""
                          " glbh=\"%3\" xgbz=\"2\" bh=\"%4\" vc_kmxfbm=\"Z00001\"/>")
        .arg(op, code)
        .arg(glbh)
        .arg(bh);
}

const QString kFloating = QStringLiteral("L_JXFS=2;EN_NLL=0.00000000;Gqdm=ZQ0102;L_FXPL=4");
// The demo's ZQ0002 (number 5) as the dialog sends it back, renamed.
const QString kZq0002 = QStringLiteral("bh=5;Gqdm=ZQ0002;Fxsj=20190901;Fxf=远景置业集团有限公司;C_QJJJ=1;EN_NLL=0;L_JXFS=2;"
                                       "D_QXR=20190901;D_DQR=20240901;D_SCFXR=20191201;L_FXPL=4;L_SFDK=1;Gqmc=");
// The demo's ZQ0001 (number 4) as the dialog sends it back.
const QString kZq0001 = QStringLiteral("bh=4;Gqdm=ZQ0001;Gqmc=滨江城投应收账款债权;Fxsj=20190630;Fxf=滨江城市建设投资有限公司;"
                                       "EN_NLL=5.8;D_QXR=20190630;D_DQR=20220630;D_SCFXR=20200630");
// User 1 may verify in book 1000 as well, and user 4 is a second checker:
// a refused verify is then the four eyes', not the rights'.
const QStringList kTwoCheckers{
    "UPDATE user_rights SET l_grant = 7 WHERE l_user = 1 AND l_book = 1000",
    "INSERT INTO users (l_id, vc_name) VALUES (4, '复核员二')",
    "INSERT INTO user_rights (l_user, l_book, l_grant) VALUES (4, 1000, 7)",
};
const QString kDemoRates = QStringLiteral("2019-09-01/4.35000000/0;2020-03-01/4.15000000/0;2020-09-01/4.05000000/0");

} // namespace

// Each check once: the change of the fixed-rate debt above and the answer
// of its add (an accepted add gets number 12).
void TestDebts::anAddIsCheckedAsTheDialogChecks_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("expected");
    struct Case
    {
        const char *name;
        const char *changes;
        const char *expected;
    };
    const Case cases[] = {
        {"accepted", "", "12 12"},
        {"noBook", "ztbh=", "-1 账套不能为空"},
        {"noCode", "Gqdm= ", "-1 债权代码不能为空"},
        {"noName", "Gqmc=", "-1 债权名称不能为空"},
        {"noCurrency", "bz=", "-1 币种不能为空"},
        {"unknownCurrency", "bz=EUR", "-1 币种EUR不存在"},
        {"faceValueZero", "Mz=0", "-1 每份面值必须大于0"},
        {"noPriceConvention", "C_QJJJ=", "-1 全价净价不能为空"},
        {"priceConventionNotACode", "C_QJJJ=2", "-1 全价净价只能是0（净价）或1（全价）"},
        {"interestMethodNotACode", "L_JXFS=3", "-1 计息方式只能是0（固息）、1（贴现）或2（浮息）"},
        {"negativeRate", "EN_NLL=-0.01", "-1 年利率不能小于0"},
        {"faceValueKeptToTheBoxsTwoDecimals", "Mz=100.005", "-1 参数Mz不是有效的数值（最多16位整数、2位小数）：100.005"},
        {"rateKeptToEightDecimals", "EN_NLL=3.123456789", "-1 参数EN_NLL不是有效的数值（最多16位整数、8位小数）：3.123456789"},
        {"floatingWithARate", "L_JXFS=2;EN_NLL=3.6", "-1 浮息债权的年利率只能为0"},
        {"floatingWithoutARate", "L_JXFS=2;EN_NLL=0.00", "12 12"},
        {"noValueDate", "D_QXR=", "-1 起息日不能为空"},
        {"noMaturity", "D_DQR=", "-1 到期日不能为空"},
        {"dateNotADate", "D_DQR=20231301", "-1 参数D_DQR不是有效的日期：20231301"},
        // A date the dialogs' pickers cannot show is no date of a debt.
        {"valueDateBeforeTheFirstShownDay", "Fxsj=;D_QXR=17000101", "-1 起息日格式不正确"},
        {"issueDateBeforeTheFirstShownDay", "Fxsj=00010101", "-1 发行日期格式不正确"},
        {"firstShownDayPasses", "Fxsj=17520915;D_QXR=17520915", "12 12"},
        {"valueDateBeforeIssue", "Fxsj=20200102", "-1 起息日期不能小于发行日期"},
        {"maturityBeforeValueDate", "D_DQR=20191231", "-1 到期日期不能小于起息日期"},
        {"firstPaymentBeforeValueDate", "D_SCFXR=20191231", "-1 首次付息日不能小于起息日期"},
        {"equalDaysAndNoIssueDatePass", "Fxsj=;D_DQR=20200101;D_SCFXR=20200101", "12 12"},
        {"noFrequency", "L_FXPL=", "-1 付息频率不能为空"},
        {"frequencyNotInTheDictionary", "L_FXPL=9", "-1 付息频率9不存在"},
        {"methodNotACode", "L_LXJSFF=11", "-1 利息计算方法只能是20、10、17、27、12或13"},
        {"atMaturityNotByFrequency", "L_FXPL=1;L_LXJSFF=10", "-1 付息频率为到期付息时，利息计算方法不能是按付息频率计息（2.29计息）"},
        {"yearlyNotByFrequency", "L_FXPL=2;L_LXJSFF=27", "-1 付息频率为按年付息时，利息计算方法不能是按付息频率计息（2.29不计息）"},
        {"halfYearlyByFrequency", "L_FXPL=3;L_LXJSFF=27", "12 12"},
        {"sppiNotACode", "L_ISSPPI=2", "-1 SPPI测试只能是-1（未经测试）、0（不通过）或1（通过）"},
        {"sppiNotTested", "L_ISSPPI=-1", "12 12"},
        {"loanNotACode", "L_SFDK=2", "-1 是否贷款只能是0（否）或1（是）"},
        {"codeTakenInTheBook", "Gqdm=ZQ0001", "-1 债权代码ZQ0001在该账套中已存在"},
        {"codeFreeInAnotherBook", "Gqdm=ZQ0001;ztbh=2001", "12 12"},
        // An equity's market code of the book is no debt's (their quotes share methods).
        {"codeOfAnEquityInTheBook", "Gqdm=GQ0002", "-1 股权代码GQ0002在该账套中已存在"},
        {"noRightOnTheBook", "ztbh=1002", "-1 没有账套1002的新增权限"},
    };
    for (const char *backend : {"sqlite", "postgres"})
        for (const Case &c : cases)
            QTest::addRow("%s_%s", backend, c.name) << QString::fromLatin1(backend) << QString::fromUtf8(c.changes)
                                                    << QString::fromUtf8(c.expected);
}

void TestDebts::anAddIsCheckedAsTheDialogChecks()
{
    QFETCH(QString, backend);
    QFETCH(QString, changes);
    QFETCH(QString, expected);
    QString error;
    // A new store for each row keeps the numbering at its start; with a shared one the second
    // accepted add would no longer get 12, nor would code ZQ0101 still be free.
    auto store = m_env.freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    // The add spends the number of step 0. That step succeeds even in the rows whose add is
    // refused, hence its fixed answer.
    runSteps(*store, {"1 Data_Tgqxx_Get_NewID", add(changes)}, {"12 12", expected});
}

void TestDebts::stepsGiveTheirAnswers_data()
{
    const QString kView = QStringLiteral("l_bh,L_ZTBH,vc_zqdm,EN_MGMZ,d_fxrq,C_QJJJ,L_JXFS,EN_NLL,D_QXR,D_DQR,D_SCFXR,L_FXPL,"
                                         "L_LXJSFF,L_ISSPPI,L_SFDK,l_xgbz");
    // A parameter document without the rowset's schema, in the system's words.
    const QString notARowset = QStringLiteral("没有记录集的结构");
    addStepRows({
        // The demo's debts hold what the dialog sends back for them.
        {"aDemoDebtSentBackAsShownIsNoChange",
         {edit("bh=4;Gqdm=ZQ0001;Gqmc=滨江城投应收账款债权;Fxsj=20190630;Fxf=滨江城市建设投资有限公司;EN_NLL=5.8;D_QXR=20190630;"
               "D_DQR=20220630;D_SCFXR=20200630"),
          edit("bh=5;Gqdm=ZQ0002;Gqmc=远景置业委托贷款债权;Fxsj=20190901;Fxf=远景置业集团有限公司;C_QJJJ=1;EN_NLL=0;L_JXFS=2;"
               "D_QXR=20190901;D_DQR=20240901;D_SCFXR=20191201;L_FXPL=4;L_SFDK=1"),
          "1 Zqhy_Edit <Param hydm=\"ZHY0001\" hymc=\"滨江城投应收账款一期\" JSBZ=\"CNY\" JTBZ=\"0\" JTBL=\"0\" Verify=\"1\""
          " glbh=\"4\" xgbz=\"0\" bh=\"905\" vc_kmxfbm=\"ZHY001\"/>"},
         {"-1 记录没有修改", "-1 记录没有修改", "-1 记录没有修改"}},
        {"aFixedRateDebtIsAddedEditedAndVerified",
         {"1 Data_Tgqxx_Get_NewID", add("D_SCFXR=20210101"), view(12, kView), verify(12, 1), verify(12, 1),
          edit("EN_NLL=3.70;L_FXPL=3;L_LXJSFF=10;L_SFDK=1"), view(12, "EN_NLL,L_FXPL,L_LXJSFF,L_SFDK,l_xgbz"),
          edit("Gqdm=ZQ0199;xgbz=2"), edit("ztbh=2001;xgbz=2"), verify(12, 2), list("l_bh,vc_zqdm,EN_NLL,l_xgbz")},
         {"12 12", "12 12",
          "0 fields: 12/1000/ZQ0101/100.00000000/2020-01-01/0/0/3.65500000/2020-01-01/2023-01-01/2021-01-01/2/20/1/0/1",
          "0 0", "-1 债权代码ZQ0101的债权信息没有待复核的修改", "0 0",
          "0 fields: 3.70000000/3/10/1/2;3.65500000/2/20/0/0", "-1 债权代码不能修改", "-1 账套不能修改", "0 0",
          "0 fields: 4/ZQ0001/5.80000000/0;5/ZQ0002/0.00000000/0;12/ZQ0101/3.70000000/0"}},
        {"anEditIsUndoneAndADeleteVerified",
         {"1 Data_Tgqxx_Get_NewID", add(), verify(12, 1), edit("Gqmc=改名"), undo(12), view(12, "vc_zqjc,l_xgbz"),
          edit(""), del(12), verify(12, 3), view(12, "l_bh")},
         {"12 12", "12 12", "0 0", "0 0", "0 0", "0 fields: 测试债权/0", "-1 记录没有修改", "0 0", "0 0",
          "-1 编号12的债权信息不存在"}},
        // A request says which pending change its dialog showed; one that
        // moved on meanwhile is not the change the user approved or edited.
        {"aChangeThatMovedOnIsNotVerifiedOrOverwritten",
         {"1 Data_Tgqxx_Get_NewID", add(), verify(12, 1), edit("Gqmc=改名"), undo(12), del(12),
          verify(12, 2), view(12, "vc_zqjc,l_xgbz"), edit("Gqmc=别名;xgbz=2"), verify(12, 3), view(12, "l_bh")},
         {"12 12", "12 12", "0 0", "0 0", "0 0", "0 0", "-1 债权代码ZQ0101的债权信息已被其他用户处理，请刷新后重试",
          "0 fields: 测试债权/3", "-1 债权代码ZQ0101的债权信息已被其他用户处理，请刷新后重试", "0 0",
          "-1 编号12的债权信息不存在"}},
        {"aSecondEditorWritesOnlyOverThePendingEditShown",
         {"1 Data_Tgqxx_Get_NewID", add(), verify(12, 1), edit("Gqmc=改名"), edit("Gqmc=别名"),
          edit("Gqmc=别名;xgbz=2"), view(12, "vc_zqjc,l_xgbz")},
         {"12 12", "12 12", "0 0", "0 0", "-1 债权代码ZQ0101的债权信息已被其他用户处理，请刷新后重试", "0 0",
          "0 fields: 别名/2;测试债权/0"}},
        // The stamp of what the dialog showed: a change made since (the
        // same state edited again, its rates replaced) is not verified; a
        // record read again is.
        {"aVerifyApprovesOnlyTheVersionItsDialogShowed",
         {"1 Data_Tgqxx_Get_NewID", add(kFloating), verify(12, 1), edit("Gqmc=改名;" + kFloating),
          view(12, "vc_zqjc,l_xgbz"), edit("Gqmc=别名;xgbz=2;" + kFloating), stamped(verify(12, 2), 4),
          view(12, "vc_zqjc"), rateUpdate(12, "2020-01-01=3.6"), stamped(verify(12, 2), 7), view(12, "vc_zqjc"),
          stamped(verify(12, 2), 10), view(12, "vc_zqjc,l_xgbz"), rateList(12)},
         {"12 12", "12 12", "0 0", "0 0", "0 fields: 改名/2;测试债权/0", "0 0",
          "-1 债权代码ZQ0102的债权信息已被其他用户处理，请刷新后重试", "0 fields: 别名;测试债权", "0 0",
          "-1 债权代码ZQ0102的债权信息已被其他用户处理，请刷新后重试", "0 fields: 别名;测试债权", "0 0", "0 fields: 别名/0",
          "0 fields: 2020-01-01/3.60000000/0"}},
        // Also with the workflow off: the second of two editors does not
        // write over the change of the first unseen.
        {"anEditIsRefusedOverAChangeItsDialogNeverShowed",
         {"0 SetSysParam JCSZ_WSSGQSFFH 0", "1 Data_Tgqxx_Get_NewID", add("BH=$1"), view(12, "vc_zqjc"),
          edit("Gqmc=改名"), stamped(edit("Gqmc=别名"), 3), view(12, "vc_zqjc"), stamped(edit("Gqmc=别名"), 6),
          view(12, "vc_zqjc")},
         {"0 ", "12 12", "12 12", "0 fields: 测试债权", "0 0", "-1 债权代码ZQ0101的债权信息已被其他用户处理，请刷新后重试",
          "0 fields: 改名", "0 0", "0 fields: 别名"}},
        // The rates the checker did not write make him no less the maker of
        // the rename they joined: whoever wrote any of it never verifies it.
        {"whoeverWroteAPendingChangeNeverVerifiesIt",
         {edit(kZq0002 + "改名"), rateUpdate(5, "2019-09-01=4.35,2020-03-01=4.15,2020-09-01=4.05,2021-03-01=3.95", 2),
          verify(5, 2, 1), verify(5, 2, 2), verify(5, 2, 4), edit(kZq0002 + "再改名", 2), verify(5, 2, 1),
          view(5, "vc_zqjc,l_xgbz,VC_MAKER,VC_FHR"), rateList(5)},
         {"0 0", "0 0", "-1 不能复核自己提交的修改：债权代码ZQ0002的债权信息",
          "-1 不能复核自己提交的修改：债权代码ZQ0002的债权信息", "0 0", "0 0", "0 0", "0 fields: 再改名/0/2/1",
          "0 fields: " + kDemoRates + ";2021-03-01/3.95000000/0"},
         kTwoCheckers},
        // An undo and a rate change name what their dialog showed (xgxh) as
        // an edit and a verify do; one without it is checked as before.
        {"anUndoOrARateChangeOverAChangeItsDialogNeverShowedIsRefused",
         {"1 Data_Tgqxx_Get_NewID", add(kFloating), verify(12, 1), edit("Gqmc=改名;" + kFloating),
          view(12, "vc_zqjc,l_xgbz"), edit("Gqmc=别名;xgbz=2;" + kFloating), stamped(undo(12), 4),
          stampedRates(rateUpdate(12, "2020-01-01=3.6"), 4), view(12, "vc_zqjc"),
          stampedRates(rateUpdate(12, "2020-01-01=3.6"), 8), stamped(undo(12), 8), view(12, "vc_zqjc"),
          stamped(undo(12), 11), view(12, "vc_zqjc,l_xgbz"), rateList(12)},
         {"12 12", "12 12", "0 0", "0 0", "0 fields: 改名/2;测试债权/0", "0 0",
          "-1 债权代码ZQ0102的债权信息已被其他用户处理，请刷新后重试", "-1 债权代码ZQ0102的债权信息已被其他用户处理，请刷新后重试",
          "0 fields: 别名;测试债权", "0 0", "-1 债权代码ZQ0102的债权信息已被其他用户处理，请刷新后重试", "0 fields: 别名;测试债权",
          "0 0", "0 fields: 测试债权/0", "0 fields: "}},
        // A debt made while its contracts carried the business codes takes
        // one, valid and free, on its first edit in the other layout.
        {"aDebtWithoutABusinessCodeTakesOneOnce",
         {"0 SetSysParam FBZQZQDMQFHY 0", edit(kZq0001 + ";switch=0"), edit(kZq0001 + ";switch=0;vc_kmxfbm=ZHY001"),
          edit(kZq0001 + ";switch=0;vc_kmxfbm=ZQ0001"), verify(4, 2), edit(kZq0001 + ";switch=0;vc_kmxfbm=ZQ0009"),
          view(4, "vc_kmxfbm,l_xgbz")},
         {"0 ", "-1 业务代码必须是六位字母或数字", "-1 业务代码ZHY001在该账套中已存在", "0 0", "0 0", "-1 业务代码不能修改",
          "0 fields: ZQ0001/0"}},
        {"aContractIsDeletedOnlyUnderItsOwnDebt",
         {"1 Zqhy_Del <Params bh=\"905\" Verify=\"1\" glbh=\"5\"/>", "1 Zqhy_Del <Params bh=\"906\" Verify=\"1\" glbh=\"5\"/>"},
         {"-1 合约代码ZHY0001的合约不属于债权代码ZQ0002的债权信息", "-1 合约代码ZHY0002的合约仍被1条买卖记录引用，不能删除"}},
        {"anAddTakesTheNumberIssuedToItsUserOnce",
         {"1 Data_Tgqxx_Get_NewID", add(), add("Gqdm=ZQ0102"), add("BH=0;Gqdm=ZQ0102"), "2 Data_Tgqxx_Get_NewID",
          add("BH=$4;Gqdm=ZQ0103"), add("BH=99;Gqdm=ZQ0103"), add("BH=-1;Gqdm=ZQ0103"), add("BH=5;Gqdm=ZQ0103")},
         {"12 12", "12 12", "-1 编号12已被使用", "13 13", "14 14", "-1 编号14不是系统为您分配的编号",
          "-1 编号99不是系统为您分配的编号", "-1 编号-1不是系统为您分配的编号", "-1 编号5已被使用"}},
        // The dialog saves the schedule after the debt; with the workflow on
        // it is the pending add's and verified with it.
        {"aFloatingDebtsScheduleIsVerifiedWithIt",
         {"1 Data_Tgqxx_Get_NewID", rateList(12), add(kFloating), rateUpdate(12, "2020-01-01=3.6,2020-07-01=3.85"),
          rateList(12), verify(12, 1), rateList(12)},
         {"12 12", "0 fields: ", "12 12", "0 0", "0 fields: 2020-01-01/3.60000000/1;2020-07-01/3.85000000/1", "0 0",
          "0 fields: 2020-01-01/3.60000000/0;2020-07-01/3.85000000/0"}},
        {"withoutTheWorkflowTheScheduleIsVerifiedAtOnce",
         {"0 SetSysParam JCSZ_WSSGQSFFH 0", "1 Data_Tgqxx_Get_NewID", add("BH=$1;" + kFloating), rateUpdate(12, "2020-01-01=3.6"),
          rateList(12), view(12, "L_JXFS,l_xgbz")},
         {"0 ", "12 12", "12 12", "0 0", "0 fields: 2020-01-01/3.60000000/0", "0 fields: 2/0"}},
        {"undoingAnAddDropsItsSchedule",
         {"1 Data_Tgqxx_Get_NewID", add(kFloating), rateUpdate(12, "2020-01-01=3.6"), undo(12), rateList(12),
          view(12, "l_bh")},
         {"12 12", "12 12", "0 0", "0 0", "0 fields: ", "-1 编号12的债权信息不存在"}},
        {"aVerifiedDeleteRemovesTheSchedule",
         {"1 Data_Tgqxx_Get_NewID", add(kFloating), rateUpdate(12, "2020-01-01=3.6"), verify(12, 1), del(12),
          rateList(12), verify(12, 3), rateList(12)},
         {"12 12", "12 12", "0 0", "0 0", "0 0", "0 fields: 2020-01-01/3.60000000/0", "0 0", "0 fields: "}},
        // The dialog sends no unchanged edit: the schedule alone makes the
        // verified debt pending, for the checker to verify or the maker to undo.
        {"aScheduleChangedAloneMakesTheDebtPending",
         {rateUpdate(5, "2019-09-01=4.35,2020-03-01=4.15,2020-09-01=4.05"), view(5, "l_xgbz"),
          rateUpdate(5, "2019-09-01=4.35,2020-03-01=4.15,2020-09-01=4.05,2021-03-01=3.95"),
          view(5, "vc_zqdm,L_JXFS,l_xgbz,VC_MAKER"), rateList(5), list("l_bh,l_xgbz"), contract("Add", 5, "ZHY0009"),
          verify(5, 2), "1 TGQLL_List <Param mainbh=\"5\" verify=\"1\"/> | d_txrq,l_xgbz",
          rateUpdate(5, "2019-09-01=4.35"), undo(5), rateList(5), view(5, "l_xgbz")},
         {"0 0", "0 fields: 0", "0 0", "0 fields: ZQ0002/2/2/1;ZQ0002/2/0/1",
          "0 fields: " + kDemoRates + ";2019-09-01/4.35000000/1;2020-03-01/4.15000000/1;2020-09-01/4.05000000/1;"
              "2021-03-01/3.95000000/1",
          "0 fields: 4/0;5/2", "-1 债权代码ZQ0002的债权信息有未复核的修改，暂不能新增其合约", "0 0",
          "0 fields: 2019-09-01/0;2020-03-01/0;2020-09-01/0;2021-03-01/0", "0 0", "0 0",
          "0 fields: 2019-09-01/4.35000000/0;2020-03-01/4.15000000/0;2020-09-01/4.05000000/0;2021-03-01/3.95000000/0",
          "0 fields: 0"}},
        // A pending edit's version of the rates is always there: the
        // verified rows it keeps, or what its change left (nothing when it
        // emptied them), so a comparison never shows the old rates for it.
        {"aPendingEditGivesItsOwnVersionOfTheRates",
         {edit("bh=5;Gqdm=ZQ0002;Gqmc=远景置业委托贷款债权（改）;Fxsj=20190901;Fxf=远景置业集团有限公司;C_QJJJ=1;EN_NLL=0;"
               "L_JXFS=2;D_QXR=20190901;D_DQR=20240901;D_SCFXR=20191201;L_FXPL=4;L_SFDK=1"),
          rateList(5), rateUpdate(5, ""), rateList(5), undo(5), rateList(5)},
         {"0 0", "0 fields: " + kDemoRates + ";" + QString(kDemoRates).replace(QStringLiteral("/0"), QStringLiteral("/1")),
          "0 0", "0 fields: " + kDemoRates, "0 0", "0 fields: " + kDemoRates}},
        {"aScheduleDocumentIsRefusedWhenWrong",
         {"1 TGQLL_Update <param mainbh=\"5\" verify=\"1\"/>", rateUpdate(5, "2020-01-01=3.6,2020-01-01=3.7"),
          rateUpdate(5, "2020-01-01=101"), rateUpdate(5, "2020-01-01=3.6", 3), rateUpdate(77, "2020-01-01=3.6"),
          rateList(5)},
         {"-1 参数文档不是有效的记录集：" + notARowset, "-1 第2行：调息日期2020-01-01重复", "-1 第1行：税前百元利率不能大于100",
          "-1 没有账套1000的修改权限", "-1 编号77的债权信息不存在", "0 fields: " + kDemoRates}},
        // A repeated date is found wherever the rows stand, named by the row
        // that repeats it, the rows before it in any order.
        {"aRepeatedDateIsRefusedWhereverItStands",
         {rateUpdate(5, "2020-03-01=3.6,2019-01-01=3.7,2021-01-01=3.7,2020-03-01=3.8"),
          rateUpdate(5, "2021-01-01=3.6,2019-01-01=3.7,2019-01-01=3.8,2021-01-01=3.9"), rateList(5)},
         {"-1 第4行：调息日期2020-03-01重复", "-1 第3行：调息日期2019-01-01重复", "0 fields: " + kDemoRates}},
        // The recordset reader's reasons in the system's words, a value by a short prefix.
        {"aScheduleTheReaderRefusesIsRefusedInTheSystemsWords",
         {QString(rateUpdate(5, "2020-01-01=3.6")).replace(QStringLiteral("en_jxll='3.6'"), QStringLiteral("en_jxll='1e400'")),
          QString(rateUpdate(5, "2020-01-01=3.6")).replace(QStringLiteral("en_jxll='3.6'"),
                                                           QStringLiteral("en_jxll='9e99999999999999999999999999999999999999'")),
          QString(rateUpdate(5, "2020-01-01=3.6")).replace(QStringLiteral("en_jxll='3.6'"), QStringLiteral("en_jxll='3.6' qq='1'"))},
         {"-1 参数文档不是有效的记录集：第1行：1e400不是字段en_jxll的有效值",
          "-1 参数文档不是有效的记录集：第1行：9e999999999999999999999999999999…不是字段en_jxll的有效值",
          "-1 参数文档不是有效的记录集：第1行：字段qq不在记录集的结构中"}},
        // A copy's rates: the copied debt's pending schedule when it has one.
        {"aCopyReadsTheCopiedDebtsRates",
         {"1 Data_Tgqxx_Get_NewID", rateCopy("$0", 5), rateUpdate(5, "2021-03-01=3.95"), rateCopy("$0", 5),
          rateCopy("$0", 99), rateCopy("13", 5), rateCopy("4", 5), add("BH=$0;" + kFloating), rateCopy("$0", 5)},
         {"12 12", "0 fields: 12/2019-09-01/4.35000000/;12/2020-03-01/4.15000000/;12/2020-09-01/4.05000000/", "0 0",
          "0 fields: 12/2021-03-01/3.95000000/", "-1 编号99的债权信息不存在", "-1 编号13不是系统为您分配的编号",
          "-1 编号4已被使用", "12 12", "-1 编号12已被使用"}},
        {"ratesAreReadOnTheDebtsBook",
         {"1 Data_Tgqxx_Get_NewID", add("ztbh=2001"), "3 Data_Tgqxx_Get_NewID", rateList(12, 3), rateCopy("$2", 12, 3),
          rateCopy("$2", 5, 3), rateList(999, 3), rateCopy("$2", 999, 3)},
         // A debt of a book the user may not see is answered as an unknown
         // number: no rates, nothing to copy; the number reveals no book.
         {"12 12", "12 12", "13 13", "0 fields: ", "-1 编号12的债权信息不存在",
          "0 fields: 13/2019-09-01/4.35000000/;13/2020-03-01/4.15000000/;13/2020-09-01/4.05000000/", "0 fields: ",
          "-1 编号999的债权信息不存在"},
         // A number is the adder's: user 3 may add in the group alone, never see book 2001.
         {"INSERT INTO user_rights (l_user, l_book, l_grant) VALUES (3, 9001, 1)"}},
        // A number is reserved for an add: only a user who may add somewhere
        // takes one, whatever book it is (the dialog names none yet).
        {"aViewOnlyUserReservesNoNumber",
         {"3 Data_Tgqxx_Get_NewID", "1 Data_Tgqxx_Get_NewID"},
         {"-1 没有任何账套的新增权限", "12 12"}},
        {"deletingAndVerifyingRightsReserveNoNumber",
         {"3 Data_Tgqxx_Get_NewID"},
         {"-1 没有任何账套的新增权限"},
         {"UPDATE user_rights SET l_grant = 6 WHERE l_user = 3"}},
        {"theAddRightOnAGroupReservesANumber",
         {"3 Data_Tgqxx_Get_NewID"},
         {"12 12"},
         {"INSERT INTO user_rights (l_user, l_book, l_grant) VALUES (3, 9001, 1)"}},
        {"contractsBelongToADebtAndKeepItsCurrency",
         {"1 Zqhy_list <Param glbh=\"4\" Verify=\"1\" ztbh=\"1000\" /> | l_bh,VC_HYDM,VC_JSBZ,l_xgbz",
          contract("Add", 4, "ZHY0009"), "1 getZqhyCount <Param bh=\"4\" />", "1 getZqhyCount <Param bh=\"12\" />",
          "1 Zqjbxx_View <Param bh=\"4\" FBZQZQDMQFHY=\"1\" /> | vc_jsbz",
          edit("bh=4;Gqdm=ZQ0001;Gqmc=滨江城投应收账款债权;bz=USD;Fxsj=20190630;EN_NLL=5.8;D_QXR=20190630;D_DQR=20220630")},
         {"0 fields: 905/ZHY0001/CNY/0", "12 12", "2 2", "0 0", "0 fields: CNY",
          "-1 债权代码ZQ0001的债权信息已有2条下属记录，币种不能修改"}},
        {"aDebtSomethingRefersToStays",
         {del(4), "1 Data_Tgqxx_Get_NewID", add("BH=$1"), verify(12, 1),
          "1 Zqhq_Add <param  ztbh = \"1000\" zqdm=\"ZQ0101\" hqrq=\"20200110\" hqjg=\"100\" Verify=\"1\"/>",
          "2 Gqhq_Verify <param  ztbh = \"1000\" hqrq=\"20200110\" zqdm=\"ZQ0101\"/>", del(12),
          "1 Data_Tgqxx_Get_NewID", add("BH=$7;Gqdm=ZQ0102"), verify(13, 1), contract("Add", 13, "ZHY0009"), del(13)},
         {"-1 债权代码ZQ0001的债权信息仍被2条债权行情引用，不能删除", "12 12", "12 12", "0 0", "0 0", "0 0",
          "-1 债权代码ZQ0101的债权信息仍被1条债权行情引用，不能删除", "13 13", "13 13", "0 0", "14 14",
          "-1 债权代码ZQ0102的债权信息仍被1条合约引用，不能删除"}},
        // With FBZQZQDMQFHY 0 the debt carries a business code and accrual.
        {"theSwitchOffGivesTheDebtABusinessCode",
         {"0 SetSysParam FBZQZQDMQFHY 0", "1 Data_Tgqxx_Get_NewID", add("BH=$1;switch=0;vc_kmxfbm=AB12"),
          add("BH=$1;switch=0;vc_kmxfbm=AB-123"), add("BH=$1;switch=0;vc_kmxfbm=000001"),
          add("BH=$1;switch=0;vc_kmxfbm=ZQ0001;l_jtbz=1;en_jtbl=0.34"),
          "1 Zqjbxx_View <Param bh=\"12\" FBZQZQDMQFHY=\"0\"/> | vc_kmxfbm,l_jtbz,en_jtbl",
          "1 checkWssgqYwdm <Param Verify=\"1\" vc_ywdm=\"ZQ0001\" l_ztbh=\"1000\" /> | Count",
          edit("switch=0;vc_kmxfbm=ZQ0002;l_jtbz=1;en_jtbl=0.34")},
         {"0 ", "12 12", "-1 业务代码必须是六位字母或数字", "-1 业务代码只能输入字母或数字", "-1 业务代码000001在该账套中已存在",
          "12 12", "0 fields: ZQ0001/1/34.00000000", "0 fields: 1", "-1 业务代码不能修改"}},
    });
}

// The list and view rows and the rate rows name their fields as the
// dialogs read them; a rate list is a typed recordset even when empty.
void TestDebts::answersCarryTheDataModelsFields()
{
    QFETCH(QString, backend);
    QString error;
    auto store = m_env.freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    // An answer that cannot be read gives an empty list, so the comparison fails with the missing
    // names shown instead of reading through a null pointer.
    const auto names = [](const QString &xml) {
        const RecordsetPtr rs = recordsetFromXml(xml);
        QStringList out;
        for (int i = 0; rs && i < rs->fieldCount(); ++i)
            out << rs->fieldDef(i).name;
        return out;
    };
    // Compared by position and by case: l_bh and L_ZTBH have to be spelled as here, and a new
    // column has to be entered at the place where the store puts it.
    const QStringList debt{"l_bh", "L_ZTBH", "vc_zqdm", "vc_zqjc", "vc_jsbz", "EN_MGMZ", "VC_FXJG", "d_fxrq", "C_QJJJ",
                           "L_JXFS", "EN_NLL", "D_QXR", "D_DQR", "D_SCFXR", "L_FXPL", "L_LXJSFF", "L_ISSPPI", "L_SFDK",
                           "vc_kmxfbm", "l_jtbz", "en_jtbl", "l_clbz", "l_xgbz", "VC_MAKER", "VC_FHR"};
    // A view's rows carry the record's stamp as well.
    const QStringList debtView = QStringList(debt) << QStringLiteral("vc_xgxh");
    const QStringList rate{"l_mainbh", "d_txrq", "en_jxll", "l_xgbz"};
    QString result;
    QCOMPARE(store->call(1, "Zqjbxx_list", "<param ztbh=\"1000\" FBZQZQDMQFHY=\"1\"/>", result, error), 0);
    QCOMPARE(names(result), debt);
    QCOMPARE(store->call(1, "Zqjbxx_View", "<Param bh=\"4\" FBZQZQDMQFHY=\"1\"/>", result, error), 0);
    QCOMPARE(names(result), debtView);
    // Debt 4 has a fixed rate, so this is where the field names must arrive without the help of
    // any rate row.
    QCOMPARE(store->call(1, "TGQLL_List", "<Param mainbh=\"4\" verify=\"1\"/>", result, error), 0);
    QCOMPARE(names(result), rate);
    // Asked before any number is issued, the copy fails: the call returns -1 and puts the message
    // in error. The numbers and rights are thus checked before the rates are read, even when there
    // are none to copy.
    QCOMPARE(store->call(1, "TGQLL_List_Copy", "<Param mainbh=\"0\" copyfrom=\"4\" />", result, error), -1);
    QCOMPARE(error, QStringLiteral("编号0不是系统为您分配的编号"));
    // The issued number is the return value of the call itself, and it has to be taken before the
    // copy below can name 12.
    QCOMPARE(store->call(1, "Data_Tgqxx_Get_NewID", "", result, error), 12);
    QCOMPARE(store->call(1, "TGQLL_List_Copy", "<Param mainbh=\"12\" copyfrom=\"4\" />", result, error), 0);
    QCOMPARE(names(result), rate);
}

// The rate window hands back the rows TGQLL_List gave it (with their
// l_xgbz): unchanged, they leave the verified debt as it is.
void TestDebts::aListedScheduleSentBackUnchangedChangesNothing()
{
    QFETCH(QString, backend);
    QString error;
    auto store = m_env.freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    QString rows;
    QCOMPARE(store->call(1, "TGQLL_List", "<Param mainbh=\"5\" verify=\"1\"/>", rows, error), 0);
    // The listing lacks the debt's number, which the update needs on the root element. The search
    // text ends in a blank, so it matches the opening tag only while that has attributes of its
    // own.
    rows.replace(QStringLiteral("<xml "), QStringLiteral("<xml mainbh=\"5\" verify=\"1\" "));
    // State 0 and a single set of rates show that no pending version was made; otherwise the view
    // would give 2 and the list would repeat the rates with flag 1.
    runSteps(*store, {"1 TGQLL_Update " + rows, view(5, "l_xgbz"), rateList(5)},
             {"0 0", "0 fields: 0", "0 fields: " + kDemoRates});
}

// The rate window sends its rows in the list's own rowset, whose rate field
// is declared with eight decimals: a ninth is refused, not rounded away.
void TestDebts::aRateIsKeptToTheDecimalsItIsWrittenIn()
{
    QFETCH(QString, backend);
    QString error;
    auto store = m_env.freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    QString rows;
    QCOMPARE(store->call(1, "TGQLL_List", "<Param mainbh=\"5\" verify=\"1\"/>", rows, error), 0);
    rows.replace(QStringLiteral("<xml "), QStringLiteral("<xml mainbh=\"5\" verify=\"1\" "));
    QString ninth = rows;
    ninth.replace(QStringLiteral("en_jxll='4.35000000'"), QStringLiteral("en_jxll='4.123456789'"));
    QVERIFY(ninth != rows);
    QString eighth = rows;
    eighth.replace(QStringLiteral("en_jxll='4.35000000'"), QStringLiteral("en_jxll='4.12345678000'"));
    runSteps(*store, {"1 TGQLL_Update " + ninth, rateList(5), "1 TGQLL_Update " + eighth, rateList(5)},
             {"-1 第1行：参数en_jxll不是有效的数值（最多16位整数、8位小数）：4.123456789", "0 fields: " + kDemoRates, "0 0",
              "0 fields: " + kDemoRates + ";2019-09-01/4.12345678/1;2020-03-01/4.15000000/1;2020-09-01/4.05000000/1"});
}

// A debt an older store or another test wrote with its first columns only
// lists, views and takes a quote; an edit from the dialog fills it in.
void TestDebts::debtsWrittenBeforeTheirColumnsStillServe()
{
    QFETCH(QString, backend);
    QString error;
    auto store = m_env.freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    // Written with plain SQL, since an add through the store would fill in the columns that are to
    // stay null here. State 0 makes it a verified debt, so the edit below has a verified version
    // to stand on.
    QVERIFY2(m_env.execSql(backend, {"INSERT INTO t_zqjbxx (l_bh, l_version, l_ztbh, vc_zqdm, vc_zqjc, l_clbz, l_xgbz)"
                                     " VALUES (50, 0, 1000, 'ZQ0050', '旧债权', 1, 0)"},
                           &error),
             qPrintable(error));
    // The null columns come back empty instead of as zeros: the list row reads 50/ZQ0050/////0.
    // After the edit the pending row holds 100.00000000/0/2/2, while the verified row stays ///0
    // until someone verifies it. The edit sends xgbz 0, the state this debt was shown in.
    runSteps(*store,
             {list("l_bh,vc_zqdm,vc_jsbz,EN_MGMZ,L_JXFS,D_QXR,l_xgbz"), view(50, "vc_zqjc,EN_NLL,L_FXPL"), rateList(50),
              "1 Zqhq_Add <param  ztbh = \"1000\" zqdm=\"ZQ0050\" hqrq=\"20200110\" hqjg=\"100\" Verify=\"1\"/>",
              edit("bh=50;Gqdm=ZQ0050;Gqmc=旧债权"), view(50, "EN_MGMZ,L_JXFS,L_FXPL,l_xgbz")},
             {"0 fields: 4/ZQ0001/CNY/100.00000000/0/2019-06-30/0;5/ZQ0002/CNY/100.00000000/2/2019-09-01/0;50/ZQ0050/////0",
              "0 fields: 旧债权//", "0 fields: ", "0 0", "0 0", "0 fields: 100.00000000/0/2/2;///0"});
}

// Runs without a GUI application, so no display is needed. The moc file is included below because
// the test class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDebts)
#include "tst_debts.moc"
