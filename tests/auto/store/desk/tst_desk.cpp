/*
 * Runs the calls Wssgq_PendingList, Wssgq_History and Wssgq_QuoteSeries against stores on SQLite
 * and PostgreSQL and compares the answers as flat text. A typical data row opens its own store
 * through the shared StoreTestEnv, makes its changes with runCalls and reads them back with
 * answer. answerRows turns the XML into hashes and pick joins chosen fields with "/" and ";", so
 * one expected string fixes the values, the number of rows and their order together. The refusal
 * test instead compares the return code and the error text. The last test registers a category and
 * a table of its own, so it depends on none of the demo's categories.
 */
#include "../common/storetestenv.h"
#include <store/businessstore.h>
#include <store/storedeclaration.h>

#include <QDate>
#include <QTest>
#include <QXmlStreamReader>

// The checker's desk methods over the demo data (quotes on 2019-12-27;
// user 1 makes, user 2 verifies, user 3 only looks at book 1000 and the
// public entry; the demo holds a pending equity GQ0005 and a pending
// automatic debt quote of ZQ0001, both by user 1): the pending changes of
// every category, their makers and who may verify them, a record's history,
// an instrument's quotes, and the refusals of bad parameters.
class TestDesk : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test and cleanupTestCase once after the last, so the
    // environment outlives every store the tests open from it.
    void initTestCase() { m_env.start(); }
    void cleanupTestCase() { m_env.stop(); }

    // Qt Test pairs a slot with the slot of the same name plus "_data" and runs the test once for
    // each row that one adds. Renaming one of the two without the other breaks the pair.
    void everyCategorysPendingChangeIsListedAndOpensItsRecord_data();
    void everyCategorysPendingChangeIsListedAndOpensItsRecord();
    void mayVerifyFollowsTheRightAndTheAuthors_data();
    void mayVerifyFollowsTheRightAndTheAuthors();
    void filtersNarrowThePendingChanges_data();
    void filtersNarrowThePendingChanges();
    // Needs no cases of its own: the rows supply the backend column, which is all the test
    // fetches.
    void aPendingRowCarriesItsRecordsDate_data() { StoreTestEnv::addBackendRows(); }
    void aPendingRowCarriesItsRecordsDate();
    void historyListsTheRecordsChangesNewestFirst_data();
    void historyListsTheRecordsChangesNewestFirst();
    void quoteSeriesGivesVerifiedAndPendingQuotes_data();
    void quoteSeriesGivesVerifiedAndPendingQuotes();
    void badParametersAreRefused_data();
    void badParametersAreRefused();
    void aCategoryOfItsOwnIsServedFromItsDeclaration_data() { StoreTestEnv::addBackendRows(); }
    void aCategoryOfItsOwnIsServedFromItsDeclaration();

private:
    // Shared by all test slots. The tests keep their changes apart by asking it for a fresh store
    // in each data row.
    StoreTestEnv m_env;
};

namespace {

using Row = QHash<QString, QString>; // lower-cased field name -> value as written

// The rows of an answer, each attribute as written (a date with its time).
QVector<Row> answerRows(const QString &xml)
{
    QVector<Row> rows;
    QXmlStreamReader r(xml);
    // readNextStartElement also returns false at an end element, which comes after each row, so
    // the loop goes on until atEnd. The check for a start element then skips the passes that
    // stopped at an end element.
    while (r.readNextStartElement() || !r.atEnd()) {
        // The name is compared with its prefix as written, so an answer that used another prefix
        // for the same namespace would give no rows.
        if (r.isStartElement() && r.qualifiedName() == QLatin1String("z:row")) {
            Row row;
            // Keys are stored in lower case because pick lowers the names it is asked for. Code
            // that calls value() on a row directly must therefore use a lower-case name.
            for (const QXmlStreamAttribute &a : r.attributes())
                row.insert(a.qualifiedName().toString().toLower(), a.value().toString());
            rows << row;
        }
        // On malformed XML the rows read so far are returned and no error is reported; the
        // comparison in the test has to notice the missing ones.
        if (r.hasError())
            break;
    }
    return rows;
}

// Selected fields of every row, "/" between fields, ";" between rows; a
// date without its time.
QString pick(const QVector<Row> &rows, const QString &fields)
{
    // No rows give an empty string, which is what the cases with an empty expectation rely on. A
    // refused call cannot pass for that: its single error row has none of the requested fields, so
    // four fields give "///".
    QStringList out;
    for (const Row &row : rows) {
        QStringList values;
        for (const QString &f : fields.split(QLatin1Char(','))) {
            // A field the row lacks reads as empty, the same as one that is present without a
            // value.
            QString v = row.value(f.toLower());
            // Cuts exactly the nine characters of a midnight time: "2019-12-27T00:00:00" becomes
            // "2019-12-27". Any other time of day stays in the text.
            if (v.endsWith(QLatin1String("T00:00:00")))
                v.chop(9);
            values << v;
        }
        out << values.join(QLatin1Char('/'));
    }
    return out.join(QLatin1Char(';'));
}

// "user Method <param …/>": the call, failing the test when it is refused;
// "0 SetSysParam NAME VALUE" sets the store's own parameter instead.
void runCalls(BusinessStore &store, const QStringList &calls)
{
    // The calls run in list order on the same store, which matters where a verify or an undo
    // follows an edit. A refusal marks the test as failed and skips the remaining calls, because
    // QVERIFY2 returns from this function.
    for (const QString &c : calls) {
        const int user = c.section(QLatin1Char(' '), 0, 0).toInt();
        const QString method = c.section(QLatin1Char(' '), 1, 1);
        // Takes everything after the second space, so the spaces between the attributes survive:
        // "1 Gqmm_Del <param bh="911"/>" splits into 1, Gqmm_Del and the whole param element.
        const QString params = c.section(QLatin1Char(' '), 2);
        QString result, error;
        // The leading number only fills the place of the user here. "0 SetSysParam JCSZ_WSSGQSFFH
        // 0" sets the name JCSZ_WSSGQSFFH to the value "0".
        if (method == QLatin1String("SetSysParam")) {
            QVERIFY2(store.setSysParam(0, params.section(QLatin1Char(' '), 0, 0), params.section(QLatin1Char(' '), 1), &error),
                     qPrintable(error));
            continue;
        }
        // Only a negative result is a refusal. Zero and above count as success, since an add may
        // return the number of its new record.
        QVERIFY2(store.call(user, method, params, result, error) >= 0, qPrintable(c + QStringLiteral(": ") + error));
    }
}

// Makes a call and parses its answer. A refusal becomes one row holding just the field "error", so
// it differs from an answer without rows; the message also goes to the log, because pick does not
// show that field.
QVector<Row> answer(BusinessStore &store, int user, const QString &method, const QString &params)
{
    QString result, error;
    const int rc = store.call(user, method, params, result, error);
    if (rc < 0)
        qWarning("%s: %s", qPrintable(method), qPrintable(error));
    return rc < 0 ? QVector<Row>{Row{{QStringLiteral("error"), error}}} : answerRows(result);
}

// A request built from a row: {field} is the row's value (a date as 'yyyy-MM-dd').
QString filled(QString request, const Row &row)
{
    // Each field replaces its own placeholder. The row's keys are lower case while the templates
    // write {L_ZTBH} as well as {l_hqly}, hence the match without regard to case. A placeholder
    // without a matching field stays in the request.
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        QString v = it.value();
        if (v.endsWith(QLatin1String("T00:00:00")))
            v.chop(9);
        // Escaping keeps a value with a quote, an ampersand or an angle bracket from breaking the
        // attribute it is put into.
        request.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), v.toHtmlEscaped(), Qt::CaseInsensitive);
    }
    return request;
}

