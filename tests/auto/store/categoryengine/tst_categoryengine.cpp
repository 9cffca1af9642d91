/*
 * Sends request templates through BusinessStore::call and compares the answers, flattened to text,
 * with tables of expected rows and messages. The _data functions cross their case tables with the
 * two backends, sqlite and postgres, and each test row then takes a store from the shared
 * StoreTestEnv by freshStore. Changes travel as XML text from the builder functions to the store,
 * and come back either as a recordset, read by fieldsText, or as an error text with a negative
 * return code. User 1 usually makes a change and user 2 verifies it, because the maker may not
 * verify his own; user 3 stands for a reader without change rights. The audit trail is read beside
 * the lists, to show that accepted changes are recorded and refused ones are not.
 */
#include "../common/storetestenv.h"
#include <recordset/recordset.h>
#include <store/businessstore.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <atomic>
#include <barrier>
#include <thread>

// The maker/checker engine as the equity quote methods reach it, with the
// request templates the quote dialog and list send.
class TestCategoryEngine : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once before the first test function and cleanupTestCase once after
    // the last, so the test rows share one started environment and separate themselves through
    // freshStore.
    void initTestCase() { m_env.start(); }
    void cleanupTestCase() { m_env.stop(); }

    void workflowStepsChangeTheRecordState_data();
    void workflowStepsChangeTheRecordState();
    void refusedChangesChangeNothing_data();
    void refusedChangesChangeNothing();
    void listFiltersSelectRows_data();
    void listFiltersSelectRows();
    void codeListOffersTheEquitiesOfTheSelection_data();
    void codeListOffersTheEquitiesOfTheSelection();
    void pricesAndDatesAreKeptExactly_data();
    void pricesAndDatesAreKeptExactly();
    // The tests with this data function fetch a single column named "backend", so addBackendRows
    // has to supply a column of exactly that name and of type QString.
    void auditKeepsEveryChangeWithBeforeAndAfter_data() { StoreTestEnv::addBackendRows(); }
    void auditKeepsEveryChangeWithBeforeAndAfter();
    void concurrentVerifiesSucceedOnce_data() { StoreTestEnv::addBackendRows(); }
    void concurrentVerifiesSucceedOnce();
    void connectionsSeeEachOthersCommits_data() { StoreTestEnv::addBackendRows(); }
    void connectionsSeeEachOthersCommits();
    void aQuoteIsNamedOnlyFromBooksTheUserMaySee_data();
    // The body is the shared step runner; what it calls and compares is laid down by the rows that
    // the _data function passes to addStepRows.
    void aQuoteIsNamedOnlyFromBooksTheUserMaySee() { runStepRow(m_env); }

private:
    StoreTestEnv m_env;
};

namespace {

// Escapes a value for a double-quoted XML attribute. It works on a copy, since QString::replace
// changes the string in place. A ">" may stand unescaped in an attribute value, so it is left as
// it is.
QString attr(const QString &v)
{
    QString s = v;
    // The ampersand has to go first. Replaced later, it would hit the entities just written, and a
    // quote would end up as &amp;quot; instead of &quot;.
    s.replace(QLatin1Char('&'), QLatin1String("&amp;")).replace(QLatin1Char('"'), QLatin1String("&quot;"));
    s.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    return s;
}

// The templates, spacing as the dialogs send them.
QString addParams(const QString &ztbh, const QString &zqdm, const QString &hqrq, const QString &hqjg, int verify = 1)
{
    // The code comes before the date here, while verifyParams, delParams and viewParams take the
    // date before the code. All are QString, so the compiler does not notice a swap. The price
    // goes in as text and reaches the store with the digits the case wrote.
    return QStringLiteral("<param  ztbh = \"%1\" zqdm=\"%2\" hqrq=\"%3\" hqjg=\"%4\" Verify=\"%5\"/>")
        .arg(attr(ztbh), attr(zqdm), attr(hqrq), attr(hqjg)).arg(verify);
}

// Arguments are book, date, code. This template carries no Verify attribute, unlike the others.
QString verifyParams(const QString &ztbh, const QString &hqrq, const QString &zqdm)
{
    return QStringLiteral("<param  ztbh = \"%1\" hqrq=\"%2\" zqdm=\"%3\"/>").arg(attr(ztbh), attr(hqrq), attr(zqdm));
}

// Serves both Gqhq_Del and Gqhq_Undo, which take the same attributes; the method name passed to
// call makes the difference.
QString delParams(const QString &ztbh, const QString &hqrq, const QString &zqdm)
{
    return QStringLiteral("<Param ztbh=\"%1\" hqrq=\"%2\" zqdm=\"%3\"  Verify=\"1\"/>").arg(attr(ztbh), attr(hqrq), attr(zqdm));
}

// The action is inserted without escaping, so pass plain words such as View or Edit.
QString viewParams(const QString &ztbh, const QString &hqrq, const QString &zqdm, const QString &action)
{
    return QStringLiteral("<Param ztbh=\"%1\" hqrq=\"%2\" zqdm=\"%3\" Action=\"%4\" Verify=\"1\"/>")
        .arg(attr(ztbh), attr(hqrq), attr(zqdm), action);
}

// ztbh may hold several book codes joined by commas. An empty begin, end, gqdm or gqmc sets no
// limit. For an empty selection FundID carries two single quotes while the ztbh attribute stays
// empty, and the list must then answer no rows.
QString listParams(const QString &ztbh, const QString &begin = QString(), const QString &end = QString(),
                   const QString &gqdm = QString(), const QString &gqmc = QString())
{
    // All six values go in with one arg call, which does not search inserted text again for place
    // markers, so a percent sign passed as a code or name filter arrives unchanged.
    return QStringLiteral("<param FundID=\"%1\" ztbh=\"%2\" begin=\"%3\" end=\"%4\" gqdm=\"%5\" gqmc=\"%6\" Verify=\"1\""
                          " showzddrhq=\"1\" showsghq=\"1\"/>")
        .arg(attr(ztbh.isEmpty() ? QStringLiteral("''") : ztbh), attr(ztbh), begin, end, attr(gqdm), attr(gqmc));
}

// The test record: book 1000, GQ0001, 2019-12-31 (no demo quote there).
const QString kBook = QStringLiteral("1000");
const QString kCode = QStringLiteral("GQ0001");
// Sent in the compact form; the store answers the same day as 2019-12-31 in rows, messages and
// audit keys.
const QString kDate = QStringLiteral("20191231");

// "price/xgbz/maker/fhr" of the record in the list, "-" when absent.
QString listState(BusinessStore &s)
{
    QString result, error;
    // The same day as begin and end, together with the code, narrows the list to the test record.
    // A failure is returned as text instead of being asserted here, so it shows up in the caller's
    // comparison with its reason.
    if (s.call(2, QStringLiteral("Gqhq_list"), listParams(kBook, kDate, kDate, kCode), result, error) < 0)
        return QStringLiteral("list failed: ") + error;
    // fieldsText joins the fields of a row with "/" and rows with ";". A quote nobody has verified
    // has an empty VC_FHR and so ends in a slash, as in "2.50000000/1/1/".
    const QString rows = fieldsText(result, {QStringLiteral("EN_HQJG"), QStringLiteral("l_xgbz"), QStringLiteral("VC_MAKER"),
                                             QStringLiteral("VC_FHR")});
    return rows.isEmpty() ? QStringLiteral("-") : rows;
}

// "price/xgbz" of each row Gqhq_View answers, "-" when it fails.
QString viewState(BusinessStore &s, const QString &action)
{
    QString result, error;
    // Gqhq_View fails once the record is gone, so after a verified delete the "-" is the wanted
    // answer and the error text is dropped.
    if (s.call(2, QStringLiteral("Gqhq_View"), viewParams(kBook, kDate, kCode, action), result, error) < 0)
        return QStringLiteral("-");
    // This may give two rows: while an edit is pending, the changed quote comes first and the
    // verified one second, as in "3.00000000/2;2.50000000/0".
    return fieldsText(result, {QStringLiteral("EN_HQJG"), QStringLiteral("l_xgbz")});
}

// Counts the entries of the trail. A failed query gives -1, so a comparison with 0 cannot pass by
// mistake when the trail could not be read.
int auditCount(BusinessStore &s)
{
    QList<BusinessStore::AuditEntry> entries;
    QString error;
    return s.auditTrail(QString(), entries, &error) ? int(entries.size()) : -1;
}

} // namespace

