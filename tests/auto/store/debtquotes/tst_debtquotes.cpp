/*
 * Checks how debt quotes are listed, viewed, entered, verified and undone, by sending the store
 * the same request texts the dialogs and the feed send. Small builders turn codes, days and prices
 * into those texts; the data functions pair them with expected answers for both backends, and the
 * test bodies run them on a store made fresh for the row. Most of the cases turn on one rule: a
 * hand-entered and an automatic quote may share book, code and day, so a request naming no more
 * than these must find one record or be refused.
 */
#include "../common/storetestenv.h"
#include <recordset/recordset.h>
#include <store/businessstore.h>

#include <QTest>

// The debt quotes with the requests their dialog, list and the host's feed
// send, over the demo data: on 2019-12-27 in book 1000 a hand-entered quote
// of ZQ0001, a verified automatic quote of ZQ0002 (credibility 高) and a
// pending automatic quote of ZQ0001 (中) made by user 1.
class TestDebtQuotes : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test and cleanupTestCase once after the last. The
    // backends are therefore set up once for the whole run, while the data is made anew for each
    // row by freshStore.
    void initTestCase() { m_env.start(); }
    void cleanupTestCase() { m_env.stop(); }

    // Qt Test finds a test's rows by the suffix _data on the test's own name. Rename both slots
    // together, or the test loses its rows and its QFETCH calls fail.
    void listShowsTheChosenKinds_data();
    void listShowsTheChosenKinds();
    void stepsGiveTheirAnswers_data();
    void stepsGiveTheirAnswers();
    void equityAndDebtQuotesOfOneKeyAreNotGuessedBetween_data() { StoreTestEnv::addBackendRows(); }
    void equityAndDebtQuotesOfOneKeyAreNotGuessedBetween();

private:
    // Shared by all the tests. It remembers the store freshStore last made for a backend, and
    // execSql writes to that one, so a test calls freshStore before execSql.
    StoreTestEnv m_env;
};

