/*
 * Registers small categories in a test store and drives them through text steps, comparing the
 * answers literally. The category definitions and the SQL that creates their tables describe the
 * same columns twice, so a change to one needs the same change in the other. kitStore builds a
 * store for a backend, sets the numbering to a known point, creates the tables and registers the
 * definitions; the tests begin there. Some then add an altered copy of a definition under a prefix
 * of its own, so that the shared constants stay as they are for the next data row. Numbers, row
 * states and messages in the expected answers follow from the order of the steps.
 */
#include "../common/storetestenv.h"
#include <recordset/recordset.h>
#include <store/businessstore.h>
#include <store/storedeclaration.h>

#include <QTest>

// The engine's abilities through two small categories of the test's own: a
// master record numbered by the store (book as a value, a fixed code, an
// optional note, a rate schedule, a fixed discriminator, the comparison view
// of the dialogs that send no Action) and its child (number assigned, book
// and currency from the parent, equality filter on the parent, the
// comparison view by Action).
class TestCategoryKit : public QObject
{
    Q_OBJECT

private slots:
    // The environment is started once for the whole run, before the first data row asks it for a
    // store. The tests share it, while the store and its tables are set up again by kitStore in
    // each test call.
    void initTestCase() { m_env.start(); }
    void cleanupTestCase() { m_env.stop(); }

    // Qt Test pairs a slot with the slot of the same name ending in _data and calls the test once
    // per row declared there. Renaming one of the two without the other leaves the test without
    // its rows, and its QFETCH calls then fail.
    void stepsGiveTheirAnswers_data();
    void stepsGiveTheirAnswers();
    // Needs no data but the backend, which the test body fetches under the name "backend".
    void declarationsHoldAgainstTheirTables_data() { StoreTestEnv::addBackendRows(); }
    void declarationsHoldAgainstTheirTables();
    void aCategorysOwnCheckRunsAndNumbersStepOverTakenOnes_data() { StoreTestEnv::addBackendRows(); }
    void aCategorysOwnCheckRunsAndNumbersStepOverTakenOnes();
    void aDeclarationThatDiffersFromItsTableIsFound_data() { StoreTestEnv::addBackendRows(); }
    void aDeclarationThatDiffersFromItsTableIsFound();
    // Has a data function of its own because its rows carry more than the backend: the referring
    // rows to insert, whether the delete is asked before them, and the answer.
    void aRecordNamedByItsNumberStays_data();
    void aRecordNamedByItsNumberStays();
    void aScheduleChangeAloneMakesAVerifiedRecordPending_data() { StoreTestEnv::addBackendRows(); }
    void aScheduleChangeAloneMakesAVerifiedRecordPending();

private:
    // Returns null with the reason in error when the store or a statement fails, so callers must
    // check the result before using it.
    std::unique_ptr<BusinessStore> kitStore(const QString &backend, QString *error);

    StoreTestEnv m_env;
};