// The steps of a case run in order on one store, and expected[i] describes the store after
// steps[i]. A case therefore covers the intermediate states as well as the last one.
void TestCategoryEngine::workflowStepsChangeTheRecordState_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("workflow");
    // Steps "user op [price]" (op: add, add0 = add with Verify="0", edit,
    // del, verify, undo; "0 off" switches the workflow off) and after each
    // "error | list state | view rows".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");

    // Read as an empty error, then the list state (price 2.5, l_xgbz 1, maker 1, no checker), then
    // the view rows. In these cases l_xgbz is 0 for a verified quote, 1 for a pending add, 2 for a
    // pending edit and 3 for a pending delete. The text starts with the separator, so a refusal
    // that leaves the state alone is written as message + added.
    const QString added = QStringLiteral(" | 2.50000000/1/1/ | 2.50000000/1");
    // The same quote after user 2 has verified it: l_xgbz drops to 0 and the checker field holds
    // 2.
    const QString verified = QStringLiteral(" | 2.50000000/0/1/2 | 2.50000000/0");
    struct Case
    {
        const char *name;
        // False switches the workflow off before the first step; the step "0 off" does the same in
        // the middle of a case.
        bool workflow;
        QStringList steps;
        QStringList expected;
    };
    // Messages are compared in full, so a change to the store's wording has to be repeated here.
    const QString ownVerify = QStringLiteral("不能复核自己提交的修改：账套1000、股权代码GQ0001、日期2019-12-31的行情");
    // Example editOfVerifiedKeepsItAndShowsChangedFirst: after "1 edit 3" the list shows one row
    // with price 3 and state 2, while the view still adds the verified 2.5 behind it. After "2
    // verify" only price 3 with state 0 remains. An edit of a pending add keeps state 1, since
    // there is no verified quote below it, and an edit by another user makes that user the maker,
    // who then may not verify it.
    const Case cases[] = {
        {"addIsPendingUntilVerified", true, {"1 add 2.5", "2 verify"}, {added, verified}},
        {"requestVerify0CannotSwitchTheWorkflowOff", true, {"1 add0 2.5"}, {added}},
        {"editOfVerifiedKeepsItAndShowsChangedFirst", true, {"1 add 2.5", "2 verify", "1 edit 3", "2 verify"},
         {added, verified, " | 3.00000000/2/1/ | 3.00000000/2;2.50000000/0", " | 3.00000000/0/1/2 | 3.00000000/0"}},
        {"editOfPendingAddStaysAnAdd", true, {"1 add 2.5", "1 edit 3"}, {added, " | 3.00000000/1/1/ | 3.00000000/1"}},
        {"editOfPendingEditChangesThePendingVersion", true, {"1 add 2.5", "2 verify", "1 edit 3", "2 edit 4"},
         {added, verified, " | 3.00000000/2/1/ | 3.00000000/2;2.50000000/0",
          " | 4.00000000/2/2/ | 4.00000000/2;2.50000000/0"}},
        {"deleteIsPendingThenRemovesTheRecord", true, {"1 add 2.5", "2 verify", "1 del", "2 verify"},
         {added, verified, " | 2.50000000/3/1/ | 2.50000000/3", " | - | -"}},
        {"deleteOfPendingChangeIsRefused", true, {"1 add 2.5", "2 verify", "1 edit 3", "1 del"},
         {added, verified, " | 3.00000000/2/1/ | 3.00000000/2;2.50000000/0",
          "账套1000、股权代码GQ0001、日期2019-12-31的行情有未复核的修改，不能删除 | 3.00000000/2/1/ | 3.00000000/2;2.50000000/0"}},
        {"editOfPendingDeleteIsRefused", true, {"1 add 2.5", "2 verify", "1 del", "1 edit 3"},
         {added, verified, " | 2.50000000/3/1/ | 2.50000000/3",
          "账套1000、股权代码GQ0001、日期2019-12-31的行情已提交删除，不能修改 | 2.50000000/3/1/ | 2.50000000/3"}},
        {"undoOfPendingAddRemovesTheRecord", true, {"1 add 2.5", "1 undo"}, {added, " | - | -"}},
        {"undoOfPendingEditRestoresTheVerified", true, {"1 add 2.5", "2 verify", "1 edit 3", "1 undo"},
         {added, verified, " | 3.00000000/2/1/ | 3.00000000/2;2.50000000/0", verified}},
        {"undoOfPendingDeleteKeepsTheRecord", true, {"1 add 2.5", "2 verify", "1 del", "2 undo"},
         {added, verified, " | 2.50000000/3/1/ | 2.50000000/3", verified}},
        {"makerCannotVerifyHisOwnChange", true, {"2 add 2.5", "2 verify"},
         {" | 2.50000000/1/2/ | 2.50000000/1", ownVerify + " | 2.50000000/1/2/ | 2.50000000/1"}},
        {"lastEditorIsTheMaker", true, {"1 add 2.5", "2 edit 3", "2 verify"},
         {added, " | 3.00000000/1/2/ | 3.00000000/1",
          "不能复核自己提交的修改：账套1000、股权代码GQ0001、日期2019-12-31的行情 | 3.00000000/1/2/ | 3.00000000/1"}},
        {"userWithoutVerifyRightCannotVerify", true, {"2 add 2.5", "1 verify"},
         {" | 2.50000000/1/2/ | 2.50000000/1", "没有账套1000的复核权限 | 2.50000000/1/2/ | 2.50000000/1"}},
        {"userWithoutAddRightCannotUndo", true, {"1 add 2.5", "3 undo"}, {added, "没有账套1000的撤销权限" + added}},
        {"verifyWithoutPendingChangeIsAnError", true, {"1 add 2.5", "2 verify", "2 verify"},
         {added, verified, "账套1000、股权代码GQ0001、日期2019-12-31的行情没有待复核的修改" + verified}},
        {"addOfPendingKeyIsRefused", true, {"1 add 2.5", "2 add 3"},
         {added, "账套1000、股权代码GQ0001、日期2019-12-31的行情已存在" + added}},
        {"unchangedEditIsRefused", true, {"1 add 2.5", "2 verify", "1 edit 2.50"},
         {added, verified, "记录没有修改" + verified}},
        {"unchangedEditOfPendingAddIsRefused", true, {"1 add 2.5", "1 edit 2.5"}, {added, "记录没有修改" + added}},
        // A change left pending when the workflow is switched off is not stuck.
        {"pendingAddIsVerifiedAfterTheWorkflowIsSwitchedOff", true, {"1 add 2.5", "0 off", "2 verify"},
         {added, added, verified}},
        {"pendingEditIsUndoneAfterTheWorkflowIsSwitchedOff", true, {"1 add 2.5", "2 verify", "1 edit 3", "0 off", "1 undo"},
         {added, verified, " | 3.00000000/2/1/ | 3.00000000/2;2.50000000/0", " | 3.00000000/2/1/ | 3.00000000/2;2.50000000/0",
          verified}},
        {"workflowOffAppliesAtOnce", false, {"1 add 2.5", "2 edit 3", "1 del"},
         {" | 2.50000000/0/1/ | 2.50000000/0", " | 3.00000000/0/2/ | 3.00000000/0", " | - | -"}},
    };
    // Every case runs once on each backend, with row names such as
    // sqlite_addIsPendingUntilVerified, which can be given on the command line to run one row
    // alone.
    for (const char *backend : {"sqlite", "postgres"})
        for (const Case &c : cases)
            QTest::addRow("%s_%s", backend, c.name) << QString::fromLatin1(backend) << c.workflow << c.steps << c.expected;
}

