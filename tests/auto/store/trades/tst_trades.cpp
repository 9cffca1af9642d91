/*
 * Plays sequences of store calls written as text and compares each answer with an expected string.
 * A step consists of a user number, a method and its parameter document, optionally followed by a
 * bar and the fields to show. Small helpers compose the steps; addStepRows() and runStepRow() of
 * the test environment, or runSteps() directly, take them from there. The steps of a row share one
 * store and build on one another: record numbers such as 12 depend on what was added before, so a
 * step put in or taken out shifts the answers after it.
 */
#include "../common/storetestenv.h"
#include <store/businessstore.h>

#include <QTest>

// The equity and debt trades with the requests their dialogs and lists
// send, over the demo data: in book 1000 the equity GQ0001 (number 1) with
// the contracts HT0001 (8) and HT0002 (9), GQ0002 (2) without contracts;
// in book 2001, which does not account by investment type, GQ0003 with
// HT0001 (10); the debts ZQ0001 and ZQ0002 of book 1000 with ZHY0001 (905)
// and ZHY0002 (906).
class TestTrades : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_env.start(); }
    void cleanupTestCase() { m_env.stop(); }

    void stepsGiveTheirAnswers_data();
    void stepsGiveTheirAnswers();
    void aBatchNumbersAndChecksAsEachCallAlone_data();
    void aBatchNumbersAndChecksAsEachCallAlone();
    void instrumentsAreTradedThemselvesWithTheSwitchOff_data();
    void instrumentsAreTradedThemselvesWithTheSwitchOff();
    void declarationsHoldAgainstTheirTables_data() { StoreTestEnv::addBackendRows(); }
    void declarationsHoldAgainstTheirTables();

private:
    StoreTestEnv m_env;
};

namespace {

// The add document as the dialog writes it, attributes in its order;
// "bh=… " first and " xgbz=…" last for an edit.
QString trade(int user, const QString &method, const QString &values, const QString &head = QString(),
              const QString &tail = QString())
{
    // head must end with a blank and tail begin with one, as nothing separates them from the
    // values here. The last four texts are put in by a single arg() call, so a percent sign within
    // one of them is not taken for a placeholder.
    return QStringLiteral("%1 %2 <Parma %3%4 Verify=\"1\"%5/>").arg(user).arg(method, head, values, tail);
}

// Price, quantity and amount are texts, so that a test can send exactly 2.555 or 10.5. Nothing is
// escaped either: a caller may put a character reference such as the one for U+200B into a code.
// The fixed date lies within the period that list() asks for.
QString equity(const char *book, const char *item, const char *gqdm, const char *hydm, const char *jg, const char *sl,
               const char *je, const char *tzlx, int mmfx)
{
    return QStringLiteral("ztbh=\"%1\" rq=\"20200110\" zqnm=\"%2\" gqdm=\"%3\" hydm=\"%4\" jg=\"%5\" sl=\"%6\" je=\"%7\""
                          " fy=\"0\" tzlx=\"%8\" Jsbz=\"CNY\" mmfx=\"%9\"")
        .arg(QLatin1String(book), QLatin1String(item), QLatin1String(gqdm), QLatin1String(hydm), QLatin1String(jg),
             QLatin1String(sl), QLatin1String(je), QLatin1String(tzlx))
        .arg(mmfx);
}

// Book, price, quantity, amount and fee are fixed, with 100.5 times 10 giving 1005, so the rows
// differ in item, codes, interest (lx), type and direction. Answers showing 1005.00 and 1.50 come
// from here.
QString debt(const char *item, const char *gqdm, const char *hydm, const char *lx, const char *tzlx, int mmfx)
{
    return QStringLiteral("ztbh=\"1000\" rq=\"20200110\" zqnm=\"%1\" gqdm=\"%2\" hydm=\"%3\" jg=\"100.5\" sl=\"10\""
                          " je=\"1005\" fy=\"1.5\" lx=\"%4\" tzlx=\"%5\" Jsbz=\"CNY\" mmfx=\"%6\"")
        .arg(QLatin1String(item), QLatin1String(gqdm), QLatin1String(hydm), QLatin1String(lx), QLatin1String(tzlx))
        .arg(mmfx);
}

// values with the settlement currency the dialog sends replaced.
QString inCurrency(QString values, const char *currency)
{
    // The text searched for must match what equity() and debt() write to the letter. Otherwise
    // nothing is replaced, and the trade goes out in CNY. An empty currency leaves the attribute
    // in place with an empty value.
    return values.replace(QStringLiteral("Jsbz=\"CNY\""), QStringLiteral("Jsbz=\"%1\"").arg(QLatin1String(currency)));
}

// mmfx chooses the side, 1 for buys and 0 for sells. Both filters stay empty, so the answer holds
// the trades of the year 2020 in book 1000.
QString list(const QString &method, int mmfx, const QString &fields)
{
    return QStringLiteral("1 %1 <param FundID=\"1000\" ztbh=\"1000\" begin=\"20200101\" end=\"20201231\" gqdm=\"\" gqmc=\"\""
                          " Verify=\"1\" mmfx=\"%2\"/> | %3")
        .arg(method)
        .arg(mmfx)
        .arg(fields);
}

// Begins with its own bar because it is appended straight to a document, whereas kBuy and kSell
// come without one for list() to add. The order of the names is the order of the values in the
// expected answers.
const QString kItems = QStringLiteral(" | vc_name,vc_code,vc_hydm,vc_zqdm,vc_hymc,vc_zqjc,vc_jsbz");
// Each of the two lists also asks for the quantity of the opposite side, which has to come back
// empty: a buy of 100 shows 100.0000 under L_MRSL and nothing under L_MCSL.
const QString kBuy = QStringLiteral("l_bh,l_zqnm,VC_HYDM,VC_HYMC,vc_zqjc,EN_JG,L_MRSL,EN_MRJE,L_MCSL,L_TZLX,l_xgbz");
const QString kSell = QStringLiteral("l_bh,l_zqnm,L_MRSL,L_MCSL,EN_MCJE,EN_MCSXF,l_mmfx,l_xgbz");

} // namespace