namespace {

// The tests reach into this definition by position: index 2 is vc_dm, 3 vc_jsbz, 4 vc_sm, 5 en_mz,
// and schedules[0] the rates. New columns belong at the end. The limits of the rates are
// inclusive: 0 and 100 pass, -0.5 and 100.01 are refused with the row's number. Size 18 with scale
// 8 leaves 10 digits before the point, so 3.123456789 is refused for its ninth decimal. The fixed
// l_lb of 7 keeps row 99, which has 8, out of lists, views and deletes.
const CategoryDef kMaster{
    .ywlb = 9901,
    .methodPrefix = "Tstp",
    .table = "t_tstp",
    .recordName = "主记录",
    .columns = {{.column = "l_bh", .attribute = "bh", .field = "l_bh", .caption = "编号", .fieldType = ftInteger, .key = 1},
                {.column = "l_ztbh", .attribute = "ztbh", .field = "L_ZTBH", .caption = "账套", .fieldType = ftInteger,
                 .emptyText = "账套不能为空"},
                {.column = "vc_dm", .attribute = "dm", .field = "vc_dm", .caption = "代码", .fieldType = ftVarWChar,
                 .size = 20, .fixedAfterAdd = true, .emptyText = "代码不能为空"},
                {.column = "vc_jsbz", .attribute = "bz", .field = "vc_jsbz", .caption = "币种", .fieldType = ftVarWChar,
                 .size = 10},
                {.column = "vc_sm", .attribute = "sm", .field = "vc_sm", .caption = "说明", .fieldType = ftVarWChar,
                 .size = 60, .optional = true},
                {.column = "en_mz", .attribute = "mz", .field = "EN_MZ", .caption = "每份面值", .fieldType = ftNumeric,
                 .size = 24, .scale = 8, .rules = {{.kind = ValueRule::Positive, .message = "每份面值必须大于0"}}}},
    .bookColumn = "l_ztbh",
    .numbering = Numbering::Reserved,
    .viewStyle = ViewStyle::Always,
    .fixed = {{"l_lb", 7}},
    // Master data: the date range every query document carries is not a filter.
    .filters = {{.kind = ListFilter::Books, .attribute = "ztbh", .expression = "t.l_ztbh"},
                {.kind = ListFilter::Contains, .attribute = "dm", .expression = "t.vc_dm"}},
    .schedules = {{.table = "t_tstp_ll",
                   .parentColumn = "l_mainbh",
                   .parentAttribute = "mainbh",
                   .recordName = "利率",
                   .columns = {{.column = "d_txrq", .field = "d_txrq", .caption = "调息日期", .fieldType = ftDate, .key = 1},
                               {.column = "en_jxll", .field = "en_jxll", .caption = "利率", .fieldType = ftNumeric,
                                .size = 18, .scale = 8,
                                .rules = {{.kind = ValueRule::AtLeast, .message = "利率不能小于0", .limit = "0"},
                                          {.kind = ValueRule::AtMost, .message = "利率不能大于100", .limit = "100"}}}},
                   .listMethod = "Tstp_RateList",
                   .updateMethod = "Tstp_RateUpdate",
                   .copyMethod = "Tstp_RateCopy"}},
};

// The book and currency columns have no attribute, so what a document sends for them is not read;
// they come from the parent row named by l_glbh. An edit takes them again: once the parent's
// change from CNY to USD is verified, editing the child gives it USD. The parent has to be free of
// unverified changes for an add or edit of a child. Its delete is refused while a child row
// exists, even one whose own delete still waits to be verified.
const CategoryDef kChild{
    .ywlb = 9902,
    .methodPrefix = "Tstc",
    .table = "t_tstc",
    .recordName = "子记录",
    .columns = {{.column = "l_bh", .attribute = "bh", .field = "l_bh", .caption = "编号", .fieldType = ftInteger, .key = 1},
                {.column = "l_glbh", .attribute = "glbh", .field = "l_glbh", .caption = "关联编号", .fieldType = ftInteger,
                 .fixedAfterAdd = true},
                {.column = "l_ztbh", .field = "L_ZTBH", .caption = "账套", .fieldType = ftInteger, .parentColumn = "l_ztbh"},
                {.column = "vc_jsbz", .field = "vc_jsbz", .caption = "币种", .fieldType = ftVarWChar, .size = 10,
                 .parentColumn = "vc_jsbz"},
                {.column = "vc_hydm", .attribute = "hydm", .field = "VC_HYDM", .caption = "合约代码", .fieldType = ftVarWChar,
                 .size = 20, .fixedAfterAdd = true, .emptyText = "合约代码不能为空"},
                {.column = "en_sl", .attribute = "sl", .field = "EN_SL", .caption = "数量", .fieldType = ftNumeric, .size = 18,
                 .scale = 4, .optional = true}},
    .bookColumn = "l_ztbh",
    .numbering = Numbering::Assigned,
    .filters = {{.kind = ListFilter::Books, .attribute = "ztbh", .expression = "t.l_ztbh"},
                {.kind = ListFilter::Equals, .attribute = "glbh", .expression = "t.l_glbh", .required = true}},
    .parent = {.category = "Tstp", .column = "l_glbh", .countMethod = "getTstcCount"},
};

// Codes a book holds once (as they read, case folded, the business code also
// against t_tstu_other), a known currency, a column read only while a store
// parameter says so, a rate answered in percent, a record kept while a row
// of another table names its code or (of kinds 1 and 2) its number, and a
// list that shows the public entry's and the groups' records beside the
// book's.
const CategoryDef kCoded{
    .ywlb = 9903,
    .methodPrefix = "Tstu",
    .table = "t_tstu",
    .recordName = "编码记录",
    .columns = {{.column = "l_bh", .attribute = "bh", .field = "l_bh", .caption = "编号", .fieldType = ftInteger, .key = 1},
                {.column = "l_ztbh", .attribute = "ztbh", .field = "l_ztbh", .caption = "账套", .fieldType = ftInteger},
                {.column = "vc_dm", .attribute = "dm", .field = "vc_dm", .caption = "代码", .fieldType = ftVarWChar, .size = 20,
                 .code = true},
                {.column = "vc_jsbz", .attribute = "bz", .field = "vc_jsbz", .caption = "币种", .fieldType = ftVarWChar,
                 .size = 10, .optional = true, .knownIn = "currencies", .knownText = "币种%1不存在"},
                {.column = "vc_kmxfbm", .attribute = "ywdm", .field = "vc_kmxfbm", .caption = "业务代码", .fieldType = ftVarWChar,
                 .size = 6, .optional = true, .code = true, .rules = {{.kind = ValueRule::Length, .message = "六位", .limit = "6"},
                                                        {.kind = ValueRule::AsciiAlnum, .message = "字母或数字"}},
                 .onlyWhen = "TST_CODES=0"},
                {.column = "l_bz", .attribute = "flag", .field = "l_bz", .caption = "标志", .fieldType = ftInteger,
                 .optional = true, .rules = {{.kind = ValueRule::OneOf, .message = "标志只能是0或1", .limit = "0,1"}}},
                {.column = "en_bl", .attribute = "bl", .field = "en_bl", .caption = "比例", .fieldType = ftNumeric, .size = 24,
                 .scale = 8, .optional = true, .answer = "ROUND(t.en_bl * 100, 6)"}},
    .bookColumn = "l_ztbh",
    .numbering = Numbering::Assigned,
    .codeColumn = "vc_dm",
    .viewStyle = ViewStyle::Always,
    .filters = {{.kind = ListFilter::BooksShared, .attribute = "ztbh", .expression = "t.l_ztbh"}},
    .unique = {{.column = "vc_dm", .text = "代码%1已存在"},
               {.column = "vc_kmxfbm", .text = "业务代码%1已存在", .alsoIn = {"t_tstu_other"}}},
    .usedBy = {{.column = "vc_dm", .table = "t_tstu_use", .tableColumn = "vc_dm", .what = "使用记录"}},
    .usedByNumber = {{.table = "t_tstu_ref", .column = "l_item", .kindColumn = "l_kind", .kinds = {1, 2}, .what = "引用记录"}},
};

// A ready step of user 1 that adds a record of kCoded. The argument is pasted in as it is, so it
// must be complete attributes with their quotes. No number is sent, since this category assigns
// its own: the first record added this way in a new store is 6.
QString coded(const QString &attributes)
{
    return QStringLiteral("1 Tstu_Add <param %1 Verify=\"1\"/>").arg(attributes);
}

// Run in list order, so each table is created before a row goes into it. The version is part of
// the key of the record tables, which lets a pending row stand beside the verified one. In the
// answers l_xgbz reads 0 for a verified row, 1 for a pending add and 2 for a pending edit, and a
// verify of a delete sends 3; pending schedule rows have 1 in both cases. The lengths and scales
// must agree with the definitions above, which declarationsHoldAgainstTheirTables checks.
const QStringList kTables = {
    "CREATE TABLE t_tstu (l_bh INTEGER NOT NULL, l_version INTEGER NOT NULL, l_ztbh INTEGER NOT NULL,"
    " vc_dm VARCHAR(20) NOT NULL, vc_jsbz VARCHAR(10), vc_kmxfbm VARCHAR(6), l_bz INTEGER, en_bl {DECIMAL(24,8)},"
    " l_xgbz INTEGER NOT NULL DEFAULT 0, vc_maker VARCHAR(20), vc_fhr VARCHAR(20), PRIMARY KEY (l_bh, l_version))",
    "CREATE TABLE t_tstu_other (l_ztbh INTEGER NOT NULL, l_bh INTEGER NOT NULL, vc_kmxfbm VARCHAR(6))",
    "INSERT INTO t_tstu_other (l_ztbh, l_bh, vc_kmxfbm) VALUES (1000, 98, 'TAKEN1')",
    "CREATE TABLE t_tstu_use (l_ztbh INTEGER NOT NULL, vc_dm VARCHAR(20) NOT NULL)",
    "INSERT INTO t_tstu_use (l_ztbh, vc_dm) VALUES (9001, 'USED')",
    "CREATE TABLE t_tstu_ref (l_bh INTEGER NOT NULL, l_version INTEGER NOT NULL, l_kind INTEGER NOT NULL,"
    " l_item INTEGER NOT NULL, PRIMARY KEY (l_bh, l_version))",
    "CREATE TABLE t_tstp (l_bh INTEGER NOT NULL, l_version INTEGER NOT NULL, l_lb INTEGER NOT NULL,"
    " l_ztbh INTEGER NOT NULL, vc_dm VARCHAR(20) NOT NULL, vc_jsbz VARCHAR(10), vc_sm VARCHAR(60), en_mz {DECIMAL(24,8)},"
    " l_xgbz INTEGER NOT NULL DEFAULT 0, vc_maker VARCHAR(20), vc_fhr VARCHAR(20), PRIMARY KEY (l_bh, l_version))",
    "CREATE TABLE t_tstp_ll (l_mainbh INTEGER NOT NULL, d_txrq VARCHAR(10) NOT NULL, l_version INTEGER NOT NULL,"
    " en_jxll {DECIMAL(18,8)}, PRIMARY KEY (l_mainbh, d_txrq, l_version))",
    "CREATE TABLE t_tstc (l_bh INTEGER NOT NULL, l_version INTEGER NOT NULL, l_glbh INTEGER NOT NULL,"
    " l_ztbh INTEGER NOT NULL, vc_jsbz VARCHAR(10), vc_hydm VARCHAR(20) NOT NULL, en_sl {DECIMAL(18,4)},"
    " l_xgbz INTEGER NOT NULL DEFAULT 0, vc_maker VARCHAR(20), vc_fhr VARCHAR(20), PRIMARY KEY (l_bh, l_version))",
    // A record of another discriminator in the same table, which the
    // category never sees (number 99, never issued).
    "INSERT INTO t_tstp (l_bh, l_version, l_lb, l_ztbh, vc_dm, en_mz, l_xgbz, vc_maker) VALUES (99, 0, 8, 1000, 'OTHER', '1', 0, '1')",
};

// Gives the document alone, without user and method, so that the same helper serves adds and
// edits, different users, and the copies of kMaster under other prefixes. The attributes are
// pasted in unchanged: leaving sm out of an edit keeps the stored value, while sending it empty is
// a value of its own.
QString master(const QString &attributes)
{
    return QStringLiteral("<param %1 Verify=\"1\"/>").arg(attributes);
}

} // namespace