// Plays the steps of one case. Each step is turned into a method and its request, sent as the user
// it names, and followed by a list and a view whose texts are joined with the error and compared.
void TestCategoryEngine::workflowStepsChangeTheRecordState()
{
    QFETCH(QString, backend);
    QFETCH(bool, workflow);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    QString error;
    auto store = m_env.freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    // The off case still sends Verify="1" and its add must take effect at once, while add0 sends
    // Verify="0" with the workflow on and must stay pending. So the stored parameter decides, not
    // the request.
    if (!workflow)
        QVERIFY2(store->setSysParam(0, QStringLiteral("JCSZ_WSSGQSFFH"), QStringLiteral("0"), &error), qPrintable(error));
    // Checked before the loop, because expected is indexed by the step number and a shorter list
    // would be read past its end.
    QCOMPARE(steps.size(), expected.size());
    for (int i = 0; i < steps.size(); ++i) {
        // "1 add 2.5" gives user 1, operation add and price 2.5. Steps such as "2 verify" have two
        // parts, so s[2] may be read only in the branch for adds and edits.
        const QStringList s = steps[i].split(QLatin1Char(' '));
        const int user = s[0].toInt();
        const QString op = s[1];
        QString method, params;
        if (op == QLatin1String("off")) {
            QVERIFY2(store->setSysParam(0, QStringLiteral("JCSZ_WSSGQSFFH"), QStringLiteral("0"), &error), qPrintable(error));
            // Switching the parameter is not a store method call, so a plain list fills method and
            // params and the common call below still has something to run. Its rows are ignored,
            // but it must not fail, since the expected texts for this step start with an empty
            // error.
            method = QStringLiteral("Gqhq_list");
            params = listParams(kBook);
        } else if (op.startsWith(QLatin1String("add")) || op == QLatin1String("edit")) {
            // "add" and "add0" both start with "add" and go to Gqhq_Add; they differ in the Verify
            // value alone.
            method = op == QLatin1String("edit") ? QStringLiteral("Gqhq_Edit") : QStringLiteral("Gqhq_Add");
            params = addParams(kBook, kCode, kDate, s[2], op == QLatin1String("add0") ? 0 : 1);
        } else if (op == QLatin1String("verify")) {
            method = QStringLiteral("Gqhq_Verify");
            params = verifyParams(kBook, kDate, kCode);
        } else {
            // Whatever is not matched above ends here, and anything but "del" is sent as
            // Gqhq_Undo. A new operation word therefore needs its own branch.
            method = op == QLatin1String("del") ? QStringLiteral("Gqhq_Del") : QStringLiteral("Gqhq_Undo");
            params = delParams(kBook, kDate, kCode);
        }
        QString result;
        const int rc = store->call(user, method, params, result, error);
        // The state is read after refused steps too, which shows that a refusal left the record as
        // it was.
        const QString state = listState(*store);
        // Both actions the dialog sends give the same rows.
        const QString view = viewState(*store, i % 2 ? QStringLiteral("View") : QStringLiteral("Edit"));
        // The variable error lives across the steps and may still hold the text of an earlier
        // failure, so it is used only when this step failed.
        const QString actual = (rc < 0 ? error : QString()) + QStringLiteral(" | ") + state + QStringLiteral(" | ") + view;
        // The step text stands on both sides. It cannot change the outcome, but a failing
        // comparison then shows which step of the case went wrong.
        QCOMPARE(steps[i] + QStringLiteral(" => ") + actual, steps[i] + QStringLiteral(" => ") + expected[i]);
    }
}