// Builds a line for runCalls for any quote method that takes book, code, day and price, adds as
// well as edits. The line carries Verify="1", yet the tests with the workflow on still expect the
// change to be pending afterwards.
QString quoteEdit(int user, const QString &method, const QString &book, const QString &code, const QString &day,
                  const QString &price)
{
    // The first arg fills %1 with the user. The second takes its five strings in one pass for %2
    // to %6, so their order must follow the markers: method, book, code, day, price.
    return QStringLiteral("%1 %2 <param ztbh=\"%3\" zqdm=\"%4\" hqrq=\"%5\" hqjg=\"%6\" Verify=\"1\"/>")
        .arg(user)
        .arg(method, book, code, day, price);
}

// The day of the demo's quotes in the form without dashes. Other requests here send dates with
// dashes, as filled does, so both forms are exercised.
const QString kDay = QStringLiteral("20191227");
// The order of these fields is the order of the expected strings. In
// "1101/1000/GQ0005/蓝湾海洋渔业股权/新增/制单员//1" the double slash is the empty change text of an addition,
// and the last 1 says that the asking user may verify it.
const QString kPendingFields = QStringLiteral("l_ywlb,l_ztbh,vc_code,vc_name,vc_kind,vc_makers,vc_changes,l_kfh");
// The frames' keys: a quote by book, date and code (a debt quote also by source and credibility), the rest by number.
const QString kEquityQuoteView = QStringLiteral("Gqhq_View <Param ztbh=\"{L_ZTBH}\" hqrq=\"{D_HQRQ}\" zqdm=\"{VC_ZQDM}\" Action=\"View\"/>");
// Source and credibility are part of the key because one instrument can have several quotes on one
// day; ZQ0001 has a hand-entered and an automatic one on 2019-12-27.
const QString kDebtQuoteView = QStringLiteral(
    "Gqhq_View <Param ztbh=\"{L_ZTBH}\" hqrq=\"{D_HQRQ}\" zqdm=\"{VC_ZQDM}\" hqly=\"{l_hqly}\" kxd=\"{vc_kxd}\" Action=\"View\"/>");
// An automatic quote, which the debt quote frame views through the feed's own method.
const QString kAutomaticQuoteView =
    QStringLiteral("Zdgqhq_Item <Param ztbh=\"{L_ZTBH}\" hqrq=\"{D_HQRQ}\" zqdm=\"{VC_ZQDM}\" kxd=\"{vc_kxd}\"/>");

// A one-element view list for records keyed by number. The {l_bh} left in the text is for filled
// to replace per row: numbered("Gqsg_View", "l_bh") and record 933 give l_bh="933". The second
// argument exists because some methods name the attribute bh and others l_bh.
QStringList numbered(const char *view, const char *attribute = "bh")
{
    return {QStringLiteral("%1 <Param %2=\"{l_bh}\" Action=\"View\"/>").arg(QLatin1String(view), QLatin1String(attribute))};
}

// The new schedule sent for debt number 5, as date=rate pairs. It must stay in step with
// kRateChanges and the demo's schedule for that debt.
const QString kRates = QStringLiteral("2019-09-01=4.35,2020-03-01=4.25,2021-03-01=4.00");
// The difference between the demo's schedule and kRates, one line per changed date: 2020-03-01
// gets a new rate, 2020-09-01 is missing from kRates and so deleted, 2021-03-01 is added. The
// unchanged rate of 2019-09-01 gives no line.
const QString kRateChanges = QStringLiteral("浮息利率 2020-03-01 4.15 → 4.25\n浮息利率 删除 2020-09-01 4.05\n"
                                            "浮息利率 新增 2021-03-01 4.00");

} // namespace