// Order matters here: the demo's numbers are cut back first, then the tables are created, then the
// categories are registered. With the sequence set to 5 and the used numbers above 5 removed, the
// next number is 6, which the expected answers of the tests rely on.
std::unique_ptr<BusinessStore> TestCategoryKit::kitStore(const QString &backend, QString *error)
{
    auto store = m_env.freshStore(backend, true, error);
    // These cases count on the demo's numbers ending at 5: its later
    // equities and contracts are taken out and their numbers given back.
    const QStringList demoUpTo5{"DELETE FROM t_gqhy", "DELETE FROM t_gqjbxx WHERE l_bh > 5",
                                "DELETE FROM t_record_numbers WHERE l_bh > 5", "UPDATE t_record_sequence SET l_last = 5"};
    // The conditions stop at the first failure, so error still holds the reason of the step that
    // failed and the later statements are not run on a half prepared database.
    if (!store || !m_env.execSql(backend, demoUpTo5, error) || !m_env.execSql(backend, kTables, error))
        return nullptr;
    // Parent before child: kChild names its parent by the prefix Tstp, which is the prefix of the
    // category registered here.
    store->addCategory(&kMaster);
    store->addCategory(&kChild);
    // Its column vc_kmxfbm is read only while TST_CODES is 0. Before that the value 12 is dropped
    // and the add succeeds; afterwards the same value is refused for not being six long. The rate
    // en_bl is stored as sent and multiplied only in the answer: 0.34 reads back as 34.00000000,
    // yet an edit sending 0.34 counts as unchanged.
    store->addCategory(&kCoded);
    return store;
}