// Each row is one request that must be refused with exactly the given message, whether for missing
// rights, a missing or existing record, or a malformed value.
void TestCategoryEngine::refusedChangesChangeNothing_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("user");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("expectedError");

    // The common front part of the messages about the test record. The cases append an ending such
    // as "不存在" to it.
    const QString rec = QStringLiteral("账套1000、股权代码GQ0001、日期2019-12-31的行情");
    struct Case
    {
        const char *name;
        int user;
        const char *method;
        QString params;
        QString error;
    };
    // The date picks the situation: GQ0001 of book 1000 has a verified quote on 2019-12-27 and
    // none on 2019-12-31. So an add on the 27th meets an existing key, and an edit on the 31st
    // meets a missing record. The rights cases for edit and delete use the 27th, so the record is
    // there and the missing right is the reason for the refusal.
    const Case cases[] = {
        {"viewerCannotAdd", 3, "Gqhq_Add", addParams("1000", "GQ0001", "20191231", "1"), "没有账套1000的新增权限"},
        {"viewerCannotDelete", 3, "Gqhq_Del", delParams("1000", "20191227", "GQ0001"), "没有账套1000的删除权限"},
        {"viewerCannotEdit", 3, "Gqhq_Edit", addParams("1000", "GQ0001", "20191227", "1"), "没有账套1000的修改权限"},
        {"userWithoutRightsRowCannotView", 3, "Gqhq_View", viewParams("2001", "20191227", "GQ0003", "View"),
         "没有账套2001的查看权限"},
        {"bookWithoutRightsRow", 1, "Gqhq_Add", addParams("1002", "GQ0001", "20191231", "1"), "没有账套1002的新增权限"},
        {"unknownBook", 1, "Gqhq_Add", addParams("7777", "GQ0001", "20191231", "1"), "账套7777不存在"},
        {"existingVerifiedKey", 1, "Gqhq_Add", addParams("1000", "GQ0001", "20191227", "1"),
         "账套1000、股权代码GQ0001、日期2019-12-27的行情已存在"},
        {"equityOfAnotherBook", 1, "Gqhq_Add", addParams("1000", "GQ0003", "20191231", "1"), "没有股权代码GQ0003对应的股权信息"},
        {"equityOutsideTheGroup", 1, "Gqhq_Add", addParams("9001", "GQ9999", "20191231", "1"), "没有股权代码GQ9999对应的股权信息"},
        {"editOfMissingRecord", 1, "Gqhq_Edit", addParams("1000", "GQ0001", "20191231", "1"), rec + "不存在"},
        {"deleteOfMissingRecord", 1, "Gqhq_Del", delParams("1000", "20191231", "GQ0001"), rec + "不存在"},
        {"verifyOfMissingRecord", 2, "Gqhq_Verify", verifyParams("1000", "20191231", "GQ0001"), rec + "不存在"},
        {"undoOfMissingRecord", 1, "Gqhq_Undo", delParams("1000", "20191231", "GQ0001"), rec + "不存在"},
        {"undoOfVerifiedRecord", 1, "Gqhq_Undo", delParams("1000", "20191227", "GQ0001"),
         "账套1000、股权代码GQ0001、日期2019-12-27的行情没有可撤销的修改"},
        {"bookCodeWithInjection", 1, "Gqhq_Add", addParams("1000 OR 1=1", "GQ0001", "20191231", "1"),
         "参数ztbh不是有效的整数：1000 OR 1=1"},
        {"missingPriceAttribute", 1, "Gqhq_Add", "<param  ztbh = \"1000\" zqdm=\"GQ0001\" hqrq=\"20191231\" Verify=\"1\"/>",
         "缺少参数hqjg"},
        // The dialog's own checks, in its words, for a request from anywhere.
        {"noBookSelected", 1, "Gqhq_Add", addParams("", "GQ0001", "20191231", "1"), "账套不能为空"},
        {"noCodeSelected", 1, "Gqhq_Add", addParams("1000", "", "20191231", "1"), "股权代码不能为空"},
        {"priceZero", 1, "Gqhq_Add", addParams("1000", "GQ0001", "20191231", ""), "行情价格不能为0"},
        {"editToPriceZero", 1, "Gqhq_Edit", addParams("1000", "GQ0001", "20191227", "0.00"), "行情价格不能为0"},
        {"priceBelowZero", 1, "Gqhq_Add", addParams("1000", "GQ0001", "20191231", "-2"), "行情价格不能小于0"},
        {"editToPriceBelowZero", 1, "Gqhq_Edit", addParams("1000", "GQ0001", "20191227", "-0.00000001"), "行情价格不能小于0"},
    };
    for (const char *backend : {"sqlite", "postgres"})
        for (const Case &c : cases)
            QTest::addRow("%s_%s", backend, c.name) << QString::fromLatin1(backend) << c.user << QString::fromUtf8(c.method)
                                                    << c.params << c.error;
}

// Lists the quotes before and after the refused call and compares the rows, then checks that the
// audit trail is still empty.
void TestCategoryEngine::refusedChangesChangeNothing()
{
    QFETCH(QString, backend);
    QFETCH(int, user);
    QFETCH(QString, method);
    QFETCH(QString, params);
    QFETCH(QString, expectedError);
    QString error;
    auto store = m_env.freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    // Covers the books the cases touch, without date or code limits. Book 7777 does not exist; the
    // list has to pass over it and still return 0, while an add to it is an error.
    const QString everything = listParams(QStringLiteral("0,1000,1002,2001,9001,7777"));
    QString before, after, result;
    QCOMPARE(store->call(1, QStringLiteral("Gqhq_list"), everything, before, error), 0);
    QCOMPARE(store->call(user, method, params, result, error), -1);
    // Compared right away, because the next call is handed the same error variable.
    QCOMPARE(error, expectedError);
    QCOMPARE(store->call(1, QStringLiteral("Gqhq_list"), everything, after, error), 0);
    QCOMPARE(rowsText(after), rowsText(before));
    // A refused change writes no audit entry. This also relies on the store from freshStore
    // starting with an empty trail.
    QCOMPARE(auditCount(*store), 0);
}