// Each case makes a change in one category and names the rows the checker should then see.
// Deletions and additions leave the change text empty; edits list old and new values, one line per
// field.
void TestDesk::everyCategorysPendingChangeIsListedAndOpensItsRecord_data()
{
    // The values streamed into a row below must follow the order and types of these columns, and
    // the QFETCH names in the test must match theirs.
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("category"); // the rows of this category (method prefix) are compared
    QTest::addColumn<QString>("expected");
    // The view request the category's frame sends for each row (the last for the rest).
    QTest::addColumn<QStringList>("views");
    struct Case
    {
        const char *name;
        QStringList calls;
        const char *category;
        QString expected;
        QStringList views;
    };
    // Rows are expected in the order of the answer, not of the calls: the edit of GQ0002 is made
    // before the addition of GQ0001 but listed after it. Buys and sells share the prefix Gqmm and
    // differ in their number, 1102 and 1103, which is why the rows are picked by prefix.
    const Case cases[] = {
        {"equityEditBesideTheDemosPendingAdd", {"1 Gqjbxx_Edit <param bh=\"2\" Gqmc=\"恒远新材料股权\"/>"}, "Gqjbxx",
         "1101/1000/GQ0002/恒远新材料股权/修改/制单员/股权名称 恒远新能源材料股权 → 恒远新材料股权/1;"
         "1101/1000/GQ0005/蓝湾海洋渔业股权/新增/制单员//1",
         numbered("Gqjbxx_View")},
        {"equityContractEdit", {"1 Gqhy_Edit <param bh=\"9\" glbh=\"1\" hymc=\"星河医疗B轮协议\"/>"}, "Gqhy",
         "1101/1000/HT0002/星河医疗B轮协议/修改/制单员/合约名称 星河医疗B轮增资协议 → 星河医疗B轮协议/1", numbered("Gqhy_View")},
        {"debtEdit", {"1 Zqjbxx_Edit <param bh=\"4\" Gqmc=\"滨江城投债权\" EN_NLL=\"6\"/>"}, "Zqjbxx",
         "11101/1000/ZQ0001/滨江城投债权/修改/制单员/债权名称 滨江城投应收账款债权 → 滨江城投债权\n年利率 5.80 → 6.00/1",
         numbered("Zqjbxx_View")},
        {"debtRatesAlone", {"1 TGQLL_Update " + scheduleDocument(5, kRates)}, "Zqjbxx",
         "11101/1000/ZQ0002/远景置业委托贷款债权/修改/制单员/" + kRateChanges + "/1", numbered("Zqjbxx_View")},
        {"debtContractEdit", {"1 Zqhy_Edit <param bh=\"906\" glbh=\"5\" hymc=\"远景置业一期\"/>"}, "Zqhy",
         "11101/1000/ZHY0002/远景置业一期/修改/制单员/合约名称 远景置业委托贷款一期 → 远景置业一期/1", numbered("Zqhy_View")},
        {"equityQuoteEditAndAdd",
         {quoteEdit(1, "Gqhq_Edit", "1000", "GQ0002", kDay, "3.6"), quoteEdit(1, "Gqhq_Add", "1000", "GQ0001", "20191230", "2")},
         "Gqhq",
         "1106/1000/GQ0001/星河医疗科技股权/新增/制单员//1;1106/1000/GQ0002/恒远新能源材料股权/修改/制单员/行情价格 3.50 → 3.60/1",
         {kEquityQuoteView}},
        {"debtQuoteEditBesideTheDemosAutomaticQuote", {quoteEdit(1, "Zqhq_Edit", "1000", "ZQ0001", kDay, "100.2")}, "Zqhq",
         "11106/1000/ZQ0001/滨江城投应收账款债权/修改/制单员/行情价格 100.12 → 100.20/1;"
         "11106/1000/ZQ0001/滨江城投应收账款债权/新增/制单员//1",
         {kDebtQuoteView, kAutomaticQuoteView}},
        {"equityBuyDelete", {"1 Gqmm_Del <param bh=\"911\"/>"}, "Gqmm", "1102/1000/HT0001/星河医疗A轮增资协议/删除/制单员//1",
         numbered("Gqmm_View")},
        {"equitySellDeleteShowsUnderTheSellsCode", {"1 Gqmm_Del <param bh=\"913\"/>"}, "Gqmm",
         "1103/1000/HT0001/星河医疗A轮增资协议/删除/制单员//1", numbered("Gqmm_View")},
        {"debtBuyDelete", {"1 Zqmm_Del <param bh=\"915\"/>"}, "Zqmm", "11102/1000/ZHY0001/滨江城投应收账款一期/删除/制单员//1",
         numbered("Zqmm_View")},
        {"dividendDelete", {"1 Gqhlcq_Del <param l_bh=\"931\"/>"}, "Gqhlcq", "2312/1000/HT0001/星河医疗A轮增资协议/删除/制单员//1",
         numbered("Gqhlcq_View", "l_bh")},
        {"dividendReceivedDelete", {"1 Gqhldz_Del <param l_bh=\"932\"/>"}, "Gqhldz",
         "2313/1000/HT0001/星河医疗A轮增资协议/删除/制单员//1", numbered("Gqhldz_View", "l_bh")},
        {"bonusShareEdit", {"1 Gqsg_Edit <param l_bh=\"933\" sgsl=\"6000\"/>"}, "Gqsg",
         "2314/1000/HT0002/星河医疗B轮增资协议/修改/制单员/送股数量 5000 → 6000/1", numbered("Gqsg_View", "l_bh")},
        {"incomeDelete", {"1 Zqsyzc_Del <param l_bh=\"934\"/>"}, "Zqsyzc", "2322/1000/ZHY0001/滨江城投应收账款一期/删除/制单员//1",
         numbered("Zqsyzc_View", "l_bh")},
        {"incomeReceivedDelete", {"1 Zqsydz_Del <param l_bh=\"935\"/>"}, "Zqsydz",
         "2323/1000/ZHY0001/滨江城投应收账款一期/删除/制单员//1", numbered("Zqsydz_View", "l_bh")},
        {"maturityTransferDelete", {"1 Zqdqzc_Del <param l_bh=\"936\"/>"}, "Zqdqzc",
         "2324/1000/ZHY0002/远景置业委托贷款一期/删除/制单员//1", numbered("Zqdqzc_View", "l_bh")},
        {"maturityDelete", {"1 Zqdq_Del <param l_bh=\"937\"/>"}, "Zqdq", "2325/1000/ZHY0002/远景置业委托贷款一期/删除/制单员//1",
         numbered("Zqdq_View", "l_bh")},
    };
    // Crosses the cases with the backends and puts both into the row name, such as
    // "sqlite_debtEdit", so a single combination can be run and recognised in the output.
    for (const char *backend : {"sqlite", "postgres"})
        for (const Case &c : cases)
            QTest::addRow("%s_%s", backend, c.name) << QString::fromLatin1(backend) << c.calls
                                                    << QString::fromLatin1(c.category) << c.expected << c.views;
}