// Each row is a name, a list of steps and a list of answers, matched by position, so a step added
// or removed needs its answer added or removed at the same place. A step starts with the number of
// the user, then the method and its document, and after a bar the columns to show. An answer
// starts with the result, -1 with the message for a refusal; rows of a record set are parted by
// semicolons and their values by slashes. The steps of a row build on each other in one store.
void TestCategoryKit::stepsGiveTheirAnswers_data()
{
    // Demo numbers are 1 to 5: the sequence goes on from 6.
    // A parameter document without the rowset's schema, in the system's words.
    const QString notARowset = QStringLiteral("没有记录集的结构");
    // The $0 refers back to the number drawn by the first step, so a case that uses this step must
    // begin with Data_Tgqxx_Get_NewID. That gives 6 here. Sending sm empty is allowed because the
    // column is optional, whereas an empty bz or mz is refused.
    const QString add6 = QStringLiteral("1 Tstp_Add ") + master("BH=\"$0\" ztbh=\"1000\" dm=\"A1\" bz=\"CNY\" sm=\"\" mz=\"1\"");
    // A view answers with every version of the record, the pending one first. After the move to
    // book 2001 it gives 6/2001 with state 2, followed by the verified 6/1000 with state 0. An
    // empty note shows as two slashes in a row.
    const QString view6 = QStringLiteral("1 Tstp_View <Param bh=\"6\"/> | l_bh,L_ZTBH,vc_dm,vc_sm,EN_MZ,l_xgbz");
    // The date range lies on a single day in 2030 and dm is empty, yet the list still finds the
    // record: the category declares no date filter, and an empty text does not narrow the result.
    // Several books are sent as one value with commas.
    const QString list = QStringLiteral("1 Tstp_list <param ztbh=\"1000,2001\" begin=\"20300101\" end=\"20300101\" dm=\"\"/>"
                                        " | l_bh,vc_dm,l_xgbz");
    // The columns are in the order the answers are read in: 7/6/1000/CNY/H1//1 is child 7 of
    // parent 6 in book 1000, with no quantity, as a pending add.
    const QString children = QStringLiteral("1 Tstc_list <Param glbh=\"6\" Verify=\"1\" ztbh=\"1000\" /> | l_bh,l_glbh,L_ZTBH,vc_jsbz,VC_HYDM,EN_SL,l_xgbz");
    // The values bh 77, ztbh 2001 and xgbz 2 are there to be ignored. The child gets 7, the number
    // after its parent's 6, the parent's book 1000, and state 1 like any new record. The book list
    // in the filter of the children step therefore has to be 1000.
    const QString addChild = QStringLiteral("1 Tstc_Add <Param bh=\"77\" glbh=\"6\" hydm=\"H1\" sl=\"\" ztbh=\"2001\" Verify=\"1\" xgbz=\"2\"/>");
    // In the first case the number 6 is drawn and used; the same add again is refused because 6 is
    // now taken, and BH 0 lets the store take the next number, 7. A refused add leaves its number
    // free, so the third case can still use 6 after the face value of 0 was turned down. Where a
    // case needs a verified record, user 2 verifies what user 1 entered, since the one who made a
    // change may not verify it.
    addStepRows({
        {"reservedNumberIsHonouredOnce",
         {"1 Data_Tgqxx_Get_NewID", add6, add6, "1 Tstp_Add " + master("BH=\"0\" ztbh=\"1000\" dm=\"A2\" bz=\"CNY\" mz=\"1\""),
          list},
         {"6 6", "6 6", "-1 编号6已被使用", "7 7", "0 fields: 6/A1/1;7/A2/1"}},
        {"numbersTheStoreDidNotIssueAreRefused",
         {"2 Data_Tgqxx_Get_NewID", "1 Tstp_Add " + master("BH=\"6\" ztbh=\"1000\" dm=\"A1\" bz=\"CNY\" mz=\"1\""),
          "1 Tstp_Add " + master("BH=\"-3\" ztbh=\"1000\" dm=\"A1\" bz=\"CNY\" mz=\"1\""),
          "1 Tstp_Add " + master("BH=\"99\" ztbh=\"1000\" dm=\"A1\" bz=\"CNY\" mz=\"1\""),
          "1 Tstp_Add " + master("BH=\"x\" ztbh=\"1000\" dm=\"A1\" bz=\"CNY\" mz=\"1\"")},
         {"6 6", "-1 编号6不是系统为您分配的编号", "-1 编号-3不是系统为您分配的编号", "-1 编号99不是系统为您分配的编号",
          "-1 参数BH不是有效的整数：x"}},
        {"aRefusedAddKeepsItsNumberFree",
         {"1 Data_Tgqxx_Get_NewID", "1 Tstp_Add " + master("BH=\"6\" ztbh=\"1000\" dm=\"A1\" bz=\"CNY\" mz=\"0\""), add6},
         {"6 6", "-1 每份面值必须大于0", "6 6"}},
        {"optionalValuesMayBeEmptyOthersMayNot",
         {"1 Data_Tgqxx_Get_NewID", "1 Tstp_Add " + master("BH=\"6\" ztbh=\"\" dm=\"A1\" bz=\"CNY\" mz=\"1\""),
          "1 Tstp_Add " + master("BH=\"6\" ztbh=\"1000\" dm=\" \" bz=\"CNY\" mz=\"1\""),
          "1 Tstp_Add " + master("BH=\"6\" ztbh=\"1000\" dm=\"A1\" bz=\"\" mz=\"1\""),
          "1 Tstp_Add " + master("BH=\"6\" ztbh=\"1000\" dm=\"A1\" bz=\"CNY\" mz=\"\""), add6, view6},
         {"6 6", "-1 账套不能为空", "-1 代码不能为空", "-1 参数bz不能为空", "-1 参数mz不能为空", "6 6",
          "0 fields: 6/1000/A1//1.00000000/1"}},
        {"fixedColumnsRefuseAChangeTheBookIsAValue",
         {"1 Data_Tgqxx_Get_NewID", add6, "2 Tstp_Verify <Params bh=\"6\" xgbz=\"1\"/>",
          "1 Tstp_Edit " + master("bh=\"6\" ztbh=\"1000\" dm=\"B1\" bz=\"CNY\" mz=\"1\" xgbz=\"0\""),
          "1 Tstp_Edit " + master("bh=\"6\" ztbh=\"1000\" dm=\"A1\" bz=\"CNY\" sm=\"\" mz=\"1.000\" xgbz=\"0\""),
          "1 Tstp_Edit " + master("bh=\"6\" ztbh=\"1002\" dm=\"A1\" bz=\"CNY\" mz=\"1\""),
          "3 Tstp_Edit " + master("bh=\"6\" ztbh=\"1000\" dm=\"A1\" bz=\"CNY\" mz=\"2\""),
          // Moving the record to another book needs the right on both.
          "1 Tstp_Edit " + master("bh=\"6\" ztbh=\"2001\" dm=\"A1\" bz=\"CNY\" sm=\"移到二号\" mz=\"1\""), view6},
         {"6 6", "6 6", "0 0", "-1 代码不能修改", "-1 记录没有修改", "-1 没有账套1002的修改权限", "-1 没有账套1000的修改权限",
          "0 0", "0 fields: 6/2001/A1/移到二号/1.00000000/2;6/1000/A1//1.00000000/0"}},
        {"anAttributeNotSentKeepsItsValue",
         {"1 Data_Tgqxx_Get_NewID", "1 Tstp_Add " + master("BH=\"6\" ztbh=\"1000\" dm=\"A1\" bz=\"CNY\" sm=\"旧\" mz=\"1\""),
          "1 Tstp_Edit " + master("bh=\"6\" ztbh=\"1000\" dm=\"A1\" bz=\"CNY\" mz=\"3\""), view6},
         {"6 6", "6 6", "0 0", "0 fields: 6/1000/A1/旧/3.00000000/1"}},
        {"aMasterListIgnoresTheDateRangeAndOtherDiscriminators",
         {"1 Data_Tgqxx_Get_NewID", add6, list, "1 Tstp_View <Param bh=\"99\"/>", "2 Tstp_Del <Params bh=\"99\" Verify=\"1\"/>"},
         {"6 6", "6 6", "0 fields: 6/A1/1", "-1 编号99的主记录不存在", "-1 编号99的主记录不存在"}},
        {"aChildWaitsForItsParentAndTakesItsBookAndCurrency",
         {"1 Data_Tgqxx_Get_NewID", add6, addChild, "2 Tstp_Verify <Params bh=\"6\" xgbz=\"1\"/>", addChild, children,
          "1 getTstcCount <Param bh=\"6\" />", "1 getTstcCount <Param bh=\"5\" />"},
         {"6 6", "6 6", "-1 编号6的主记录有未复核的修改，暂不能新增其子记录", "0 0",
          // the bh a copy sends is not the number: the store gives the next one
          "7 7", "0 fields: 7/6/1000/CNY/H1//1", "1 1", "0 0"}},
        {"aParentPendingAnEditHoldsItsChildren",
         {"1 Data_Tgqxx_Get_NewID", add6, "2 Tstp_Verify <Params bh=\"6\" xgbz=\"1\"/>", addChild,
          "2 Tstc_Verify <Params bh=\"7\"/>",
          "1 Tstp_Edit " + master("bh=\"6\" ztbh=\"1000\" dm=\"A1\" bz=\"USD\" mz=\"1\""),
          "1 Tstc_Edit <Param bh=\"7\" glbh=\"6\" hydm=\"H1\" sl=\"5\" Verify=\"1\"/>",
          "2 Tstp_Verify <Params bh=\"6\" xgbz=\"2\"/>",
          "1 Tstc_Edit <Param bh=\"7\" glbh=\"9\" hydm=\"H1\" sl=\"5\" Verify=\"1\"/>",
          // the currency follows the parent's
          "1 Tstc_Edit <Param bh=\"7\" glbh=\"6\" hydm=\"H1\" sl=\"5\" Verify=\"1\"/>", children},
         {"6 6", "6 6", "0 0", "7 7", "0 0", "0 0", "-1 编号6的主记录有未复核的修改，暂不能修改其子记录", "0 0",
          "-1 关联编号不能修改", "0 0", "0 fields: 7/6/1000/USD/H1/5.0000/2"}},
        {"aRecordChildrenPointAtCannotBeDeleted",
         {"1 Data_Tgqxx_Get_NewID", add6, "2 Tstp_Verify <Params bh=\"6\" xgbz=\"1\"/>", addChild,
          "2 Tstp_Del <Params bh=\"6\" Verify=\"1\"/>", "2 Tstc_Verify <Params bh=\"7\"/>",
          "1 Tstc_Del <Params bh=\"7\" Verify=\"1\"/>", "1 Tstp_Del <Params bh=\"6\" Verify=\"1\"/>",
          "2 Tstc_Verify <Params bh=\"7\"/>", "1 Tstp_Del <Params bh=\"6\" Verify=\"1\"/>",
          "2 Tstp_Verify <Params bh=\"6\" xgbz=\"3\"/>", list},
         {"6 6", "6 6", "0 0", "7 7", "-1 编号6的主记录仍被1条子记录引用，不能删除", "0 0", "0 0",
          "-1 编号6的主记录仍被1条子记录引用，不能删除", "0 0", "0 0", "0 0", "0 fields: "}},
        {"bothComparisonViewStyles",
         {"1 Data_Tgqxx_Get_NewID", add6, "2 Tstp_Verify <Params bh=\"6\" xgbz=\"1\"/>", addChild,
          "2 Tstc_Verify <Params bh=\"7\"/>", "1 Tstc_Edit <Param bh=\"7\" glbh=\"6\" hydm=\"H1\" sl=\"2\" Verify=\"1\"/>",
          "1 Tstc_View <Param bh=\"7\"/> | EN_SL,l_xgbz", "1 Tstc_View <Param bh=\"7\" Action=\"View\" Verify=\"1\"/> | EN_SL,l_xgbz",
          "1 Tstp_Edit " + master("bh=\"6\" ztbh=\"1000\" dm=\"A1\" bz=\"CNY\" mz=\"4\""),
          "1 Tstp_View <Param bh=\"6\" FBZQGQDMQFHY=\"1\"/> | EN_MZ,l_xgbz"},
         {"6 6", "6 6", "0 0", "7 7", "0 0", "0 0", "0 fields: 2.0000/2", "0 fields: 2.0000/2;/0", "0 0",
          "0 fields: 4.00000000/2;1.00000000/0"}},
        {"equalityFilters",
         {"1 Data_Tgqxx_Get_NewID", add6, "2 Tstp_Verify <Params bh=\"6\" xgbz=\"1\"/>", addChild,
          "1 Tstc_list <Param Verify=\"1\" ztbh=\"1000\" /> | l_bh", "1 Tstc_list <Param glbh=\"x\" ztbh=\"1000\" /> | l_bh",
          "1 Tstc_list <Param glbh=\"9\" ztbh=\"1000\" /> | l_bh", "1 Tstc_list <Param glbh=\"6\" ztbh=\"2001\" /> | l_bh",
          "1 Tstc_list <Param glbh=\"6\" ztbh=\"1000\" /> | l_bh"},
         {"6 6", "6 6", "0 0", "7 7", "-1 缺少参数glbh", "-1 参数glbh不是有效的整数：x", "0 fields: ", "0 fields: ",
          "0 fields: 7"}},
        {"aScheduleFollowsItsRecord",
         {"1 Data_Tgqxx_Get_NewID", add6,
          "1 Tstp_RateUpdate " + scheduleDocument(6, "2020-01-01=3.6,2020-07-01=3.85"),
          "1 Tstp_RateList <Param mainbh=\"6\" verify=\"1\"/> | d_txrq,en_jxll,l_xgbz",
          "2 Tstp_Verify <Params bh=\"6\" xgbz=\"1\"/>",
          "1 Tstp_RateList <Param mainbh=\"6\" verify=\"1\"/> | d_txrq,en_jxll,l_xgbz",
          // Without a pending change of the record its schedule does not change alone.
          "1 Tstp_RateUpdate " + scheduleDocument(6, "2020-01-01=4"),
          "1 Tstp_Edit " + master("bh=\"6\" ztbh=\"1000\" dm=\"A1\" bz=\"CNY\" mz=\"2\""),
          "1 Tstp_RateUpdate " + scheduleDocument(6, "2020-01-01=4"),
          "1 Tstp_RateList <Param mainbh=\"6\" verify=\"1\"/> | d_txrq,en_jxll,l_xgbz",
          "1 Tstp_Undo <Params bh=\"6\" Verify=\"1\"/>",
          "1 Tstp_RateList <Param mainbh=\"6\" verify=\"1\"/> | d_txrq,en_jxll,l_xgbz",
          // An emptied schedule is a change too.
          "1 Tstp_Edit " + master("bh=\"6\" ztbh=\"1000\" dm=\"A1\" bz=\"CNY\" mz=\"2\""), "1 Tstp_RateUpdate " + scheduleDocument(6, ""),
          "2 Tstp_Verify <Params bh=\"6\" xgbz=\"2\"/>", "1 Tstp_RateList <Param mainbh=\"6\" verify=\"1\"/> | d_txrq"},
         {"6 6", "6 6", "0 0", "0 fields: 2020-01-01/3.60000000/1;2020-07-01/3.85000000/1", "0 0",
          "0 fields: 2020-01-01/3.60000000/0;2020-07-01/3.85000000/0",
          "-1 编号6的主记录没有待复核的修改，不能单独修改利率", "0 0", "0 0",
          "0 fields: 2020-01-01/3.60000000/0;2020-07-01/3.85000000/0;2020-01-01/4.00000000/1", "0 0",
          "0 fields: 2020-01-01/3.60000000/0;2020-07-01/3.85000000/0", "0 0", "0 0", "0 0", "0 fields: "}},
        {"aScheduleDocumentIsChecked",
         {"1 Data_Tgqxx_Get_NewID", add6, "1 Tstp_RateUpdate " + scheduleDocument(7, "2020-01-01=3.6"),
          "1 Tstp_RateUpdate " + scheduleDocument(6, "2020-01-01=3.6,2020-01-01=3.7"),
          "1 Tstp_RateUpdate <param mainbh=\"6\" verify=\"1\"/>",
          "3 Tstp_RateUpdate " + scheduleDocument(6, "2020-01-01=3.6"), "1 Tstp_RateUpdate " + scheduleDocument(6, "2020-01-01=3.123456789"),
          "1 Tstp_RateUpdate " + scheduleDocument(6, "2020-01-01=0,2020-02-01=-0.5"),
          "1 Tstp_RateUpdate " + scheduleDocument(6, "2020-01-01=100,2020-02-01=100.01")},
         {"6 6", "6 6", "-1 编号7的主记录不存在", "-1 第2行：调息日期2020-01-01重复", "-1 参数文档不是有效的记录集：" + notARowset,
          "-1 没有账套1000的修改权限", "-1 第1行：参数en_jxll不是有效的数值（最多10位整数、8位小数）：3.123456789",
          "-1 第2行：利率不能小于0", "-1 第2行：利率不能大于100"}},
        // A copy's rows: the pending schedule while there is one, else the
        // verified rows, under a number reserved for the copy.
        {"aCopyTakesTheRowsOfTheRecordItCopies",
         {"1 Data_Tgqxx_Get_NewID", add6, "1 Tstp_RateUpdate " + scheduleDocument(6, "2020-01-01=3.6"),
          "1 Data_Tgqxx_Get_NewID", "1 Tstp_RateCopy <Param mainbh=\"7\" copyfrom=\"6\" /> | l_mainbh,d_txrq,en_jxll,l_xgbz",
          "2 Tstp_Verify <Params bh=\"6\" xgbz=\"1\"/>",
          "1 Tstp_Edit " + master("bh=\"6\" ztbh=\"1000\" dm=\"A1\" bz=\"CNY\" mz=\"2\""),
          "1 Tstp_RateCopy <Param mainbh=\"7\" copyfrom=\"6\" /> | l_mainbh,d_txrq,en_jxll,l_xgbz",
          "1 Tstp_RateUpdate " + scheduleDocument(6, "2020-01-01=3.6,2020-02-01=3.7"),
          "1 Tstp_RateCopy <Param mainbh=\"7\" copyfrom=\"6\" /> | l_mainbh,d_txrq,en_jxll,l_xgbz",
          "1 Tstp_RateCopy <Param mainbh=\"6\" copyfrom=\"6\" />", "1 Tstp_RateCopy <Param mainbh=\"8\" copyfrom=\"6\" />",
          "2 Data_Tgqxx_Get_NewID", "1 Tstp_RateCopy <Param mainbh=\"8\" copyfrom=\"6\" />",
          "1 Tstp_RateCopy <Param mainbh=\"7\" copyfrom=\"99\" />", "1 Tstp_RateCopy <Param mainbh=\"7\" />"},
         {"6 6", "6 6", "0 0", "7 7", "0 fields: 7/2020-01-01/3.60000000/", "0 0", "0 0",
          "0 fields: 7/2020-01-01/3.60000000/", "0 0", "0 fields: 7/2020-01-01/3.60000000/;7/2020-02-01/3.70000000/",
          "-1 编号6已被使用", "-1 编号8不是系统为您分配的编号", "8 8", "-1 编号8不是系统为您分配的编号",
          "-1 编号99的主记录不存在", "-1 缺少参数copyfrom"}},
        {"deletingARecordDropsItsSchedule",
         {"1 Data_Tgqxx_Get_NewID", add6, "1 Tstp_RateUpdate " + scheduleDocument(6, "2020-01-01=3.6"),
          "2 Tstp_Verify <Params bh=\"6\" xgbz=\"1\"/>", "1 Tstp_Del <Params bh=\"6\" Verify=\"1\"/>",
          "1 Tstp_RateList <Param mainbh=\"6\" verify=\"1\"/> | d_txrq,l_xgbz", "2 Tstp_Verify <Params bh=\"6\" xgbz=\"3\"/>",
          "1 Tstp_RateList <Param mainbh=\"6\" verify=\"1\"/> | d_txrq,l_xgbz"},
         {"6 6", "6 6", "0 0", "0 0", "0 0", "0 fields: 2020-01-01/0", "0 0", "0 fields: "}},
        {"codesAreUniqueInTheirBookAndKnown",
         {coded("ztbh=\"1000\" dm=\"A1\" bz=\"CNY\""), coded("ztbh=\"1000\" dm=\"a1\""), coded("ztbh=\"2001\" dm=\"a1\""),
          coded("ztbh=\"1000\" dm=\"A2\" bz=\"EUR\""), coded("ztbh=\"1000\" dm=\"A2\" flag=\"2\""),
          "1 Tstu_Edit <param bh=\"6\" ztbh=\"1000\" dm=\"A1\" bz=\"USD\" Verify=\"1\"/>"},
         {"6 6", "-1 代码a1已存在", "7 7", "-1 币种EUR不存在", "-1 标志只能是0或1", "0 0"}},
        {"aColumnFollowsItsStoreParameter",
         {coded("ztbh=\"1000\" dm=\"A1\" ywdm=\"12\""), "1 Tstu_View <Param bh=\"6\"/> | vc_kmxfbm",
          "0 SetSysParam TST_CODES 0", coded("ztbh=\"1000\" dm=\"A2\" ywdm=\"12\""), coded("ztbh=\"1000\" dm=\"A2\" ywdm=\"AB-123\""),
          coded("ztbh=\"1000\" dm=\"A2\" ywdm=\"TAKEN1\""), coded("ztbh=\"1000\" dm=\"A2\" ywdm=\"OK0001\""),
          coded("ztbh=\"1000\" dm=\"A3\" ywdm=\"OK0001\""), coded("ztbh=\"2001\" dm=\"A3\" ywdm=\"OK0001\""),
          // Switched off again: an edit keeps the code it does not show.
          "0 SetSysParam TST_CODES 1", "1 Tstu_Edit <param bh=\"7\" ztbh=\"1000\" dm=\"A2\" bz=\"USD\" Verify=\"1\"/>",
          "1 Tstu_View <Param bh=\"7\"/> | vc_kmxfbm,vc_jsbz"},
         {"6 6", "0 fields: ", "0 ", "-1 六位", "-1 字母或数字", "-1 业务代码TAKEN1已存在", "7 7", "-1 业务代码OK0001已存在", "8 8",
          "0 ", "0 0", "0 fields: OK0001/USD"}},
        {"aRateIsKeptAsSentAndAnsweredInPercent",
         {coded("ztbh=\"1000\" dm=\"A1\" bl=\"0.34\""), "1 Tstu_View <Param bh=\"6\"/> | en_bl",
          "1 Tstu_Edit <param bh=\"6\" ztbh=\"1000\" dm=\"A1\" bl=\"0.34\" Verify=\"1\"/>"},
         {"6 6", "0 fields: 34.00000000", "-1 记录没有修改"}},
        {"sharedRecordsAreListedAndAUsedCodeStays",
         {coded("ztbh=\"0\" dm=\"P1\""), coded("ztbh=\"9001\" dm=\"USED\""), coded("ztbh=\"1000\" dm=\"B1\""),
          coded("ztbh=\"1002\" dm=\"C1\""), "2 Tstu_list <param ztbh=\"1000\"/> | l_bh,vc_dm",
          "2 Tstu_Verify <Params bh=\"7\"/>", "2 Tstu_Del <Params bh=\"7\" Verify=\"1\"/>"},
         {"6 6", "7 7", "8 8", "-1 没有账套1002的新增权限", "0 fields: 6/P1;7/USED;8/B1", "0 0",
          // a row of t_tstu_use names USED in the group 9001; the refusal names the record by its code
          "-1 代码USED的编码记录仍被1条使用记录引用，不能删除"}},
    });
}