// The expected text names the rows the filters must let through, out of the quotes already in the
// store and the three the test adds first.
void TestCategoryEngine::listFiltersSelectRows_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("expected"); // book/code/name/date/state rows
    QTest::addColumn<int>("user");

    // The rows come ordered by book, then date, then code, and the expected texts must be joined
    // in that order. For book 1000 this puts both quotes of the 27th before the pending one of the
    // 31st.
    const QString q1 = QStringLiteral("1000/GQ0001/星河医疗科技股权/2019-12-27/0");
    const QString q2 = QStringLiteral("1000/GQ0002/恒远新能源材料股权/2019-12-27/0");
    const QString q3 = QStringLiteral("2001/GQ0003/云岭农业发展股权/2019-12-27/0");
    const QString pub = QStringLiteral("0/GQ0002/恒远新能源材料股权/2019-12-28/0");
    const QString grp = QStringLiteral("9001/GQ0003/云岭农业发展股权/2019-12-29/0");
    const QString pend = QStringLiteral("1000/GQ0001/星河医疗科技股权/2019-12-31/1");
    // Group 9001 is named before 1000 here but its row is expected last, so the order of the
    // selection has no influence on the order of the answer.
    const QString all = QStringLiteral("0,9001,1000,2001");
    struct Case
    {
        const char *name;
        QString params;
        QString expected;
        // Cases that leave the user out run as user 2. The case for user 3 expects no rows of 2001
        // and 9001, although both are selected.
        int user = 2;
    };
    // The wildcard cases expect nothing because the text must match literally. If "_" stood for
    // any character, "Q_0" would find GQ0001 through its part "Q00". "0001" together with "新能源" is
    // empty because the first fits GQ0001 and the second the name of GQ0002, and a row has to meet
    // both. The range from the 28th to the 29th returns a quote on each of its end days.
    const Case cases[] = {
        {"viewOnlyUserSeesOnlyHisBooks", listParams(all), pub + ";" + q1 + ";" + q2 + ";" + pend, 3},
        {"bookWithoutRightsIsLeftOut", listParams("1002,2001"), q3},
        {"oneBookWithItsPendingAdd", listParams("1000"), q1 + ";" + q2 + ";" + pend},
        {"severalBooks", listParams("1000,2001"), q1 + ";" + q2 + ";" + pend + ";" + q3},
        {"publicEntryIsItsOwnCode", listParams("0"), pub},
        {"groupIsItsOwnCode", listParams("9001"), grp},
        {"noBookSelected", listParams(""), ""},
        {"noBookAtAll", "<param/>", ""},
        {"datesAreInclusive", listParams(all, "20191228", "20191229"), pub + ";" + grp},
        {"dashedDates", listParams(all, "2019-12-31", ""), pend},
        {"codePartIgnoresCase", listParams(all, "", "", "gq0003"), q3 + ";" + grp},
        {"namePart", listParams(all, "", "", "", "新能源"), pub + ";" + q2},
        {"codeAndNameTogether", listParams(all, "", "", "0001", "新能源"), ""},
        {"percentIsLiteral", listParams(all, "", "", "%"), ""},
        {"underscoreIsLiteral", listParams(all, "", "", "Q_0"), ""},
        {"backslashIsLiteral", listParams(all, "", "", "\\"), ""},
        {"percentInNameIsLiteral", listParams(all, "", "", "", "%"), ""},
    };
    for (const char *backend : {"sqlite", "postgres"})
        for (const Case &c : cases)
            QTest::addRow("%s_%s", backend, c.name) << QString::fromLatin1(backend) << c.params << c.expected << c.user;
}

void TestCategoryEngine::listFiltersSelectRows()
{
    QFETCH(QString, backend);
    QFETCH(QString, params);
    QFETCH(QString, expected);
    QFETCH(int, user);
    QString error;
    auto store = m_env.freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    // Verified quotes on the public entry and the group, one pending add.
    QString result;
    // User 1 adds and user 2 verifies, since the maker's own verify would be refused.
    QCOMPARE(store->call(1, QStringLiteral("Gqhq_Add"), addParams("0", "GQ0002", "20191228", "2"), result, error), 0);
    QCOMPARE(store->call(2, QStringLiteral("Gqhq_Verify"), verifyParams("0", "20191228", "GQ0002"), result, error), 0);
    QCOMPARE(store->call(1, QStringLiteral("Gqhq_Add"), addParams("9001", "GQ0003", "20191229", "9"), result, error), 0);
    QCOMPARE(store->call(2, QStringLiteral("Gqhq_Verify"), verifyParams("9001", "20191229", "GQ0003"), result, error), 0);
    // Left unverified on purpose: this is the row with state 1 that the expected texts contain.
    QCOMPARE(store->call(1, QStringLiteral("Gqhq_Add"), addParams("1000", "GQ0001", "20191231", "1"), result, error), 0);

    // An empty selection is a normal answer with return code 0 and no rows, not an error.
    QCOMPARE(store->call(user, QStringLiteral("Gqhq_list"), params, result, error), 0);
    QCOMPARE(fieldsText(result, {QStringLiteral("L_ZTBH"), QStringLiteral("vc_zqdm"), QStringLiteral("vc_zqjc"),
                                 QStringLiteral("d_hqrq"), QStringLiteral("l_xgbz")}),
             expected);
    // The field layout is checked for the empty answers too, so a list without rows must still
    // describe its columns.
    const RecordsetPtr rs = recordsetFromXml(result);
    QVERIFY(rs);
    // Names and types are matched by position, so both arrays have to keep the order of the
    // answer's fields. The field count is compared first, which keeps the loop within the
    // recordset.
    const QStringList names = {"L_ZTBH", "vc_zqdm", "vc_zqjc", "d_hqrq", "EN_HQJG", "l_xgbz", "VC_MAKER", "VC_FHR"};
    const int types[] = {ftInteger, ftVarWChar, ftVarWChar, ftDate, ftNumeric, ftInteger, ftVarWChar, ftVarWChar};
    QCOMPARE(rs->fieldCount(), int(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(rs->fieldDef(i).name, names[i]);
        QCOMPARE(rs->fieldDef(i).type, types[i]);
    }
    // Field 4 is EN_HQJG. Its scale of 8 agrees with the eight decimals in the price texts.
    QCOMPARE(rs->fieldDef(4).numericScale, 8);
}

// The expected text lists code, name and short name of the equities offered for a selection, per
// user.
void TestCategoryEngine::codeListOffersTheEquitiesOfTheSelection_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("user");
    QTest::addColumn<QString>("ztbh");
    QTest::addColumn<QString>("expected");

    // The second and third fields hold the same text for these equities, hence the doubled names.
    const QString book1000 = QStringLiteral("GQ0001/星河医疗科技股权/星河医疗科技股权;GQ0002/恒远新能源材料股权/恒远新能源材料股权");
    // The pending GQ0005 of 1000 is no instrument yet.
    const QString book2001 = QStringLiteral("GQ0003/云岭农业发展股权/云岭农业发展股权;GQ0004/青禾食品股权/青禾食品股权");
    const QString all = book1000 + ";" + book2001;
    struct Case
    {
        const char *name;
        int user;
        const char *ztbh;
        QString expected;
    };
    // The entry 0 gives the equities of the books the user may see, so user 1 gets those of both
    // books and user 3 those of 1000. The group 9001 needs a rights row of its own: user 3 gets
    // nothing from it, although he may see its member 1000.
    const Case cases[] = {
        {"oneBook", 1, "1000", book1000},
        {"otherBook", 1, "2001", book2001},
        {"publicEntryGivesTheUsersBooks", 1, "0", all},
        {"publicEntryForViewOnlyUserGivesHisBooks", 3, "0", book1000},
        {"groupGivesItsMembers", 1, "9001", all},
        {"groupWithoutRightsRowIsEmpty", 3, "9001", ""},
        {"bookWithoutRightsRowIsEmpty", 3, "2001", ""},
        {"bookWithoutEquities", 1, "1002", ""},
        {"noBook", 1, "''", ""},
    };
    for (const char *backend : {"sqlite", "postgres"})
        for (const Case &c : cases)
            QTest::addRow("%s_%s", backend, c.name) << QString::fromLatin1(backend) << c.user << QString::fromLatin1(c.ztbh)
                                                    << c.expected;
}