void TestDesk::everyCategorysPendingChangeIsListedAndOpensItsRecord()
{
    QFETCH(QString, backend);
    QFETCH(QStringList, calls);
    QFETCH(QString, category);
    QFETCH(QString, expected);
    QFETCH(QStringList, views);
    QString error;
    auto store = m_env.freshStore(backend, true, &error);
    // A store that could not be opened is null, so this check must come before the first use and
    // shows the reason.
    QVERIFY2(store, qPrintable(error));
    runCalls(*store, calls);
    QVector<Row> rows;
    // The empty param sets no filter, so the demo's own pending records are in the answer too;
    // picking the category leaves out those of the others. GQ0005 and the automatic quote of
    // ZQ0001 remain in their categories and are part of the expected text there.
    for (const Row &r : answer(*store, 2, QStringLiteral("Wssgq_PendingList"), QStringLiteral("<param/>")))
        if (r.value(QStringLiteral("vc_category")) == category)
            rows << r;
    QCOMPARE(pick(rows, kPendingFields), expected);
    // The key the frame builds from the row opens the very record: the
    // view answers the row's state and the stamp a verify sends back.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row &r = rows[i];
        // Row i uses view i and later rows the last one, so the list must not be empty. With the
        // two debt quotes, row 0 opens through kDebtQuoteView and row 1, the automatic quote,
        // through kAutomaticQuoteView.
        const QString request = filled(views.value(i, views.last()), r);
        // A view request has no user in front, unlike the lines of runCalls: the first word is the
        // method and the rest its parameters.
        const QVector<Row> viewed = answer(*store, 2, request.section(QLatin1Char(' '), 0, 0), request.section(QLatin1Char(' '), 1));
        // Must come before the calls of first(), which need a row to exist.
        QVERIFY2(!viewed.isEmpty(), qPrintable(request));
        QCOMPARE(viewed.first().value(QStringLiteral("l_xgbz")), r.value(QStringLiteral("l_xgbz")));
        QCOMPARE(viewed.first().value(QStringLiteral("vc_xgxh")), r.value(QStringLiteral("vc_xgxh")));
        // Holds because every expected row above lies in book 1000. A case in another book would
        // need its own fund name here.
        QCOMPARE(r.value(QStringLiteral("vc_ztmc")), QStringLiteral("远航稳健增长一号私募投资基金"));
    }
}

// Varies who made the change and who asks, to pin the last field, which is 1 only for a user who
// has the right to verify and took no part in the change.
void TestDesk::mayVerifyFollowsTheRightAndTheAuthors_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("viewer");
    QTest::addColumn<QString>("expected"); // the 1106 rows: book/code/makers/maker ids/may verify
    struct Case
    {
        const char *name;
        QStringList calls;
        int viewer;
        const char *expected;
    };
    // edit1 and edit2 change the same quote on the same day by different users, so together they
    // leave one pending row with two makers. otherBook lies in 2001, which user 3 may not see.
    const QString edit1 = quoteEdit(1, "Gqhq_Edit", "1000", "GQ0001", kDay, "1.3");
    const QString edit2 = quoteEdit(2, "Gqhq_Edit", "1000", "GQ0001", kDay, "1.4");
    const QString otherBook = quoteEdit(1, "Gqhq_Edit", "2001", "GQ0003", kDay, "9");
    // The same single edit gives 1 for user 2 but 0 for its author and for user 3. Once user 2 has
    // edited the quote as well, the makers' ids read "1,2" and his own answer turns to 0. A hidden
    // book's row is left out, not shown with 0.
    const Case cases[] = {
        {"checkerMayVerify", {edit1}, 2, "1000/GQ0001/制单员/1/1"},
        {"authorMayNot", {edit1}, 1, "1000/GQ0001/制单员/1/0"},
        {"userWithoutTheVerifyRightMayNot", {edit1}, 3, "1000/GQ0001/制单员/1/0"},
        {"coAuthorMayNot", {edit1, edit2}, 2, "1000/GQ0001/制单员、复核员/1,2/0"},
        {"rowsOfABookTheUserMayNotSeeAreNeverAnswered", {edit1, otherBook}, 3, "1000/GQ0001/制单员/1/0"},
        {"rowsOfEveryBookHeMaySee", {edit1, otherBook}, 2, "1000/GQ0001/制单员/1/1;2001/GQ0003/制单员/1/1"},
    };
    for (const char *backend : {"sqlite", "postgres"})
        for (const Case &c : cases)
            QTest::addRow("%s_%s", backend, c.name) << QString::fromLatin1(backend) << c.calls << c.viewer
                                                    << QString::fromUtf8(c.expected);
}

void TestDesk::mayVerifyFollowsTheRightAndTheAuthors()
{
    QFETCH(QString, backend);
    QFETCH(QStringList, calls);
    QFETCH(int, viewer);
    QFETCH(QString, expected);
    QString error;
    auto store = m_env.freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    runCalls(*store, calls);
    // Filtering by 1106 keeps the demo's pending records out of the comparison, as they belong to
    // 1101 and 11106.
    QCOMPARE(pick(answer(*store, viewer, QStringLiteral("Wssgq_PendingList"), QStringLiteral("<param ywlb=\"1106\"/>")),
                  QStringLiteral("l_ztbh,vc_code,vc_makers,vc_maker_ids,l_kfh")),
             expected);
}