// In each row the second group holds one answer for each step, by position. An answer starts with
// the return code: -1 is followed by the message, and an accepted add gives its new number, as in
// 12 12. After "fields:" the values of a record are separated by slashes and the records by
// semicolons. A step may refer to an earlier answer, counting from 0: $3 is the number given by
// the fourth step, here 12, as the three adds refused before it used up none.
void TestTrades::stepsGiveTheirAnswers_data()
{
    // 2.5 times 100 is 250. The row using it follows the trade through its life: added by user 1
    // it is 12 and shows l_xgbz 1; user 2 verifies it, sending that same 1; after that it shows 0,
    // with 1 as its maker and 2 as its verifier.
    const QString add9 = trade(1, "Gqmm_Add", equity("1000", "9", "GQ0001", "HT0002", "2.5", "100", "250", "2", 1));
    // The refused trades differ from an accepted one in a chosen point, so the message shows which
    // check answered. Their figures multiply out where that matters: 2.555 times 100 is 255.5, so
    // it is the third decimal of the price that is refused. Decimals of zero are no obstacle, as
    // 100.0000 passes for a whole number and 10.5 does not. A sell may have a negative price and
    // amount (-4 times 10 is -40). An edit may move it to another item and type, but not turn it
    // into a buy.
    addStepRows({
        {"contractItemsOfABookAndNoneOfNoBook",
         {"1 Hydm_Wss_List <Param ztbh=\"1000\" />" + kItems, "1 Hydm_Wss_List <Param ztbh=\"\" />" + kItems,
          "1 Hydm_Wss_List <Param ztbh=\"9001\" />" + kItems, "3 Hydm_Wss_List <Param ztbh=\"2001\" />" + kItems,
          "1 Hydm_Zq_List <Param ztbh=\"1000\" />" + kItems},
         {"0 fields: HT0001/8/HT0001/GQ0001/星河医疗A轮增资协议/星河医疗科技股权/CNY;"
          "HT0002/9/HT0002/GQ0001/星河医疗B轮增资协议/星河医疗科技股权/CNY",
          "0 fields: ", "0 fields: ", "0 fields: ",
          "0 fields: ZHY0001/905/ZHY0001/ZQ0001/滨江城投应收账款一期/滨江城投应收账款债权/CNY;"
          "ZHY0002/906/ZHY0002/ZQ0002/远景置业委托贷款一期/远景置业委托贷款债权/CNY"}},
        // The second contract of an equity is the one the trade names.
        {"aBuyIsAddedOnItsContractAndVerified",
         {add9, "1 Gqmm_View <Param bh=\"12\" />" + QStringLiteral(" | ") + kBuy, list("Gqmm_list", 1, kBuy),
          list("Gqmm_list", 0, kSell), "2 Gqmm_Verify <Params bh=\"12\" xgbz=\"1\"/>",
          "1 Gqmm_View <Param bh=\"12\" /> | l_bh,l_xgbz,VC_MAKER,VC_FHR"},
         {"12 12", "0 fields: 12/9/HT0002/星河医疗B轮增资协议/星河医疗科技股权/2.50000000/100.0000/250.00//2/1",
          "0 fields: 12/9/HT0002/星河医疗B轮增资协议/星河医疗科技股权/2.50000000/100.0000/250.00//2/1", "0 fields: ",
          "0 0", "0 fields: 12/0/1/2"}},
        {"aSellAnswersUnderItsOwnNamesAndKeepsItsDirection",
         {trade(1, "Gqmm_Add", equity("1000", "8", "GQ0001", "HT0001", "-4", "10", "-40", "9", 0)),
          "1 Gqmm_View <Param bh=\"12\" /> | " + kSell,
          trade(1, "Gqmm_Edit", equity("1000", "8", "GQ0001", "HT0001", "-4", "10", "-40", "9", 1),
                "bh=\"12\" ", " xgbz=\"1\""),
          trade(1, "Gqmm_Edit", equity("1000", "9", "GQ0001", "HT0002", "4", "10", "40", "3", 0),
                "bh=\"12\" ", " xgbz=\"1\""),
          "1 Gqmm_View <Param bh=\"12\" /> | l_zqnm,VC_HYDM,EN_MCJE,L_TZLX"},
         {"12 12", "0 fields: 12/8//10.0000/-40.00/0.00/0/1", "-1 买卖方向不能修改", "0 0",
          "0 fields: 9/HT0002/40.00/3"}},
        {"refusedTradesSayWhy",
         {trade(1, "Gqmm_Add", equity("0", "9", "GQ0001", "HT0002", "1", "1", "1", "2", 1)),
          trade(1, "Gqmm_Add", equity("9001", "9", "GQ0001", "HT0002", "1", "1", "1", "2", 1)),
          trade(1, "Gqmm_Add", equity("1000", "10", "GQ0003", "HT0001", "1", "1", "1", "2", 1)),
          trade(1, "Gqmm_Add", equity("1000", "2", "GQ0002", "GQ0002", "1", "1", "1", "2", 1)),
          trade(1, "Gqmm_Add", equity("1000", "9", "GQ0002", "HT0002", "1", "1", "1", "2", 1)),
          trade(1, "Gqmm_Add", equity("1000", "9", "GQ0001", "HT0001", "1", "1", "1", "2", 1)),
          trade(1, "Gqmm_Add", equity("1000", "9", "GQ0001", "HT0002", "0", "1", "1", "2", 1)),
          trade(1, "Gqmm_Add", equity("1000", "9", "GQ0001", "HT0002", "1", "0", "1", "2", 0)),
          trade(1, "Gqmm_Add", equity("1000", "9", "GQ0001", "HT0002", "1", "1", "0", "2", 0)),
          trade(1, "Gqmm_Add", equity("1000", "9", "GQ0001", "HT0002", "1", "1", "1", "0", 1)),
          trade(1, "Gqmm_Add", equity("1000", "9", "GQ0001", "HT0002", "1", "1", "1", "1", 1)),
          trade(1, "Gqmm_Add", equity("2001", "10", "GQ0003", "HT0001", "1", "1", "1", "2", 1)),
          trade(1, "Gqmm_Add", equity("1000", "9", "GQ0001", "HT0002", "1", "1", "1", "2", 2)),
          trade(3, "Gqmm_Add", equity("1000", "9", "GQ0001", "HT0002", "1", "1", "1", "2", 1)),
          "1 Gqmm_list <param ztbh=\"1000\"/> | l_bh"},
         {"-1 账套0不是单个账套：买卖记录只能属于一个账套", "-1 账套9001不是单个账套：买卖记录只能属于一个账套",
          "-1 没有对应合约代码的股权信息", "-1 没有对应合约代码的股权信息", "-1 股权市场代码GQ0002与所选合约不一致",
          "-1 合约代码HT0001与所选合约不一致", "-1 买入价格不能为0", "-1 卖出数量不能为0", "-1 卖出金额不能为0",
          "-1 投资类型0不正确", "-1 投资类型1不正确", "-1 账套2001不核算投资类型，投资类型只能是金融资产",
          "-1 买卖方向2不正确", "-1 没有账套1000的新增权限", "-1 缺少参数mmfx"}},
        // The item's currency is CNY: a trade sending another, or none, is refused.
        {"theCurrencyIsTheItemsOwn",
         {trade(1, "Gqmm_Add", inCurrency(equity("1000", "9", "GQ0001", "HT0002", "1", "1", "1", "2", 1), "USD")),
          trade(1, "Gqmm_Add", inCurrency(equity("1000", "9", "GQ0001", "HT0002", "1", "1", "1", "2", 1), "")),
          trade(1, "Zqmm_Add", inCurrency(debt("905", "ZQ0001", "ZHY0001", "0", "1", 1), "HKD"))},
         {"-1 结算币种USD与所选合约不一致", "-1 结算币种与所选合约不一致", "-1 结算币种HKD与所选合约不一致"}},
        {"aBookThatDoesNotAccountByTypeTakesFinancialAssets",
         {trade(1, "Gqmm_Add", equity("2001", "10", "GQ0003", "HT0001", "11", "5", "55", "0", 1)),
          "1 Gqmm_View <Param bh=\"12\" /> | L_ZTBH,L_TZLX,EN_MRJE"},
         {"12 12", "0 fields: 2001/0/55.00"}},
        // The price box keeps two decimals, the quantity box none.
        {"aFigureKeepsTheDecimalsOfItsBox",
         {trade(1, "Gqmm_Add", equity("1000", "9", "GQ0001", "HT0002", "2.555", "100", "255.5", "2", 1)),
          trade(1, "Gqmm_Add", equity("1000", "9", "GQ0001", "HT0002", "2.5", "10.5", "26.25", "2", 1)),
          trade(1, "Zqmm_Add", debt("905", "ZQ0001", "ZHY0001", "0.125", "1", 1)),
          trade(1, "Gqmm_Add", equity("1000", "9", "GQ0001", "HT0002", "2.50", "100.0000", "250", "2", 1)),
          "1 Gqmm_View <Param bh=\"$3\" /> | EN_JG,L_MRSL"},
         {"-1 参数jg不是有效的数值（最多16位整数、2位小数）：2.555", "-1 参数sl不是有效的整数：10.5",
          "-1 参数lx不是有效的数值（最多22位整数、2位小数）：0.125", "12 12", "0 fields: 2.50000000/100.0000"}},
        // A number that is no item of the book names none, not its first.
        {"theItemIsOneOfTheBooksItems",
         {trade(1, "Gqmm_Add", equity("1000", "-99999", "GQ0001", "HT0001", "1", "1", "1", "2", 1)),
          trade(1, "Gqmm_Add", equity("1000", "0", "GQ0001", "HT0001", "1", "1", "1", "2", 1)),
          trade(1, "Zqmm_Add", debt("0", "ZQ0001", "ZHY0001", "0", "1", 1)),
          trade(1, "Gqmm_Edit", equity("1000", "0", "GQ0001", "HT0001", "2.5", "100000", "250000", "2", 1), "bh=\"911\" ",
                " xgbz=\"0\""),
          "1 Gqmm_View <Param bh=\"911\" /> | l_zqnm,EN_JG,l_xgbz"},
         {"-1 没有对应合约代码的股权信息", "-1 没有对应合约代码的股权信息", "-1 没有对应合约代码的债权信息",
          "-1 没有对应合约代码的股权信息", "0 fields: 8/2.50000000/0"}},
        // A trade's date is one the dialogs' pickers show.
        {"aDateThePickersCannotShowIsRefused",
         {trade(1, "Gqmm_Add",
                equity("1000", "9", "GQ0001", "HT0002", "1", "1", "1", "2", 1).replace("20200110", "17000101")),
          trade(1, "Zqmm_Add", debt("905", "ZQ0001", "ZHY0001", "0", "1", 1).replace("20200110", "00010101"))},
         {"-1 日期格式不正确", "-1 日期格式不正确"}},
        // A code holding an invisible character is refused as such, not as another code.
        {"aCodeHoldsNoInvisibleCharacter",
         {trade(1, "Gqmm_Add", equity("1000", "9", "GQ0001", "HT0002&#x200B;", "1", "1", "1", "2", 1)),
          trade(1, "Gqmm_Add", equity("1000", "9", "&#x202A;GQ0001", "HT0002", "1", "1", "1", "2", 1))},
         {"-1 合约代码含有不可见的字符或文字方向控制符U+200B", "-1 市场代码含有不可见的字符或文字方向控制符U+202A"}},
        {"debtTradesCarryTheirInterest",
         {trade(1, "Zqmm_Add", debt("905", "ZQ0001", "ZHY0001", "12.34", "1", 1)),
          trade(1, "Zqmm_Add", debt("906", "ZQ0002", "ZHY0002", "-5", "8", 0)),
          trade(1, "Zqmm_Add", debt("906", "ZQ0002", "ZHY0002", "0", "5", 0)),
          trade(1, "Zqmm_Add", debt("8", "GQ0001", "HT0001", "0", "2", 0)),
          list("Zqmm_list", 1, "l_bh,l_zqnm,EN_MRJE,EN_MRSXF,EN_MRLX,EN_MCLX,L_TZLX"),
          list("Zqmm_list", 0, "l_bh,l_zqnm,EN_MCJE,EN_MCSXF,EN_MRLX,EN_MCLX,L_TZLX")},
         {"12 12", "13 13", "-1 投资类型5不正确", "-1 没有对应合约代码的债权信息",
          "0 fields: 12/905/1005.00/1.50/12.34//1", "0 fields: 13/906/1005.00/1.50//-5.00/8"}},
    });
}