void TestCategoryEngine::codeListOffersTheEquitiesOfTheSelection()
{
    QFETCH(QString, backend);
    QFETCH(int, user);
    QFETCH(QString, ztbh);
    QFETCH(QString, expected);
    QString error;
    auto store = m_env.freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    QString result;
    // A selection the user has no rights on must give return code 0 and an empty list, where an
    // add to such a book is refused with an error.
    QCOMPARE(store->call(user, QStringLiteral("Gqhq_GetGqdm"), QStringLiteral("<Param ztbh=\"%1\" />").arg(ztbh), result, error), 0);
    QCOMPARE(fieldsText(result, {QStringLiteral("vc_code"), QStringLiteral("vc_name"), QStringLiteral("VC_ZQJC")}), expected);
}

// One column serves two outcomes: a stored "date/price" for accepted input, or the message for
// refused input.
void TestCategoryEngine::pricesAndDatesAreKeptExactly_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("hqrq");
    QTest::addColumn<QString>("hqjg");
    QTest::addColumn<QString>("expected"); // "date/price" as answered, or the error

    struct Case
    {
        const char *name;
        const char *hqrq;
        const char *hqjg;
        // Some entries are Chinese messages, so this text is read as UTF-8, while the date and
        // price inputs are plain ASCII.
        const char *expected;
    };
    // The largest value has 16 digits before the point and 8 after it. A double keeps about 16
    // significant digits, so a path through floating point would round it. Trailing zeros do not
    // count as decimals: "12.50000000000" is accepted, but "1.234567891" has nine real ones and is
    // refused. "-0.000" is reported as zero, not as below zero.
    const Case cases[] = {
        {"eightDecimals", "20191231", "1.23456789", "2019-12-31/1.23456789"},
        {"smallestStep", "20191231", "0.00000001", "2019-12-31/0.00000001"},
        // The table keeps 24 digits, 8 of them decimals.
        {"tenToTheTenth", "20191231", "10000000000", "2019-12-31/10000000000.00000000"},
        {"largestValue", "20191231", "9999999999999999.99999999", "2019-12-31/9999999999999999.99999999"},
        {"trailingZeros", "20191231", "12.50000000000", "2019-12-31/12.50000000"},
        {"negativeIsRefused", "20191231", "-12.50000000000", "行情价格不能小于0"},
        {"dashedDate", "2019-12-31", "1.5", "2019-12-31/1.50000000"},
        // The dialog's own check, with its text; its box sends "" for 0.
        {"zeroIsRefusedAsTheDialogRefusesIt", "20191231", "0", "行情价格不能为0"},
        {"negativeZero", "20191231", "-0.000", "行情价格不能为0"},
        {"emptyPriceIsZero", "20191231", "", "行情价格不能为0"},
        {"tooManyDecimals", "20191231", "1.234567891", "参数hqjg不是有效的数值（最多16位整数、8位小数）：1.234567891"},
        {"tooLarge", "20191231", "12345678901234567", "参数hqjg不是有效的数值（最多16位整数、8位小数）：12345678901234567"},
        {"exponent", "20191231", "1e3", "参数hqjg不是有效的数值（最多16位整数、8位小数）：1e3"},
        {"thousandsSeparator", "20191231", "1,000", "参数hqjg不是有效的数值（最多16位整数、8位小数）：1,000"},
        {"impossibleDate", "20191332", "1", "参数hqrq不是有效的日期：20191332"},
        {"shortDate", "2019123", "1", "参数hqrq不是有效的日期：2019123"},
    };
    for (const char *backend : {"sqlite", "postgres"})
        for (const Case &c : cases)
            QTest::addRow("%s_%s", backend, c.name) << QString::fromLatin1(backend) << QString::fromLatin1(c.hqrq)
                                                    << QString::fromLatin1(c.hqjg) << QString::fromUtf8(c.expected);
}

void TestCategoryEngine::pricesAndDatesAreKeptExactly()
{
    QFETCH(QString, backend);
    QFETCH(QString, hqrq);
    QFETCH(QString, hqjg);
    QFETCH(QString, expected);
    QString error;
    auto store = m_env.freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    QString result;
    // Both kinds of case are covered by the one comparison. A refusal of good input fails here,
    // since the message is not a "date/price" text, and bad input that gets accepted fails at the
    // end, since the stored row is not the message.
    if (store->call(1, QStringLiteral("Gqhq_Add"), addParams(kBook, kCode, hqrq, hqjg), result, error) < 0) {
        QCOMPARE(error, expected);
        return;
    }
    // Uses kDate and not hqrq. The accepted cases all mean this day, so a quote sent with the date
    // "2019-12-31" must be found again under "20191231".
    QCOMPARE(store->call(2, QStringLiteral("Gqhq_Verify"), verifyParams(kBook, kDate, kCode), result, error), 0);
    QCOMPARE(store->call(1, QStringLiteral("Gqhq_View"), viewParams(kBook, kDate, kCode, QStringLiteral("View")), result, error), 0);
    QCOMPARE(fieldsText(result, {QStringLiteral("d_hqrq"), QStringLiteral("EN_HQJG")}), expected);
}