void TestDesk::filtersNarrowThePendingChanges_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("expected"); // category/code of each row
    // The dates are relative to the day of the run because begin and end filter by when a change
    // was made: the quotes edited by the test are dated 2019-12-27 and still match today.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const QString tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyyMMdd"));
    const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    const QString all = QStringLiteral("Gqjbxx/GQ0005;Gqmm/HT0001;Gqhq/GQ0001;Gqhq/GQ0003;Zqhq/ZQ0001");
    // The rows the test changes itself. The two pending records of the demo, GQ0005 and ZQ0001,
    // appear in none of the cases that set a begin or an end.
    const QString changed = QStringLiteral("Gqmm/HT0001;Gqhq/GQ0001;Gqhq/GQ0003");
    struct Case
    {
        const char *name;
        QString params;
        QString expected;
    };
    // An empty attribute counts as not given, and several filters must all hold: book 1000 with
    // 1106 leaves GQ0001, since GQ0003 is in 2001 and HT0001 belongs to 1102. A book the user may
    // not see gives an empty list, not a refusal.
    const Case cases[] = {
        {"none", "", all},
        {"emptyAttributesAreNoFilter", "FundID=\"\" ywlb=\"\" maker=\"\" begin=\"\" end=\"\"", all},
        {"oneBook", "FundID=\"2001\"", "Gqhq/GQ0003"},
        {"aListOfBooks", "FundID=\"2001,1000\"", all},
        {"aBookHeMayNotSee", "FundID=\"1002\"", ""},
        {"category", "ywlb=\"1102\"", "Gqmm/HT0001"},
        {"anotherCodeOfTheCategory", "ywlb=\"1103\"", ""},
        {"maker", "maker=\"2\"", "Gqhq/GQ0003"},
        {"changedToday", "begin=\"" + today + "\" end=\"" + today + "\"", changed},
        {"fromTomorrow", "begin=\"" + tomorrow + "\"", ""},
        {"untilYesterday", "end=\"" + yesterday + "\"", ""},
        {"bookAndCategory", "FundID=\"1000\" ywlb=\"1106\"", "Gqhq/GQ0001"},
    };
    for (const char *backend : {"sqlite", "postgres"})
        for (const Case &c : cases)
            QTest::addRow("%s_%s", backend, c.name) << QString::fromLatin1(backend) << c.params << c.expected;
}

void TestDesk::filtersNarrowThePendingChanges()
{
    QFETCH(QString, backend);
    QFETCH(QString, params);
    QFETCH(QString, expected);
    QString error;
    auto store = m_env.freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    // These three changes and the demo's two pending records make up the five rows of the
    // unfiltered list. User 2 makes the edit in book 2001 so that the filter by maker has
    // something to tell apart.
    runCalls(*store, {quoteEdit(1, "Gqhq_Edit", "1000", "GQ0001", kDay, "1.3"),
                      quoteEdit(2, "Gqhq_Edit", "2001", "GQ0003", kDay, "9"), "1 Gqmm_Del <param bh=\"911\"/>"});
    QCOMPARE(pick(answer(*store, 2, QStringLiteral("Wssgq_PendingList"), QStringLiteral("<param %1/>").arg(params)),
                  QStringLiteral("vc_category,vc_code")),
             expected);
}

// The date a category's list range reads (a quote's, a trade's), none for
// an instrument: a list counts the pending records its range hides by it.
void TestDesk::aPendingRowCarriesItsRecordsDate()
{
    QFETCH(QString, backend);
    QString error;
    auto store = m_env.freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    runCalls(*store, {quoteEdit(1, "Gqhq_Edit", "1000", "GQ0001", kDay, "1.3"), "1 Gqmm_Del <param bh=\"911\"/>"});
    const QString rows = pick(answer(*store, 2, QStringLiteral("Wssgq_PendingList"), QStringLiteral("<param/>")),
                              QStringLiteral("vc_category,vc_code,d_rq"));
    // Looks for single rows instead of comparing the whole text, so the order and any further rows
    // do not matter.
    QVERIFY2(rows.contains(QStringLiteral("Gqhq/GQ0001/2019-12-27")), qPrintable(rows));
    // Checks just that the trade has a date, not which one. The class [^/;] keeps the match for
    // the code inside one row.
    QVERIFY2(rows.contains(QRegularExpression(QStringLiteral("Gqmm/[^/;]*/\\d{4}-\\d{2}-\\d{2}"))), qPrintable(rows));
    // The empty date has to be followed by the row separator or the end of the text. Looking for
    // "Gqjbxx/GQ0005/" alone would also accept a row that carries a date.
    QVERIFY2(rows.contains(QStringLiteral("Gqjbxx/GQ0005/;")) || rows.endsWith(QStringLiteral("Gqjbxx/GQ0005/")),
             qPrintable(rows));
}