namespace {

// The arguments come hand-entered first, but the template holds the automatic flag first, hence
// the swapped order in arg. For example, listParams("1", "0") gives showzddrhq="0" showsghq="1",
// which lists the hand-entered quote alone. One case replaces ztbh="1000" in this text to read
// book 0, so that spelling must stay.
QString listParams(const QString &manual, const QString &automatic)
{
    return QStringLiteral("<param FundID=\"1000\" ztbh=\"1000\" begin=\"20191227\" end=\"20191227\" gqdm=\"\" gqmc=\"\""
                          " Verify=\"1\" showzddrhq=\"%1\" showsghq=\"%2\"/>")
        .arg(automatic, manual);
}

// The templates, spacing as the dialogs send them.
QString entry(const QString &method, const QString &zqdm, const QString &hqrq, const QString &hqjg)
{
    // Serves adds and edits, of debts and of equities, always as user 1. The price is passed as
    // text so that a case can send what a number could not, such as an empty price, which the
    // store answers as a price of 0.
    return QStringLiteral("1 %1 <param  ztbh = \"1000\" zqdm=\"%2\" hqrq=\"%3\" hqjg=\"%4\" Verify=\"1\"/>")
        .arg(method, zqdm, hqrq, hqjg);
}

// Names a quote by book, day and code only, with neither source nor credibility; cases add those
// when they need them. The user comes first because rights matter: user 2 verifies what user 1
// entered, and user 3 is refused.
QString key(int user, const QString &method, const QString &zqdm, const QString &hqrq = QStringLiteral("20191227"))
{
    // The verify has a template of its own: its root is a lower-case param and it carries no
    // Verify attribute.
    if (method == QLatin1String("Gqhq_Verify"))
        return QStringLiteral("%1 Gqhq_Verify <param  ztbh = \"1000\" hqrq=\"%2\" zqdm=\"%3\"/>").arg(user).arg(hqrq, zqdm);
    // Action="Edit" is the default here; the stamp case replaces Edit with View in the finished
    // text to ask as a checker's dialog would.
    if (method == QLatin1String("Gqhq_View"))
        return QStringLiteral("%1 Gqhq_View <Param ztbh=\"1000\" hqrq=\"%2\" zqdm=\"%3\" Action=\"Edit\" Verify=\"1\"/>")
            .arg(user).arg(hqrq, zqdm);
    // Used for the delete and the undo. The two spaces before Verify matter to a case as well: it
    // replaces "  Verify" to insert source and credibility, and with a single space that replace
    // would silently change nothing.
    return QStringLiteral("%1 %2 <Param ztbh=\"1000\" hqrq=\"%3\" zqdm=\"%4\"  Verify=\"1\"/>").arg(user).arg(method, hqrq, zqdm);
}

// A verify or an undo that also names the quote's source.
QString withSource(QString request, int hqly)
{
    // The last "/>" closes the parameter element, so the new attribute lands inside it, also when
    // a field list follows the document. The request must contain one.
    const int end = int(request.lastIndexOf(QStringLiteral("/>")));
    return request.insert(end, QStringLiteral(" hqly=\"%1\"").arg(hqly));
}

// What the host's feed sends for one workbook row.
QString feed(const QString &zqdm, const QString &hqrq, const QString &hqjg, const QString &dcq, const QString &kxd,
             int user = 1)
{
    // The number goes in by its own arg call, which fills %1; the call with several strings then
    // fills %2 to %6 in order. Term and price stay text so that an empty term (accepted, listed as
    // empty) and a term with too many decimals like 1.23456 (refused) reach the store unaltered.
    return QStringLiteral("%1 Zdgqhq_Add <Param ztbh=\"1000\" zqdm=\"%2\" hqrq=\"%3\" hqjg=\"%4\" dcq=\"%5\" kxd=\"%6\"/>")
        .arg(user)
        .arg(zqdm, hqrq, hqjg, dcq, kxd);
}

// Doubles as a step's suffix and, without its first three characters " | ", as a plain field list.
// The row constants below follow this field order, so a change here changes them too.
const QString kList = QStringLiteral(" | vc_zqdm,EN_HQJG,l_hqly,en_dcq,vc_kxd,l_xgbz");
// The empty places are the term and the credibility, which a hand-entered quote does not have.
// Source 0 marks it as hand-entered, and the last 0 says that nothing is pending.
const QString kManual1 = QStringLiteral("ZQ0001/100.12000000/0///0");
// The last field is the pending state: 1 for an add, as here, 2 for an edit, 3 for a delete and 0
// once verified. Several cases rely on this quote being pending from the start.
const QString kAuto1 = QStringLiteral("ZQ0001/100.05000000/1/1.7500/中/1");
const QString kAuto2 = QStringLiteral("ZQ0002/99.87000000/1/2.5000/高/0");

} // namespace

void TestDebtQuotes::listShowsTheChosenKinds_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("manual");
    QTest::addColumn<QString>("automatic");
    QTest::addColumn<QString>("expected");
    struct Case
    {
        const char *name;
        const char *manual;
        const char *automatic;
        // A QString, unlike its neighbours, because the expected rows are joined from the
        // constants above at run time.
        QString expected;
    };
    const Case cases[] = {
        {"both", "1", "1", kManual1 + ";" + kAuto1 + ";" + kAuto2},
        {"handEnteredOnly", "1", "0", kManual1},
        {"automaticOnly", "0", "1", kAuto1 + ";" + kAuto2},
        {"neither", "0", "0", ""},
    };
    // Two backends by four cases give eight rows, named like "sqlite_handEnteredOnly". The values
    // must be streamed in the order in which the columns were added.
    for (const char *backend : {"sqlite", "postgres"})
        for (const Case &c : cases)
            QTest::addRow("%s_%s", backend, c.name) << QString::fromLatin1(backend) << QString::fromLatin1(c.manual)
                                                    << QString::fromLatin1(c.automatic) << c.expected;
}

void TestDebtQuotes::listShowsTheChosenKinds()
{
    QFETCH(QString, backend);
    QFETCH(QString, manual);
    QFETCH(QString, automatic);
    QFETCH(QString, expected);
    QString error;
    auto store = m_env.freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    QString result;
    // Read as user 2, and expected to return 0 even when both kinds are switched off: an empty
    // list is a success, not an error.
    QCOMPARE(store->call(2, QStringLiteral("Zqhq_list"), listParams(manual, automatic), result, error), 0);
    QCOMPARE(fieldsText(result, kList.mid(3).split(QLatin1Char(','))), expected);
    // The equity quote fields, then source, remaining term and credibility.
    const RecordsetPtr rs = recordsetFromXml(result);
    // A failed QVERIFY leaves the test here, so the loop below never uses a null recordset.
    QVERIFY(rs);
    QStringList names;
    for (int i = 0; i < rs->fieldCount(); ++i)
        names << rs->fieldDef(i).name;
    // Compares names, their letter case and their order exactly. As this runs for the "neither"
    // row too, a list without rows must still declare all its fields.
    QCOMPARE(names, QStringList({"L_ZTBH", "vc_zqdm", "vc_zqjc", "d_hqrq", "EN_HQJG", "l_hqly", "en_dcq", "vc_kxd", "l_xgbz",
                                 "VC_MAKER", "VC_FHR"}));
}