// Plays one row of steps against a store of its own, so that no case sees the records or numbers
// left by another and each can count from 6.
void TestCategoryKit::stepsGiveTheirAnswers()
{
    QFETCH(QString, backend);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    QString error;
    auto store = kitStore(backend, &error);
    // On failure QVERIFY2 leaves the test function, so the pointer is not dereferenced below when
    // kitStore returned null.
    QVERIFY2(store, qPrintable(error));
    runSteps(*store, steps, expected);
}

// The counterpart of the next test: with the definitions as they stand, the result must be
// completely empty. It is not filtered by table name, so a problem reported for any other category
// of the store fails here too.
void TestCategoryKit::declarationsHoldAgainstTheirTables()
{
    QFETCH(QString, backend);
    QString error;
    auto store = kitStore(backend, &error);
    QVERIFY2(store, qPrintable(error));
    QCOMPARE(store->declarationProblems(), QStringList());
}

// Registers two faulty copies beside the correct definitions and expects the exact messages. Since
// the originals use the same tables without a problem, each message comes from a change made
// below.
void TestCategoryKit::aDeclarationThatDiffersFromItsTableIsFound()
{
    QFETCH(QString, backend);
    QString error;
    auto store = kitStore(backend, &error);
    QVERIFY2(store, qPrintable(error));
    // A copy, because kMaster is shared by the other tests and by the run on the next backend. The
    // prefix of its own keeps its method names apart from those of the original in the same store.
    CategoryDef wrong = kMaster;
    wrong.methodPrefix = "Tstw";
    wrong.columns[2].size = 30;                // vc_dm is 20 in the table
    wrong.columns[5].size = 18;                // en_mz is 24,8
    // Appended, so it becomes index 6 and the positions used before and after this statement still
    // mean the same columns.
    wrong.columns.append({.column = "vc_none", .attribute = "none", .field = "vc_none", .caption = "无",
                          .fieldType = ftVarWChar, .size = 10});
    // This and the next line change only whether a value may be missing. Neither column appears in
    // the expected list, so a message about them would fail the comparison.
    wrong.columns[4].optional = false;         // still nullable in the table: allowed
    wrong.columns[3].optional = true;          // vc_jsbz is nullable: allowed
    store->addCategory(&wrong);
    // The messages must come in the order of the columns, index 2, then 5, then 6, because
    // QCOMPARE compares the lists element by element.
    QStringList expected{QStringLiteral("t_tstp.vc_dm：声明为30个字符，表中为20")};
    // The differing precision of en_mz is expected from postgres alone; on the other backend the
    // list goes straight from vc_dm to vc_none. The entry has to be added at this point to stay
    // between the two.
    if (backend == QLatin1String("postgres"))
        expected << QStringLiteral("t_tstp.en_mz：声明为(18,8)，表中为(24,8)");
    expected << QStringLiteral("t_tstp.vc_none：表中没有这一列");
    CategoryDef wrongUse = kCoded;
    wrongUse.methodPrefix = "Tstv";
    // Replaces the correct list with two faulty entries that give three messages. The first names
    // an existing table but a missing column, and a kind column without the kinds to count; the
    // second names a table that does not exist.
    wrongUse.usedByNumber = {{.table = "t_tstu_ref", .column = "l_none", .kindColumn = "l_kind", .what = "引用记录"},
                             {.table = "t_tstu_nothing", .column = "l_item", .what = "无"}};
    store->addCategory(&wrongUse);
    const QStringList problems = store->declarationProblems();
    // The filter looks for the text with its dot, which keeps out messages about t_tstp_ll. The
    // filter below has no dot on purpose, because its messages begin both with t_tstu_ref and with
    // t_tstu itself.
    QCOMPARE(problems.filter(QStringLiteral("t_tstp.")), expected);
    QCOMPARE(problems.filter(QStringLiteral("t_tstu")),
             (QStringList{"t_tstu_ref.l_none：表中没有这一列", "t_tstu：引用它的引用记录没有列出l_kind的取值",
                          "t_tstu：引用它的表t_tstu_nothing不存在"}));
}