// Each case plays a sequence of calls and lists the resulting history. Additions and deletions
// name their values here, such as "行情价格 → 2.50", although the pending list leaves the change text
// empty for both.
void TestDesk::historyListsTheRecordsChangesNewestFirst_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("viewer");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("expected"); // action/user/changes/verifier of each row
    // The key of the edited quote as bare attributes for the history request; key below holds the
    // same record as a complete param element for the Gqhq calls.
    const QString quote = QStringLiteral("ywlb=\"1106\" ztbh=\"1000\" hqrq=\"%1\" zqdm=\"GQ0001\"").arg(kDay);
    const QString key = QStringLiteral("<param ztbh=\"1000\" hqrq=\"%1\" zqdm=\"GQ0001\"/>").arg(kDay);
    struct Case
    {
        const char *name;
        QStringList calls;
        int viewer;
        QString params;
        QString expected;
    };
    // In the first case the demo's price 1.25 goes to 1.30, is verified and goes to 1.35; the last
    // edit has no verifier yet. One verify settles all edits pending at that time, and an undo
    // stands as the verifier of what it undid. With the workflow off no verifier is recorded.
    // Leaving out hqly and kxd selects the hand-entered debt quote, not the automatic one. A
    // hidden book and an unknown category both give no rows.
    const Case cases[] = {
        {"editedVerifiedAndEditedAgain",
         {quoteEdit(1, "Gqhq_Edit", "1000", "GQ0001", kDay, "1.3"), "2 Gqhq_Verify " + key,
          quoteEdit(1, "Gqhq_Edit", "1000", "GQ0001", kDay, "1.35")},
         2, quote,
         "修改/制单员/行情价格 1.30 → 1.35/;复核/复核员//;修改/制单员/行情价格 1.25 → 1.30/复核员"},
        {"twoEditsOfOnePendingChangeShareItsVerifier",
         {quoteEdit(1, "Gqhq_Edit", "1000", "GQ0001", kDay, "1.3"), quoteEdit(1, "Gqhq_Edit", "1000", "GQ0001", kDay, "1.4"),
          "2 Gqhq_Verify " + key},
         1, quote, "复核/复核员//;修改/制单员/行情价格 1.30 → 1.40/复核员;修改/制单员/行情价格 1.25 → 1.30/复核员"},
        {"addedThenUndone",
         {quoteEdit(1, "Gqhq_Add", "1000", "GQ0001", "20191230", "2.5"),
          "1 Gqhq_Undo <param ztbh=\"1000\" hqrq=\"20191230\" zqdm=\"GQ0001\"/>"},
         2, "ywlb=\"1106\" ztbh=\"1000\" hqrq=\"2019-12-30\" zqdm=\"GQ0001\"",
         "撤销/制单员//;新增/制单员/行情价格 → 2.50/制单员"},
        {"deletedAndVerified", {"1 Gqhq_Del " + key, "2 Gqhq_Verify " + key}, 2, quote,
         "复核/复核员//;删除/制单员/行情价格 1.25 →/复核员"},
        {"aDeletedNumberedRecordKeepsItsHistory",
         {"1 Gqhlcq_Del <param l_bh=\"931\"/>", "2 Gqhlcq_Verify <param l_bh=\"931\"/>"}, 2,
         "ywlb=\"2312\" l_bh=\"931\"",
         "复核/复核员//;删除/制单员/账套 1000 →\n合约 8 →\n市场代码 GQ0001 →\n除权日期 2019-12-27 →\n除权金额 12000.00 →\n"
         "结算币种 CNY →\n投资类型 2 →/复核员"},
        {"aDebtsRateScheduleIsOneMoreField",
         {"1 TGQLL_Update " + scheduleDocument(5, kRates), "2 Zqjbxx_Verify <param bh=\"5\"/>"}, 2,
         "ywlb=\"11101\" bh=\"5\"", "复核/复核员//;修改/制单员/" + kRateChanges + "/复核员"},
        {"anAutomaticQuoteAddedByTheFeedAndVerifiedAsADebtQuote",
         {"1 Zdgqhq_Add <Param ztbh=\"1000\" zqdm=\"ZQ0002\" hqrq=\"20191230\" hqjg=\"99.5\" dcq=\"2.5\" kxd=\"高\"/>",
          "2 Gqhq_Verify <param ztbh=\"1000\" hqrq=\"20191230\" zqdm=\"ZQ0002\" hqly=\"1\" kxd=\"高\"/>"},
         2, "ywlb=\"11106\" ztbh=\"1000\" hqrq=\"20191230\" zqdm=\"ZQ0002\" hqly=\"1\" kxd=\"高\"",
         "复核/复核员//;新增/制单员/行情价格 → 99.50\n待偿期 → 2.50/复核员"},
        {"theHandEnteredQuoteOfThatDayIsAnotherRecord",
         {"1 Zdgqhq_Add <Param ztbh=\"1000\" zqdm=\"ZQ0001\" hqrq=\"20191227\" hqjg=\"99.5\" dcq=\"2.5\" kxd=\"高\"/>",
          quoteEdit(1, "Zqhq_Edit", "1000", "ZQ0001", kDay, "100.2")},
         2, "ywlb=\"11106\" ztbh=\"1000\" hqrq=\"" + kDay + "\" zqdm=\"ZQ0001\"",
         "修改/制单员/行情价格 100.12 → 100.20/"},
        {"changesWhileTheWorkflowIsOffAreNeverPending",
         {"0 SetSysParam JCSZ_WSSGQSFFH 0", quoteEdit(1, "Gqhq_Edit", "1000", "GQ0001", kDay, "1.3"), "1 Gqhq_Del " + key},
         2, quote, "删除/制单员/行情价格 1.30 →/;修改/制单员/行情价格 1.25 → 1.30/"},
        {"aContractIsFoundUnderItsInstrumentsCode",
         {"1 Gqhy_Edit <param bh=\"9\" glbh=\"1\" hymc=\"星河医疗B轮协议\"/>"}, 2, "ywlb=\"1101\" bh=\"9\"",
         "修改/制单员/合约名称 星河医疗B轮增资协议 → 星河医疗B轮协议/"},
        {"aRecordOfABookTheUserMayNotSeeHasNone", {quoteEdit(1, "Gqhq_Edit", "2001", "GQ0003", kDay, "9")}, 3,
         "ywlb=\"1106\" ztbh=\"2001\" hqrq=\"" + kDay + "\" zqdm=\"GQ0003\"", ""},
        {"anUnknownCategoryHasNone", {quoteEdit(1, "Gqhq_Edit", "1000", "GQ0001", kDay, "1.3")}, 2,
         "ywlb=\"9999\" ztbh=\"1000\" hqrq=\"" + kDay + "\" zqdm=\"GQ0001\"", ""},
    };
    for (const char *backend : {"sqlite", "postgres"})
        for (const Case &c : cases)
            QTest::addRow("%s_%s", backend, c.name) << QString::fromLatin1(backend) << c.calls << c.viewer << c.params
                                                    << c.expected;
}