void TestDebtQuotes::stepsGiveTheirAnswers_data()
{

    // Reads the day with both kinds shown; cases end with it to prove what the steps before
    // changed or left alone.
    const QString list = QStringLiteral("2 Zqhq_list ") + listParams("1", "1") + kList;
    const QString day = QStringLiteral("20191227");
    // The subject of the store's messages, so an expected error is "-1 " plus this plus the
    // reason.
    const QString rec1 = QStringLiteral("账套1000、债权代码ZQ0001、日期2019-12-27的行情");
    const QString rec2 = QStringLiteral("账套1000、债权代码ZQ0002、日期2019-12-27的行情");
    // Take the edit of ZQ0001 to 101: the hand-entered quote is then in state 2 beside the
    // automatic one in state 1, so a bare verify matches two records and is refused, while
    // hqly="0" or "1" leaves one. In the stamp case, @1 comes from the view taken while that edit
    // stood. After the undo and the delete the quote is in state 3, so the verify with @1 is
    // refused; the one with @6, from a view of the delete, passes and the quote leaves the list.
    addStepRows({
        {"codeListOffersTheDebtsOfTheBook",
         {"1 Zqhq_GetZqdm <Param ztbh=\"1000\" /> | vc_code,vc_name,VC_ZQJC", "1 Zqhq_GetZqdm <Param ztbh=\"2001\" /> | vc_code"},
         {"0 fields: ZQ0001/滨江城投应收账款债权/滨江城投应收账款债权;ZQ0002/远景置业委托贷款债权/远景置业委托贷款债权",
          "0 fields: "}},
        {"anAutomaticQuoteIsViewedByItsCredibility",
         {"1 Zdgqhq_Item <Param ztbh=\"1000\" hqrq=\"20191227\" zqdm=\"ZQ0002\" kxd=\"高\"/>"
          " | l_ztbh,vc_zqdm,vc_zqjc,d_hqrq,en_hqjg,en_dcq,vc_kxd,l_xgbz",
          "1 Zdgqhq_Item <Param ztbh=\"1000\" hqrq=\"20191227\" zqdm=\"ZQ0002\" kxd=\"低\"/>",
          key(1, "Gqhq_View", "ZQ0002") + " | EN_HQJG"},
         {"0 fields: 1000/ZQ0002/远景置业委托贷款债权/2019-12-27/99.87000000/2.5000/高/0",
          "-1 账套1000、债权代码ZQ0002、日期2019-12-27、可信度低的自动导入行情不存在",
          "-1 " + rec2 + "是自动导入的，不能按此方法查看"}},
        {"threePartRequestsFindTheOneRecordTheyCanMean",
         {key(1, "Gqhq_View", "ZQ0001") + " | EN_HQJG,l_hqly", key(2, "Gqhq_Verify", "ZQ0001"), list,
          key(1, "Zqhq_Undo", "ZQ0001"), entry("Zqhq_Edit", "ZQ0001", day, "101"), key(2, "Gqhq_Verify", "ZQ0001"), list},
         // the view finds the hand-entered quote, the verify the pending automatic one
         {"0 fields: 100.12000000/0", "0 0", "0 fields: " + kManual1 + ";ZQ0001/100.05000000/1/1.7500/中/0;" + kAuto2,
          "-1 " + rec1 + "没有可撤销的修改", "0 0", "0 0",
          "0 fields: ZQ0001/101.00000000/0///0;ZQ0001/100.05000000/1/1.7500/中/0;" + kAuto2}},
        {"anAutomaticQuoteIsNeitherEditedNorDeleted",
         {entry("Zqhq_Edit", "ZQ0002", day, "1"), key(1, "Zqhq_Del", "ZQ0002"), key(1, "Zqhq_Undo", "ZQ0001"), list},
         {"-1 " + rec2 + "是自动导入的，不能修改", "-1 " + rec2 + "是自动导入的，不能删除", "0 0",
          "0 fields: " + kManual1 + ";" + kAuto2}},
        {"twoPendingRecordsOfOneKeyAreNotGuessedBetween",
         {entry("Zqhq_Edit", "ZQ0001", day, "101"), key(2, "Gqhq_Verify", "ZQ0001"), key(1, "Zqhq_Undo", "ZQ0001"), list},
         {"0 0", "-1 " + rec1 + "对应多条记录，不能确定要处理的是哪一条",
          "-1 " + rec1 + "对应多条记录，不能确定要处理的是哪一条",
          "0 fields: ZQ0001/101.00000000/0///2;" + kAuto1 + ";" + kAuto2}},
        {"theSourceTellsTwoPendingRecordsOfOneKeyApart",
         {entry("Zqhq_Edit", "ZQ0001", day, "101"), withSource(key(2, "Gqhq_Verify", "ZQ0001"), 0),
          withSource(key(1, "Zqhq_Undo", "ZQ0001"), 0), withSource(key(1, "Zqhq_Undo", "ZQ0001"), 1), list,
          entry("Zqhq_Edit", "ZQ0001", day, "102"), withSource(key(1, "Zqhq_Undo", "ZQ0001"), 0), list},
         // the hand-entered edit verified, then the automatic quote undone (it was added, so it goes)
         {"0 0", "0 0", "-1 " + rec1 + "没有可撤销的修改", "0 0", "0 fields: ZQ0001/101.00000000/0///0;" + kAuto2, "0 0",
          "0 0", "0 fields: ZQ0001/101.00000000/0///0;" + kAuto2}},
        // The verify names what its dialog showed (xgxh, the view's
        // stamp): an edit since undone and made a delete is not approved.
        {"aVerifyApprovesOnlyTheChangeItsDialogShowed",
         {entry("Zqhq_Edit", "ZQ0001", day, "101"),
          key(2, "Gqhq_View", "ZQ0001").replace("Edit", "View") + " | EN_HQJG,l_xgbz",
          withSource(key(1, "Zqhq_Undo", "ZQ0001"), 0), key(1, "Zqhq_Del", "ZQ0001"),
          withSource(key(2, "Gqhq_Verify", "ZQ0001"), 0).replace("/>", " xgxh=\"@1\"/>"), list,
          key(2, "Gqhq_View", "ZQ0001") + " | l_xgbz",
          withSource(key(2, "Gqhq_Verify", "ZQ0001"), 0).replace("/>", " xgxh=\"@6\"/>"), list},
         {"0 0", "0 fields: 101.00000000/2;100.12000000/0", "0 0", "0 0",
          "-1 " + rec1 + "已被其他用户处理，请刷新后重试", "0 fields: ZQ0001/100.12000000/0///3;" + kAuto1 + ";" + kAuto2,
          "0 fields: 3", "0 0", "0 fields: " + kAuto1 + ";" + kAuto2}},
        // Two automatic quotes of one day pending: the credibility tells
        // them apart, so neither is stuck.
        {"theCredibilityTellsTwoPendingAutomaticQuotesApart",
         {feed("ZQ0002", "20191230", "100.5", "1.5", "高"), feed("ZQ0002", "20191230", "100.6", "1.5", "低"),
          key(2, "Gqhq_Verify", "ZQ0002", "20191230").replace("/>", " hqly=\"1\"/>"),
          key(2, "Gqhq_Verify", "ZQ0002", "20191230").replace("/>", " hqly=\"1\" kxd=\"高\"/>"),
          key(1, "Zqhq_Undo", "ZQ0002", "20191230").replace("  Verify", " hqly=\"1\" kxd=\"低\"  Verify"),
          "2 Zqhq_list <param ztbh=\"1000\" begin=\"20191230\" end=\"20191230\" showzddrhq=\"1\" showsghq=\"1\"/>" + kList},
         {"0 0", "0 0", "-1 账套1000、债权代码ZQ0002、日期2019-12-30、行情来源1的行情对应多条记录，不能确定要处理的是哪一条",
          "0 0", "0 0", "0 fields: ZQ0002/100.50000000/1/1.5000/高/0"}},
        {"anAddStoresAHandEnteredQuoteWhateverSourceItNames",
         {entry("Zqhq_Add", "ZQ0002", day, "1").replace("Verify=", "hqly=\"1\" Verify="),
          key(1, "Gqhq_View", "ZQ0002") + " | EN_HQJG,l_hqly,l_xgbz"},
         {"0 0", "0 fields: 1.00000000/0/1"}},
        {"handEnteredQuotesKeepTheDialogsRules",
         {entry("Zqhq_Add", "ZQ0002", day, ""), entry("Zqhq_Add", "", day, "1"), entry("Zqhq_Add", "ZQ9999", day, "1"),
          entry("Zqhq_Add", "ZQ0001", day, "1"), entry("Zqhq_Add", "ZQ0002", day, "10000000000"),
          key(1, "Gqhq_View", "ZQ0002") + " | EN_HQJG,l_hqly,l_xgbz", key(2, "Gqhq_Verify", "ZQ0002")},
         {"-1 行情价格不能为0", "-1 债权代码不能为空", "-1 没有债权代码ZQ9999对应的债权信息", "-1 " + rec1 + "已存在", "0 0",
          // both quotes of ZQ0002 pending or verified: the view takes the hand-entered one
          "0 fields: 10000000000.00000000/0/1", "0 0"}},
        {"theFeedAddsAutomaticQuotes",
         {feed("ZQ0001", "20191230", "100.5", "1.5", "高"), feed("ZQ0001", "20191230", "100.5", "", "中"),
          feed("ZQ0001", "20191230", "100.5", "1.5", "高"), feed("ZQ0002", "20191230", "", "1", "高"),
          feed("ZQ0002", "20191230", "1", "1000", "高"), feed("ZQ0002", "20191230", "1", "999.99999", "高"),
          feed("ZQ0002", "20191230", "1", "1.23456", "高"), feed("ZQ0002", "20191230", "1", "-1", "高"),
          feed("ZQ9999", "20191230", "1", "1", "高"),
          "2 Zqhq_list <param ztbh=\"1000\" begin=\"20191230\" end=\"20191230\" showzddrhq=\"1\" showsghq=\"0\"/>" + kList},
         {"0 0", "0 0", "-1 账套1000、债权代码ZQ0001、日期2019-12-30、可信度高的自动导入行情已存在", "-1 行情价格不能为0",
          "-1 待偿期不能大于999.9999", "-1 待偿期不能大于999.9999", "-1 参数dcq不是有效的数值（最多3位整数、4位小数）：1.23456",
          "-1 待偿期不能小于0",
          "-1 没有债权代码ZQ9999对应的债权信息",
          "0 fields: ZQ0001/100.50000000/1//中/1;ZQ0001/100.50000000/1/1.5000/高/1"}},
        // A price below zero is none the quote dialog takes, hand-entered or fed.
        {"aPriceBelowZeroIsRefused",
         {entry("Zqhq_Add", "ZQ0002", day, "-2"), entry("Zqhq_Edit", "ZQ0001", day, "-0.5"),
          feed("ZQ0002", "20191230", "-1", "1", "高"), list},
         {"-1 行情价格不能小于0", "-1 行情价格不能小于0", "-1 行情价格不能小于0", "0 fields: " + kManual1 + ";" + kAuto1 + ";" + kAuto2}},
        // A quote of the public entry 0 is named from the books its reader
        // may use: user 1 holds no rights row on 1002, user 2 one after the setup.
        {"aQuoteOfThePublicEntryIsNamedOnlyFromBooksTheReaderMaySee",
         {"1 Zqhq_list " + listParams("1", "1").replace("ztbh=\"1000\"", "ztbh=\"0\"") + " | vc_zqdm,vc_zqjc",
          "2 Zqhq_list " + listParams("1", "1").replace("ztbh=\"1000\"", "ztbh=\"0\"") + " | vc_zqdm,vc_zqjc"},
         {"0 fields: Z1002/", "0 fields: Z1002/三号专有债权"},
         {"INSERT INTO t_zqjbxx (l_bh, l_version, l_ztbh, vc_zqdm, vc_zqjc, l_clbz, l_xgbz) VALUES (60, 0, 1002, 'Z1002',"
          " '三号专有债权', 1, 0)",
          "INSERT INTO t_zqhq (l_ztbh, d_hqrq, vc_zqdm, l_hqly, vc_kxd, l_version, en_hqjg, l_xgbz) VALUES (0, '2019-12-27',"
          " 'Z1002', 0, '', 0, '1.00000000', 0)",
          "INSERT INTO user_rights (l_user, l_book, l_grant) VALUES (2, 1002, 0)"}},
        {"viewerCannotTouchAutomaticQuotes",
         {key(3, "Gqhq_Verify", "ZQ0001"), key(3, "Zqhq_Undo", "ZQ0001"), feed("ZQ0001", "20191230", "1", "1", "高", 3)},
         {"-1 没有账套1000的复核权限", "-1 没有账套1000的撤销权限", "-1 没有账套1000的新增权限"}},
    });
}