// The row's steps and answers, and the choice of the backend, are left to the environment's
// runner, which the batch test below uses as well.
void TestTrades::stepsGiveTheirAnswers()
{
    runStepRow(m_env);
}

// Within a batch (an import) the numbers come from a block and the reads
// that do not change are kept: the answers are those of the calls made
// one by one.
void TestTrades::aBatchNumbersAndChecksAsEachCallAlone_data()
{
    const QString buy = trade(1, "Gqmm_Add", equity("1000", "9", "GQ0001", "HT0002", "2.5", "100", "250", "2", 1));
    // Differs from buy in the price alone, so its refusal can have no other cause.
    const QString refused = trade(1, "Gqmm_Add", equity("1000", "9", "GQ0001", "HT0002", "0", "100", "250", "2", 1));
    // Item 12 does not exist at first. It is the number that the instrument GQ0009 receives when
    // the row adds it, and its trade then gets 13: instruments and trades draw on one sequence.
    // The earlier attempt was refused and took no number, or both would come out one higher.
    const QString buyNew = trade(1, "Gqmm_Add", equity("1000", "12", "GQ0009", "GQ0009", "2.5", "100", "250", "2", 1));
    // Shows numbers only, so the answer tells at once which trades were kept and which went with
    // an uncommitted batch.
    const QString numbers = list("Gqmm_list", 1, QStringLiteral("l_bh"));
    // User 2 adds the trade and user 1 edits it while it is still pending. User 2 remains one of
    // its authors, so this message is expected from all three attempts: within the batch, after
    // its commit and after its end.
    const QString ownVerify = QStringLiteral("不能复核自己提交的修改：编号12的买卖记录");
    // Traced through the first row: buys get 12 and 13, then 15, as the INSERT at its end has
    // taken 14. The 16 given after the commit is lost with EndBatch and goes to the next buy. 17
    // and 18 are fetched without a trade, the second inside a batch, and the last buy gets 19. The
    // final list therefore has 12, 13, 15, 16 and 19. Steps such as BeginBatch carry user 0 and
    // answer with a bare 0.
    addStepRows({
        // A refused add's number goes to the next add; a number taken
        // outside the sequence (14) is stepped over; what the batch did not
        // commit is gone, its numbers given again; a number reserved in a
        // batch is the sequence's too.
        {"numbersFollowTheSequence",
         {"0 BeginBatch", buy, refused, buy, buy, "0 CommitBatch", buy, "0 EndBatch", buy,
          "1 Data_Tgqxx_Get_NewID", "0 BeginBatch", "1 Data_Tgqxx_Get_NewID", buy, "0 CommitBatch", "0 EndBatch",
          numbers},
         {"0 ", "12 12", "-1 买入价格不能为0", "13 13", "15 15", "0 ", "16 16", "0 ", "16 16", "17 17", "0 ", "18 18",
          "19 19", "0 ", "0 ", "0 fields: 12;13;15;16;19"},
         {"INSERT INTO t_record_numbers (l_bh, l_user, l_used, vc_time) VALUES (14, 1, 1, '')"}},
        // An item looked for in vain is found once its instrument is
        // verified in the same batch (the switch "0": instruments traded
        // themselves).
        {"anItemIsReadAgainOnceItsTableIsWritten",
         {"0 SetSysParam FBZQGQDMQFHY 0", "0 BeginBatch", buyNew,
          "1 Gqjbxx_Add <param ztbh = \"1000\" Gqdm=\"GQ0009\" Gqmc=\"测试股权\" bz=\"CNY\" Fxsj=\"20200101\""
          " Fxf=\"发行方\" Fxfhy = \"\" Mz=\"1\" Verify = \"1\" FBZQGQDMQFHY=\"0\" vc_kmxfbm=\"000009\" l_jtbz=\"0\""
          " en_jtbl=\"0\" />",
          "2 Gqjbxx_Verify <Params bh=\"12\" xgbz=\"1\" FBZQGQDMQFHY=\"0\"/>", buyNew, "0 CommitBatch",
          "1 Gqmm_View <Param bh=\"13\" /> | l_zqnm,vc_zqdm,VC_HYDM"},
         {"0 ", "0 ", "-1 没有对应合约代码的股权信息", "12 12", "0 0", "13 13", "0 ", "0 fields: 12/GQ0009/GQ0009"}},
        // Whoever wrote a pending change may not verify it, before the
        // batch's commit writes its authors and after.
        {"anAuthorCannotVerifyBeforeOrAfterTheCommit",
         {"0 BeginBatch", trade(2, "Gqmm_Add", equity("1000", "9", "GQ0001", "HT0002", "2.5", "100", "250", "2", 1)),
          trade(1, "Gqmm_Edit", equity("1000", "9", "GQ0001", "HT0002", "3", "100", "300", "2", 1), "bh=\"12\" ",
                " xgbz=\"1\""),
          "2 Gqmm_Verify <Params bh=\"12\" xgbz=\"1\"/>", "0 CommitBatch", "2 Gqmm_Verify <Params bh=\"12\" xgbz=\"1\"/>",
          "0 EndBatch", "2 Gqmm_Verify <Params bh=\"12\" xgbz=\"1\"/>"},
         {"0 ", "12 12", "0 0", "-1 " + ownVerify, "0 ", "-1 " + ownVerify, "0 ", "-1 " + ownVerify}},
    });
}