void TestDesk::historyListsTheRecordsChangesNewestFirst()
{
    QFETCH(QString, backend);
    QFETCH(QStringList, calls);
    QFETCH(int, viewer);
    QFETCH(QString, params);
    QFETCH(QString, expected);
    QString error;
    auto store = m_env.freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    runCalls(*store, calls);
    // The viewer need not be one of the authors. A refused call would give the error row here and
    // so fail even the cases that expect nothing.
    const QVector<Row> rows = answer(*store, viewer, QStringLiteral("Wssgq_History"), QStringLiteral("<param %1/>").arg(params));
    QCOMPARE(pick(rows, QStringLiteral("vc_action,vc_user,vc_changes,vc_verifier")), expected);
    // A change's verify time is its verify's own; every time is to the second.
    for (int i = 0; i < rows.size(); ++i) {
        // 19 is the length of a date and time to the second: ten characters for the date, one
        // separator and eight for the time.
        QCOMPARE(rows[i].value(QStringLiteral("vc_time")).size(), 19);
        if (!rows[i].value(QStringLiteral("vc_verifier")).isEmpty())
            QCOMPARE(rows[i].value(QStringLiteral("vc_verify_time")), rows[0].value(QStringLiteral("vc_time")));
    }
}

// Prices are expected with the eight decimals of the answer, unlike the two decimals in the change
// texts. The rows come by date, and the verified quote stands before the pending one of the same
// day.
void TestDesk::quoteSeriesGivesVerifiedAndPendingQuotes_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("viewer");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("expected"); // date/price/state/source/maker
    struct Case
    {
        const char *name;
        int viewer;
        const char *params;
        const char *expected;
    };
    // A pending edit does not replace the verified quote: 2019-12-27 appears with 1.25 and with
    // 1.30. Both ends of the range count, as the end 2019-12-30 still brings the quote of that day
    // and a range of one day works. An unknown code and a hidden book give no rows.
    const Case cases[] = {
        {"aPendingEditBesideTheVerifiedQuote", 2, "ywlb=\"1106\" ztbh=\"1000\" zqdm=\"GQ0001\" begin=\"20191201\" end=\"20191231\"",
         "2019-12-27/1.25000000/已复核/0/制单员;2019-12-27/1.30000000/待复核/0/制单员;2019-12-30/1.40000000/待复核/0/制单员"},
        {"theRangeIsInclusive", 2, "ywlb=\"1106\" ztbh=\"1000\" zqdm=\"GQ0001\" begin=\"2019-12-28\" end=\"2019-12-30\"",
         "2019-12-30/1.40000000/待复核/0/制单员"},
        {"automaticDebtQuotesAreTheirOwnSource", 2, "ywlb=\"11106\" ztbh=\"1000\" zqdm=\"ZQ0001\" begin=\"20191227\" end=\"20191227\"",
         "2019-12-27/100.12000000/已复核/0/制单员;2019-12-27/100.05000000/待复核/1/制单员"},
        {"anotherInstrumentsQuotesAreNotInIt", 2, "ywlb=\"1106\" ztbh=\"1000\" zqdm=\"GQ9999\" begin=\"20191201\" end=\"20191231\"",
         ""},
        {"aBookTheUserMayNotSeeHasNone", 3, "ywlb=\"1106\" ztbh=\"2001\" zqdm=\"GQ0003\" begin=\"20191201\" end=\"20191231\"", ""},
    };
    for (const char *backend : {"sqlite", "postgres"})
        for (const Case &c : cases)
            QTest::addRow("%s_%s", backend, c.name) << QString::fromLatin1(backend) << c.viewer
                                                    << QString::fromUtf8(c.params) << QString::fromUtf8(c.expected);
}

void TestDesk::quoteSeriesGivesVerifiedAndPendingQuotes()
{
    QFETCH(QString, backend);
    QFETCH(int, viewer);
    QFETCH(QString, params);
    QFETCH(QString, expected);
    QString error;
    auto store = m_env.freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    // Made for every case. The debt case does not touch these quotes and reads what the demo holds
    // for ZQ0001.
    runCalls(*store, {quoteEdit(1, "Gqhq_Edit", "1000", "GQ0001", kDay, "1.3"),
                      quoteEdit(1, "Gqhq_Add", "1000", "GQ0001", "20191230", "1.4")});
    QCOMPARE(pick(answer(*store, viewer, QStringLiteral("Wssgq_QuoteSeries"), QStringLiteral("<param %1/>").arg(params)),
                  QStringLiteral("d_hqrq,en_hqjg,vc_state,l_hqly,vc_maker")),
             expected);
}

// Each case pairs a faulty request with the exact message. The message names the parameter and,
// where one was given, the value that failed.
void TestDesk::badParametersAreRefused_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("expected");
    struct Case
    {
        const char *name;
        const char *method;
        const char *params;
        const char *expected;
    };
    // In a list only the bad element is named: FundID="1000,a" complains about "a". Dates such as
    // 20191340 and 2019-02-30 have a valid shape but no such day exists. The unknown category 9999
    // is refused by the pending list, while the history answers it with no rows.
    const Case cases[] = {
        {"unknownCategory", "Wssgq_PendingList", "ywlb=\"9999\"", "业务类别9999不存在"},
        {"categoryNotANumber", "Wssgq_PendingList", "ywlb=\"股权\"", "参数ywlb不是有效的整数：股权"},
        {"dateThatIsNoDate", "Wssgq_PendingList", "begin=\"20191340\"", "参数begin不是有效的日期：20191340"},
        {"makerNotANumber", "Wssgq_PendingList", "maker=\"制单员\"", "参数maker不是有效的整数：制单员"},
        {"bookNotANumber", "Wssgq_PendingList", "FundID=\"1000,a\"", "参数FundID不是有效的账套代码：a"},
        {"historyWithoutCategory", "Wssgq_History", "bh=\"1\"", "缺少参数ywlb"},
        {"historyWithoutTheKey", "Wssgq_History", "ywlb=\"1106\" ztbh=\"1000\" hqrq=\"20191227\"", "缺少参数zqdm"},
        {"historyDateThatIsNoDate", "Wssgq_History", "ywlb=\"1106\" ztbh=\"1000\" hqrq=\"2019-02-30\" zqdm=\"GQ0001\"",
         "参数hqrq不是有效的日期：2019-02-30"},
        {"seriesOfACategoryWithoutQuotes", "Wssgq_QuoteSeries", "ywlb=\"1101\" ztbh=\"1000\" zqdm=\"GQ0001\"",
         "业务类别1101不是行情"},
        {"seriesEndThatIsNoDate", "Wssgq_QuoteSeries", "ywlb=\"1106\" ztbh=\"1000\" zqdm=\"GQ0001\" end=\"2019-02-30\"",
         "参数end不是有效的日期：2019-02-30"},
        {"seriesWithoutCode", "Wssgq_QuoteSeries", "ywlb=\"1106\" ztbh=\"1000\"", "缺少参数zqdm"},
    };
    for (const char *backend : {"sqlite", "postgres"})
        for (const Case &c : cases)
            QTest::addRow("%s_%s", backend, c.name) << QString::fromLatin1(backend) << QString::fromLatin1(c.method)
                                                    << QString::fromUtf8(c.params) << QString::fromUtf8(c.expected);
}