// Rows of t_tstu_ref (number, version, kind, item) beside record 6, and
// what its delete, or the verify of its delete asked before they came, says.
void TestCategoryKit::aRecordNamedByItsNumberStays_data()
{
    // The names and types declared here must match the QFETCH lines of the test, and the values of
    // a row must follow in this order.
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("pendingDelete");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("expected");
    // The placeholder stays open and is filled per row with the number of referring records
    // expected in the refusal.
    const QString refused = QStringLiteral("-1 代码A1的编码记录仍被%1条引用记录引用，不能删除");
    for (const char *backend : {"sqlite", "postgres"}) {
        // Record 50 names item 6 but is of kind 3, which is not among the counted kinds 1 and 2;
        // record 51 is of kind 1 but names item 7. Neither refers to record 6, so its delete goes
        // through.
        QTest::addRow("%s_otherKindsAndNumbersDoNotCount", backend)
            << QString::fromLatin1(backend) << false << QStringList{"50,0,3,6", "51,0,1,7"} << "0 0";
        // Record 50 refers to item 6 in versions 0 and 1 and counts once; record 51, of kind 2,
        // has only a version 1 and counts as well. That makes 2, where counting rows would give 3.
        QTest::addRow("%s_everyVersionCountsEachRecordOnce", backend)
            << QString::fromLatin1(backend) << false << QStringList{"50,0,1,6", "50,1,1,6", "51,1,2,6"} << refused.arg(2);
        // The reference arrives after the delete was asked, so the refusal has to come from the
        // verify. One row with version 1 is enough for it.
        QTest::addRow("%s_aPendingDeleteIsNotVerified", backend)
            << QString::fromLatin1(backend) << true << QStringList{"50,1,2,6"} << refused.arg(1);
    }
}