void TestDebtQuotes::stepsGiveTheirAnswers()
{
    runStepRow(m_env);
}

// The quote dialogs' view and verify reach equity and debt quotes alike: a
// debt that shares an equity's code must not let one be taken for the other.
void TestDebtQuotes::equityAndDebtQuotesOfOneKeyAreNotGuessedBetween()
{
    QFETCH(QString, backend);
    QString error;
    auto store = m_env.freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    // Written by SQL because the debt dialog's add refuses a code that an equity of the same book
    // already has. It must follow freshStore, whose store it changes.
    QVERIFY2(m_env.execSql(backend, {"INSERT INTO t_zqjbxx (l_bh, l_version, l_ztbh, vc_zqdm, vc_zqjc, l_clbz, l_xgbz)"
                                     " VALUES (50, 0, 1000, 'GQ0001', '同码债权', 1, 0)"},
                           &error),
             qPrintable(error));
    // Four days after the demo's quotes, so that only the quotes added below can match.
    const QString day = QStringLiteral("20191231");
    const QString rec = QStringLiteral("账套1000、股权代码GQ0001、日期2019-12-31的行情");
    // With both quotes added, view and verify find two records. The debt's own undo reaches the
    // debt quote alone and, as that was an add, removes it; the equity quote at price 1 is then
    // the single match, and a second verify finds nothing pending. The next run needs this end
    // state: it edits the verified equity quote and adds the debt quote again. Its last view is
    // refused although both are verified by then, so a view is ambiguous without pending changes
    // too.
    runSteps(*store,
             {entry("Gqhq_Add", "GQ0001", day, "1"), entry("Zqhq_Add", "GQ0001", day, "2"), key(2, "Gqhq_View", "GQ0001", day),
              key(2, "Gqhq_Verify", "GQ0001", day), key(1, "Zqhq_Undo", "GQ0001", day),
              key(2, "Gqhq_View", "GQ0001", day) + " | vc_zqjc,EN_HQJG,l_xgbz", key(2, "Gqhq_Verify", "GQ0001", day),
              key(2, "Gqhq_Verify", "GQ0001", day)},
             {"0 0", "0 0", "-1 " + rec + "对应多条记录，不能确定要处理的是哪一条",
              "-1 " + rec + "对应多条记录，不能确定要处理的是哪一条", "0 0", "0 fields: 星河医疗科技股权/1.00000000/1", "0 0",
              "-1 " + rec + "没有待复核的修改"});

    // The debt window's verify names the quote's source and credibility, key
    // parts no equity quote has: it reaches the debt quote alone, and the
    // equity quote is then the one pending change a bare verify names.
    runSteps(*store,
             {entry("Gqhq_Edit", "GQ0001", day, "3"), entry("Zqhq_Add", "GQ0001", day, "4"),
              QStringLiteral("2 Gqhq_Verify <param  ztbh = \"1000\" hqrq=\"%1\" zqdm=\"GQ0001\" hqly=\"0\" kxd=\"\"/>").arg(day),
              key(2, "Gqhq_Verify", "GQ0001", day), key(2, "Gqhq_View", "GQ0001", day)},
             {"0 0", "0 0", "0 0", "0 0", "-1 " + rec + "对应多条记录，不能确定要处理的是哪一条"});
}

// Runs the tests without a GUI application. The moc file is included after it because the class
// with Q_OBJECT is declared in this source file, not in a header.
QTEST_GUILESS_MAIN(TestDebtQuotes)
#include "tst_debtquotes.moc"