void TestDesk::badParametersAreRefused()
{
    QFETCH(QString, backend);
    QFETCH(QString, method);
    QFETCH(QString, params);
    QFETCH(QString, expected);
    QString error, result;
    auto store = m_env.freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    // Asked as user 2, who may see book 1000, so the refusal comes from the parameters and not
    // from his rights. The result must be exactly -1.
    QCOMPARE(store->call(2, method, QStringLiteral("<param %1/>").arg(params), result, error), -1);
    QCOMPARE(error, expected);
}

namespace {

// A category of the test's own: numbered, named by its code, a rate kept
// as a fraction and answered in percent.
const CategoryDef kOwn{
    .ywlb = 9911,
    .methodPrefix = "Tstd",
    .table = "t_tstd",
    .recordName = "测试记录",
    .columns = {{.column = "l_bh", .attribute = "bh", .field = "l_bh", .caption = "编号", .fieldType = ftInteger, .key = 1},
                {.column = "l_ztbh", .attribute = "ztbh", .field = "l_ztbh", .caption = "账套", .fieldType = ftInteger},
                {.column = "vc_dm", .attribute = "dm", .field = "vc_dm", .caption = "代码", .size = 20},
                {.column = "en_bl", .attribute = "bl", .field = "en_bl", .caption = "比例", .fieldType = ftNumeric, .size = 24,
                 .scale = 8, .optional = true, .answer = "ROUND(t.en_bl * 100, 6)"}},
    .bookColumn = "l_ztbh",
    .numbering = Numbering::Assigned,
    .codeColumn = "vc_dm",
    .filters = {{.kind = ListFilter::Books, .attribute = "ztbh", .expression = "t.l_ztbh"}},
};

} // namespace

// Uses kOwn to show that adding, verifying, editing, the pending list and the history work from a
// declaration alone, without any method written for the category.
void TestDesk::aCategoryOfItsOwnIsServedFromItsDeclaration()
{
    QFETCH(QString, backend);
    QString error;
    auto store = m_env.freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    // The table has to exist before the first Tstd call, and its name and columns must match kOwn.
    // The primary key includes l_version, so several versions of one record can stand side by
    // side.
    QVERIFY2(m_env.execSql(backend,
                           {"CREATE TABLE t_tstd (l_bh INTEGER NOT NULL, l_version INTEGER NOT NULL, l_ztbh INTEGER NOT NULL,"
                            " vc_dm VARCHAR(20) NOT NULL, en_bl {DECIMAL(24,8)}, l_xgbz INTEGER NOT NULL DEFAULT 0,"
                            " vc_maker VARCHAR(20), vc_fhr VARCHAR(20), PRIMARY KEY (l_bh, l_version))"},
                           &error),
             qPrintable(error));
    // Passed by address; kOwn has static storage and so outlives the store. The calls named Tstd_
    // depend on this registration.
    store->addCategory(&kOwn);
    QString result;
    // The record's number is assigned by the store and comes back as the result, so the later
    // requests are built from bh and no fixed number.
    const int bh = store->call(1, QStringLiteral("Tstd_Add"), QStringLiteral("<param ztbh=\"1000\" dm=\"D1\" bl=\"0.05\"/>"),
                               result, error);
    QVERIFY2(bh > 0, qPrintable(error));
    const QString key = QStringLiteral("<param bh=\"%1\"/>").arg(bh);
    // The addition is verified first, so that the change left pending is an edit with an old and a
    // new value.
    runCalls(*store, {"2 Tstd_Verify " + key,
                      QStringLiteral("1 Tstd_Edit <param bh=\"%1\" bl=\"0.125\"/>").arg(bh)});
    // The stored fractions 0.05 and 0.125 appear as 5.00 and 12.50 because the answer expression
    // multiplies by 100. The field after D1 is empty, as kOwn declares no name for its records.
    QCOMPARE(pick(answer(*store, 2, QStringLiteral("Wssgq_PendingList"), QStringLiteral("<param ywlb=\"9911\"/>")),
                  kPendingFields + QStringLiteral(",vc_category,l_bh")),
             QStringLiteral("9911/1000/D1//修改/制单员/比例 5.00 → 12.50/1/Tstd/%1").arg(bh));
    // The addition lists book, code and rate by their captions but not the number, which is the
    // key. It carries the verifier, while the later edit is still pending and has none.
    QCOMPARE(pick(answer(*store, 2, QStringLiteral("Wssgq_History"), QStringLiteral("<param ywlb=\"9911\" bh=\"%1\"/>").arg(bh)),
                  QStringLiteral("vc_action,vc_changes,vc_verifier")),
             QStringLiteral("修改/比例 5.00 → 12.50/;复核//;新增/账套 → 1000\n代码 → D1\n比例 → 5.00/复核员"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDesk)
#include "tst_desk.moc"