// Works in three stages: bring record 6 to the wanted state, insert the referring rows directly by
// SQL, then ask for the delete or its verify and compare that one answer.
void TestCategoryKit::aRecordNamedByItsNumberStays()
{
    QFETCH(QString, backend);
    QFETCH(bool, pendingDelete);
    QFETCH(QStringList, rows);
    QFETCH(QString, expected);
    QString error;
    auto store = kitStore(backend, &error);
    QVERIFY2(store, qPrintable(error));
    const QString del = QStringLiteral("1 Tstu_Del <Params bh=\"6\" Verify=\"1\"/>");
    // The record is the first one added to the store and so gets number 6, the item the rows refer
    // to. User 2 verifies it, as user 1 is its maker.
    QStringList steps{coded("ztbh=\"1000\" dm=\"A1\""), "2 Tstu_Verify <Params bh=\"6\"/>"};
    // Asked here the delete still finds no reference and is accepted as pending. Without
    // pendingDelete the same step is kept for the end, after the rows are in.
    if (pendingDelete)
        steps << del;
    // The answers are cut to the number of steps: two without the pending delete, three with it.
    runSteps(*store, steps, QStringList{"6 6", "0 0", "0 0"}.mid(0, steps.size()));
    QStringList inserts;
    // A row such as 50,0,3,6 is already the value list in the order of the columns named here.
    for (const QString &r : rows)
        inserts << QStringLiteral("INSERT INTO t_tstu_ref (l_bh, l_version, l_kind, l_item) VALUES (%1)").arg(r);
    QVERIFY2(m_env.execSql(backend, inserts, &error), qPrintable(error));
    runSteps(*store, {pendingDelete ? QStringLiteral("2 Tstu_Verify <Params bh=\"6\"/>") : del}, {expected});
}

// The master with a check of its own, numbered by the store.
bool refuseTheWordNo(StoreContext &, const QHash<QString, QVariant> &record, QString &error)
{
    // Only this exact text is refused. A record without the column gives an empty string and
    // passes.
    if (record.value(QStringLiteral("vc_sm")).toString() != QStringLiteral("不行"))
        return true;
    // The number in the message shows that l_bh is already set when the check runs, even for an
    // add whose document sends none: the test expects 6 there. The text set here comes back as the
    // message of the -1 answer.
    error = QStringLiteral("说明不能是不行（编号%1）").arg(record.value(QStringLiteral("l_bh")).toInt());
    return false;
}