// Makes six calls of which five succeed, then checks the order, keys and row contents of the
// recorded entries.
void TestCategoryEngine::auditKeepsEveryChangeWithBeforeAndAfter()
{
    QFETCH(QString, backend);
    QString error;
    auto store = m_env.freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    QString r;
    QCOMPARE(store->call(1, QStringLiteral("Gqhq_Add"), addParams(kBook, kCode, kDate, "2.5"), r, error), 0);
    // User 1 made the add, so his verify is refused; the list of entries below must go straight
    // from the add to user 2's verify.
    QCOMPARE(store->call(1, QStringLiteral("Gqhq_Verify"), verifyParams(kBook, kDate, kCode), r, error), -1); // not kept
    QCOMPARE(store->call(2, QStringLiteral("Gqhq_Verify"), verifyParams(kBook, kDate, kCode), r, error), 0);
    QCOMPARE(store->call(1, QStringLiteral("Gqhq_Edit"), addParams(kBook, kCode, kDate, "3"), r, error), 0);
    // The undo removes the pending edit. Without it the delete that follows would be refused, as a
    // record with a pending change cannot be deleted.
    QCOMPARE(store->call(1, QStringLiteral("Gqhq_Undo"), delParams(kBook, kDate, kCode), r, error), 0);
    QCOMPARE(store->call(1, QStringLiteral("Gqhq_Del"), delParams(kBook, kDate, kCode), r, error), 0);

    QList<BusinessStore::AuditEntry> entries;
    QVERIFY2(store->auditTrail(QStringLiteral("1106"), entries, &error), qPrintable(error));
    QStringList lines;
    for (const BusinessStore::AuditEntry &e : entries)
        lines << QStringLiteral("%1 %2 %3 %4").arg(e.userId).arg(e.method, e.key).arg(e.ywlb);
    // The key names the fields in the order book, date, code and writes the date with dashes,
    // whatever form the request used.
    const QString key = QStringLiteral("ztbh=1000,hqrq=2019-12-31,zqdm=GQ0001");
    QCOMPARE(lines, QStringList({"1 Gqhq_Add " + key + " 1106", "2 Gqhq_Verify " + key + " 1106",
                                 "1 Gqhq_Edit " + key + " 1106", "1 Gqhq_Undo " + key + " 1106",
                                 "1 Gqhq_Del " + key + " 1106"}));
    // Nothing existed before the add, which is recorded as an empty array rather than an empty
    // text. Indexing the entries is possible here because the comparison above has confirmed that
    // there are five.
    QCOMPARE(entries[0].before, QStringLiteral("[]"));
    // Entry 1 is the verify. Before it there is one row with l_version 1 and l_xgbz 1, the pending
    // add; after it there is one row with l_version 0, so the pending row was replaced and not
    // kept beside the verified one.
    const QJsonArray beforeVerify = QJsonDocument::fromJson(entries[1].before.toUtf8()).array();
    const QJsonArray afterVerify = QJsonDocument::fromJson(entries[1].after.toUtf8()).array();
    QCOMPARE(beforeVerify.size(), 1);
    QCOMPARE(beforeVerify[0].toObject().value(QStringLiteral("l_version")).toInt(), 1);
    QCOMPARE(beforeVerify[0].toObject().value(QStringLiteral("l_xgbz")).toInt(), 1);
    QCOMPARE(afterVerify.size(), 1);
    const QJsonObject verified = afterVerify[0].toObject();
    QCOMPARE(verified.value(QStringLiteral("l_version")).toInt(), 0);
    // The price is a JSON string, since a JSON number would pass through a double and lose the
    // fixed eight decimals.
    QCOMPARE(verified.value(QStringLiteral("hqjg")).toString(), QStringLiteral("2.50000000"));
    QCOMPARE(verified.value(QStringLiteral("vc_maker")).toString(), QStringLiteral("1"));
    QCOMPARE(verified.value(QStringLiteral("vc_fhr")).toString(), QStringLiteral("2"));
    QCOMPARE(QJsonDocument::fromJson(entries[2].after.toUtf8()).array().size(), 2); // verified + pending edit
    QCOMPARE(QJsonDocument::fromJson(entries[4].after.toUtf8()).array().size(), 2); // verified + pending delete
    // Equal times are allowed, as the calls may follow each other faster than the clock ticks.
    QVERIFY(entries[0].time <= entries[4].time);

    QList<BusinessStore::AuditEntry> byPrefix, other;
    // The trail can also be selected by the front part of the method names, and case does not
    // matter: "gqhq" finds the Gqhq_ methods.
    QVERIFY(store->auditTrail(QStringLiteral("gqhq"), byPrefix, &error));
    QCOMPARE(byPrefix.size(), entries.size());
    // A known category without entries succeeds with an empty list, in contrast to the unknown
    // ones below.
    QVERIFY(store->auditTrail(QStringLiteral("1101"), other, &error));
    QCOMPARE(other.size(), 0);
    // A category the store does not have is an error, not an empty trail.
    for (const char *unknown : {"9999", "abc"}) {
        QVERIFY(!store->auditTrail(QString::fromLatin1(unknown), other, &error));
        QCOMPARE(error, QStringLiteral("业务类别%1不存在").arg(QLatin1String(unknown)));
    }
}

// Two connections as checkers verify the same pending records at once; each
// record must be verified exactly once, never applied twice.
void TestCategoryEngine::concurrentVerifiesSucceedOnce()
{
    QFETCH(QString, backend);
    QString error;
    auto store = m_env.freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    const int n = 20;
    // Gives each record its own day: date(0) is 20200101 and date(19) is 20200120.
    auto date = [](int i) { return QDate(2020, 1, 1).addDays(i).toString(QStringLiteral("yyyyMMdd")); };
    QString r;
    // Even records pending adds, odd ones pending edits of a verified quote.
    for (int i = 0; i < n; ++i) {
        QCOMPARE(store->call(1, QStringLiteral("Gqhq_Add"), addParams(kBook, kCode, date(i), "1"), r, error), 0);
        // Odd records are verified and then edited, so their pending change lies over a verified
        // quote. Both changes are by user 1, which leaves user 2 free to verify them.
        if (i % 2) {
            QCOMPARE(store->call(2, QStringLiteral("Gqhq_Verify"), verifyParams(kBook, date(i), kCode), r, error), 0);
            QCOMPARE(store->call(1, QStringLiteral("Gqhq_Edit"), addParams(kBook, kCode, date(i), "2"), r, error), 0);
        }
    }
    // Counted instead of assumed: the setup itself records 20 adds, 10 verifies and 10 edits.
    const int auditBefore = auditCount(*store);

    // Both threads meet here before every record, so that their two verify calls start as close
    // together as possible.
    std::barrier sync(2);
    std::atomic<int> successes[n] = {};
    // The threads only collect texts, one slot each, so no lock is needed. The comparisons are
    // made after the joins: a failing QCOMPARE returns from its function, and leaving the loop
    // early would strand the other thread at the barrier.
    QString threadErrors[2];
    auto checker = [&](int t) {
        QString e;
        // Each thread opens its own connection to the store set up above, so the two verifies meet
        // in the database.
        auto s = m_env.reopen(backend, &e);
        if (!s)
            threadErrors[t] = e;
        // The loop runs even if the connection could not be opened. The thread must keep arriving
        // at the barrier, or its partner would wait forever.
        for (int i = 0; i < n; ++i) {
            sync.arrive_and_wait();
            QString res, err;
            // The loser of a race may hear either that no change is pending any more or that
            // another user has already handled it. Both are accepted; any other refusal is noted
            // as an error.
            if (s && s->call(2, QStringLiteral("Gqhq_Verify"), verifyParams(kBook, date(i), kCode), res, err) == 0)
                ++successes[i];
            else if (s && !err.contains(QStringLiteral("没有待复核的修改")) && !err.contains(QStringLiteral("已被其他用户处理")))
                threadErrors[t] += err + QLatin1Char('\n');
        }
    };
    std::thread a(checker, 0), b(checker, 1);
    // The lambda holds references to local variables, so both threads must be joined before this
    // function can return. The joins also make their results visible to the comparisons below.
    a.join();
    b.join();
    QCOMPARE(threadErrors[0], QString());
    QCOMPARE(threadErrors[1], QString());
    for (int i = 0; i < n; ++i)
        QCOMPARE(successes[i].load(), 1);

    // One entry for each record: the winning verify is recorded and the refused one leaves no
    // trace.
    QCOMPARE(auditCount(*store), auditBefore + n);
    QCOMPARE(store->call(1, QStringLiteral("Gqhq_list"), listParams(kBook, date(0), date(n - 1)), r, error), 0);
    QStringList expected;
    // Even records keep the added price 1, odd ones take the edited price 2; all end verified by
    // user 2.
    for (int i = 0; i < n; ++i)
        expected << QStringLiteral("%1/0/2").arg(i % 2 ? "2.00000000" : "1.00000000");
    QCOMPARE(fieldsText(r, {QStringLiteral("EN_HQJG"), QStringLiteral("l_xgbz"), QStringLiteral("VC_FHR")}),
             expected.join(QLatin1Char(';')));
}