void TestTrades::aBatchNumbersAndChecksAsEachCallAlone()
{
    runStepRow(m_env);
}

// With the switch at 0 an item is the instrument itself, so its code serves both as market code
// and as contract code, and its name appears twice in the item list.
void TestTrades::instrumentsAreTradedThemselvesWithTheSwitchOff_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("kind");
    // The parameter to be set to 0 differs for equities and debts, so each row brings its own.
    QTest::addColumn<QString>("layoutSwitch");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");
    for (const char *backend : {"sqlite", "postgres"}) {
        // The reverse of the trades with contracts: GQ0002 under number 2, refused there for
        // having no contract, is accepted here, while HT0002 under number 9 is no longer an item.
        QTest::addRow("%s_equity", backend)
            << QString::fromLatin1(backend) << "Gqmm" << "FBZQGQDMQFHY"
            << QStringList{"1 Hydm_Wss_List <Param ztbh=\"1000\" />" + kItems,
                           trade(1, "Gqmm_Add", equity("1000", "2", "GQ0002", "GQ0002", "1", "1", "1", "2", 1)),
                           trade(1, "Gqmm_Add", equity("1000", "9", "GQ0001", "HT0002", "1", "1", "1", "2", 1)),
                           "1 Gqmm_View <Param bh=\"12\" /> | l_zqnm,vc_zqdm,VC_HYDM,VC_HYMC"}
            << QStringList{"0 fields: GQ0001/1/GQ0001/GQ0001/星河医疗科技股权/星河医疗科技股权/CNY;"
                           "GQ0002/2/GQ0002/GQ0002/恒远新能源材料股权/恒远新能源材料股权/CNY",
                           "12 12", "-1 没有对应合约代码的股权信息", "0 fields: 2/GQ0002/GQ0002/恒远新能源材料股权"};
        // The debts appear under their own numbers, 4 and 5, instead of 905 and 906 of their
        // contracts.
        QTest::addRow("%s_debt", backend)
            << QString::fromLatin1(backend) << "Zqmm" << "FBZQZQDMQFHY"
            << QStringList{"1 Hydm_Zq_List <Param ztbh=\"1000\" />" + kItems,
                           trade(1, "Zqmm_Add", debt("5", "ZQ0002", "ZQ0002", "1", "2", 1))}
            << QStringList{"0 fields: ZQ0001/4/ZQ0001/ZQ0001/滨江城投应收账款债权/滨江城投应收账款债权/CNY;"
                           "ZQ0002/5/ZQ0002/ZQ0002/远景置业委托贷款债权/远景置业委托贷款债权/CNY",
                           "12 12"};
    }
}

void TestTrades::instrumentsAreTradedThemselvesWithTheSwitchOff()
{
    QFETCH(QString, backend);
    QFETCH(QString, layoutSwitch);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    QString error;
    // A new store for each row keeps the numbers predictable, so that the first accepted trade is
    // 12.
    auto store = m_env.freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    // Must come before the first step, since both the item list and the check of a trade's item
    // depend on it. That is why this test opens the store itself and does not leave it to
    // runStepRow().
    QVERIFY2(store->setSysParam(0, layoutSwitch, QStringLiteral("0"), &error), qPrintable(error));
    runSteps(*store, steps, expected);
}

void TestTrades::declarationsHoldAgainstTheirTables()
{
    QFETCH(QString, backend);
    QString error;
    auto store = m_env.freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    // The store reports mismatches as a list, and only an empty one passes, so a single problem
    // fails the row of that backend.
    QCOMPARE(store->declarationProblems(), QStringList());
}

QTEST_GUILESS_MAIN(TestTrades)
#include "tst_trades.moc"