// Checks two things in one sequence: that the function set as check is asked on both add and edit,
// and that assigned numbers skip those already marked as used.
void TestCategoryKit::aCategorysOwnCheckRunsAndNumbersStepOverTakenOnes()
{
    QFETCH(QString, backend);
    QString error;
    auto store = kitStore(backend, &error);
    QVERIFY2(store, qPrintable(error));
    CategoryDef checked = kMaster;
    checked.methodPrefix = "Tstk";
    // With Assigned the adds below send no BH, unlike those of kMaster, which name a reserved
    // number.
    checked.numbering = Numbering::Assigned;
    // Left in place, the schedule would name the Tstp_Rate methods that kMaster already declares
    // in this store, and this test does not need it.
    checked.schedules.clear();
    checked.check = refuseTheWordNo;
    store->addCategory(&checked);
    // 7 and 8 were taken outside the sequence (as the demo's trades are).
    QVERIFY2(m_env.execSql(backend, {"INSERT INTO t_record_numbers (l_bh, l_user, l_used, vc_time) VALUES (7, 1, 1, '')",
                                     "INSERT INTO t_record_numbers (l_bh, l_user, l_used, vc_time) VALUES (8, 1, 1, '')"},
                           &error),
             qPrintable(error));
    // The first add is given 6 and refused by the check, so 6 is still free for the second. For
    // the third add the next numbers 7 and 8 are taken, which leads to 9. The edit of 9 is then
    // refused by the same check, with the record's own number in the message.
    runSteps(*store,
             {"1 Tstk_Add " + master("ztbh=\"1000\" dm=\"A1\" bz=\"CNY\" sm=\"不行\" mz=\"1\""),
              "1 Tstk_Add " + master("ztbh=\"1000\" dm=\"A1\" bz=\"CNY\" sm=\"\" mz=\"1\""),
              "1 Tstk_Add " + master("ztbh=\"1000\" dm=\"A2\" bz=\"CNY\" sm=\"\" mz=\"1\""),
              "1 Tstk_Edit " + master("bh=\"9\" ztbh=\"1000\" dm=\"A2\" bz=\"CNY\" sm=\"不行\" mz=\"1\"")},
             {"-1 说明不能是不行（编号6）", "6 6", "9 9", "-1 说明不能是不行（编号9）"});
}

// With the workflow on, the schedule of a verified record changed alone (the
// dialog sends no unchanged edit) makes the record pending, and the
// maker/checker rules hold for that change as for any other.
void TestCategoryKit::aScheduleChangeAloneMakesAVerifiedRecordPending()
{
    QFETCH(QString, backend);
    QString error;
    auto store = kitStore(backend, &error);
    QVERIFY2(store, qPrintable(error));
    // Under kMaster itself a schedule change is refused while the record has no pending change.
    // This copy differs in pendsRecord, which has the store create the pending edit of the record
    // itself.
    CategoryDef pends = kMaster;
    pends.methodPrefix = "Tstq";
    // The method names of a schedule are written out in full and do not follow methodPrefix, so
    // they must be changed along with it. The copy method is dropped, as this test copies nothing.
    pends.schedules[0].listMethod = "Tstq_RateList";
    pends.schedules[0].updateMethod = "Tstq_RateUpdate";
    pends.schedules[0].copyMethod = nullptr;
    pends.schedules[0].pendsRecord = true;
    store->addCategory(&pends);
    // A second checker, who writes none of the change.
    QVERIFY2(m_env.execSql(backend, {"INSERT INTO users (l_id, vc_name) VALUES (4, '复核员二')",
                                     "INSERT INTO user_rights (l_user, l_book, l_grant) VALUES (4, 1000, 7)"},
                           &error),
             qPrintable(error));
    // Has no user in front, because users 1 and 2 both send this method and put their number
    // before it.
    const QString update = QStringLiteral("Tstq_RateUpdate ");
    const QString rateList = QStringLiteral("1 Tstq_RateList <Param mainbh=\"6\" verify=\"1\"/> | d_txrq,en_jxll,l_xgbz");
    // Shows the maker beside the state. After the rate goes from 3 to 4 the pending row has the
    // same face value as the verified one, 1.00000000, and differs in state 2: only the schedule
    // changed.
    const QString view = QStringLiteral("1 Tstq_View <Param bh=\"6\"/> | EN_MZ,l_xgbz,VC_MAKER");
    // The rate 3 is verified with the record, and sending 3 again leaves nothing pending. Rate 4
    // makes the record pending; user 2 changes it to 5 and so may not verify it, not even after
    // user 1 has set 6. User 4 wrote none of it and can, which makes 6 the verified rate. The last
    // change to 7 is undone and 6 remains. The rate list gives the verified row before the pending
    // one, the reverse of the view.
    runSteps(*store,
             {"1 Data_Tgqxx_Get_NewID", "1 Tstq_Add " + master("BH=\"6\" ztbh=\"1000\" dm=\"A1\" bz=\"CNY\" mz=\"1\""),
              "1 " + update + scheduleDocument(6, "2020-01-01=3"), "2 Tstq_Verify <Params bh=\"6\" xgbz=\"1\"/>",
              // unchanged: nothing is pending
              "1 " + update + scheduleDocument(6, "2020-01-01=3"), view,
              "1 " + update + scheduleDocument(6, "2020-01-01=4"), view, rateList,
              // whoever changes the pending schedule is one of its makers
              "2 " + update + scheduleDocument(6, "2020-01-01=5"), "2 Tstq_Verify <Params bh=\"6\" xgbz=\"2\"/>",
              "1 " + update + scheduleDocument(6, "2020-01-01=6"), "2 Tstq_Verify <Params bh=\"6\" xgbz=\"2\"/>",
              "4 Tstq_Verify <Params bh=\"6\" xgbz=\"2\"/>", view, rateList,
              "1 " + update + scheduleDocument(6, "2020-01-01=7"), "1 Tstq_Undo <Params bh=\"6\" Verify=\"1\"/>",
              view, rateList},
             {"6 6", "6 6", "0 0", "0 0", "0 0", "0 fields: 1.00000000/0/1", "0 0",
              "0 fields: 1.00000000/2/1;1.00000000/0/1", "0 fields: 2020-01-01/3.00000000/0;2020-01-01/4.00000000/1",
              "0 0", "-1 不能复核自己提交的修改：编号6的主记录", "0 0", "-1 不能复核自己提交的修改：编号6的主记录", "0 0",
              "0 fields: 1.00000000/0/1",
              "0 fields: 2020-01-01/6.00000000/0", "0 0", "0 0", "0 fields: 1.00000000/0/1",
              "0 fields: 2020-01-01/6.00000000/0"});
    // Each schedule change (user, key, rows of the after-image holding l_xgbz),
    // and the record's pending edit when one made it: verified and pending row.
    QList<BusinessStore::AuditEntry> trail;
    QVERIFY2(store->auditTrail(QStringLiteral("Tstq"), trail, &error), qPrintable(error));
    QStringList changes;
    // Adds, verifies and undos are also under this prefix, so only the entries of the update
    // method are kept. The count of the quoted column name in the after-image tells the two kinds
    // apart: 2 for the record's entry with its verified and pending row, 0 for the schedule's own.
    for (const BusinessStore::AuditEntry &e : trail)
        if (e.method == QLatin1String("Tstq_RateUpdate"))
            changes << QStringLiteral("%1 %2 %3").arg(e.userId).arg(e.key).arg(e.after.count(QStringLiteral("\"l_xgbz\"")));
    // Six updates were sent, and the unchanged one leaves no entry. Rates 3, 5 and 6 met a record
    // that was already pending and give one entry each, with the key mainbh. Rates 4 and 7 met a
    // verified record and give two, first the record's pending edit under bh, then the schedule.
    // That is seven entries, the fourth by user 2.
    QCOMPARE(changes.join(QLatin1Char('|')),
             QStringLiteral("1 mainbh=6 0|1 bh=6 2|1 mainbh=6 0|2 mainbh=6 0|1 mainbh=6 0|1 bh=6 2|1 mainbh=6 0"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The class is declared in this
// source file, which is why the moc output has to be included after it.
QTEST_GUILESS_MAIN(TestCategoryKit)
#include "tst_categorykit.moc"