// A quote of the public entry 0 names its code's equity among the books
// its reader may use (user 1 holds no rights row on 1002, user 2 one with
// mask 0 after the setup), never from a book he may not see.
void TestCategoryEngine::aQuoteIsNamedOnlyFromBooksTheUserMaySee_data()
{
    // These strings begin with a space because the user number is put in front, giving "1
    // Gqhq_list" followed by the request. The field names to compare stand after the bar.
    const QString list = QStringLiteral(" Gqhq_list ") + listParams(QStringLiteral("0")) + QStringLiteral(" | vc_zqdm,vc_zqjc");
    // Searches by a part of the hidden name. User 1 must get no row, because a match would reveal
    // a name he is not shown in the list.
    const QString byName = QStringLiteral(" Gqhq_list ")
        + listParams(QStringLiteral("0"), QString(), QString(), QString(), QStringLiteral("专有")) + QStringLiteral(" | vc_zqdm");
    const QString view = QStringLiteral(" Gqhq_View ") + viewParams(QStringLiteral("0"), QStringLiteral("20191227"),
                                                                    QStringLiteral("E1002"), QStringLiteral("View"))
        + QStringLiteral(" | vc_zqdm,vc_zqjc");
    // User 1 still gets the quote itself, with an empty name. User 2 gets the name although his
    // mask on 1002 is 0, so having a rights row is enough here. The SQL statements prepare the
    // equity in 1002, a verified quote for it on entry 0 and that rights row.
    addStepRows({
        {"publicEntry",
         {"1" + list, "1" + byName, "1" + view, "2" + list, "2" + byName, "2" + view},
         {"0 fields: E1002/", "0 fields: ", "0 fields: E1002/", "0 fields: E1002/三号专有股权", "0 fields: E1002",
          "0 fields: E1002/三号专有股权"},
         {"INSERT INTO t_gqjbxx (l_bh, l_version, l_ztbh, vc_zqdm, vc_zqjc, l_clbz, l_xgbz) VALUES (60, 0, 1002, 'E1002',"
          " '三号专有股权', 1, 0)",
          "INSERT INTO t_gqhq (l_ztbh, d_hqrq, vc_zqdm, l_version, en_hqjg, l_xgbz) VALUES (0, '2019-12-27', 'E1002', 0,"
          " '1.00000000', 0)",
          "INSERT INTO user_rights (l_user, l_book, l_grant) VALUES (2, 1002, 0)"}},
    });
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCategoryEngine)

// Each connection keeps its prepared statements between calls; none may
// answer from what it read before another connection's commit.
void TestCategoryEngine::connectionsSeeEachOthersCommits()
{
    QFETCH(QString, backend);
    QString error;
    auto maker = m_env.freshStore(backend, true, &error);
    QVERIFY2(maker, qPrintable(error));
    // A second connection to the same data as maker; both stay open through the loop.
    auto checker = m_env.reopen(backend, &error);
    QVERIFY2(checker, qPrintable(error));
    const QStringList fields{QStringLiteral("d_hqrq"), QStringLiteral("l_xgbz")};
    QString result;
    // Repeated for three days so that from the second round on both connections reuse statements
    // they have already run, which is when an outdated answer could appear.
    for (int day = 1; day <= 3; ++day) {
        // Padded to two digits: day 1 gives 20191201. The date is new in each round, so each add
        // meets a free key.
        const QString date = QStringLiteral("201912%1").arg(day, 2, 10, QLatin1Char('0'));
        QCOMPARE(maker->call(1, QStringLiteral("Gqhq_Add"), addParams(QStringLiteral("1000"), QStringLiteral("GQ0001"), date,
                                                                       QStringLiteral("1.5")),
                             result, error),
                 0);
        QCOMPARE(checker->call(2, QStringLiteral("Gqhq_list"), listParams(QStringLiteral("1000"), date, date), result, error), 0);
        // The checker's connection must see the add just committed by the maker's, as a pending
        // quote with state 1.
        QCOMPARE(fieldsText(result, fields), QStringLiteral("2019-12-%1/1").arg(day, 2, 10, QLatin1Char('0')));
        QCOMPARE(checker->call(2, QStringLiteral("Gqhq_Verify"), verifyParams(QStringLiteral("1000"), date, QStringLiteral("GQ0001")),
                               result, error),
                 0);
        QCOMPARE(maker->call(1, QStringLiteral("Gqhq_list"), listParams(QStringLiteral("1000"), date, date), result, error), 0);
        // In the other direction, the maker's connection must now see state 0, set by the
        // checker's verify.
        QCOMPARE(fieldsText(result, fields), QStringLiteral("2019-12-%1/0").arg(day, 2, 10, QLatin1Char('0')));
    }
}

#include "tst_categoryengine.moc"
