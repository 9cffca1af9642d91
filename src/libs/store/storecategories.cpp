// The production list: every category the store serves, each declared once.

#include "storecategories.h"

#include "storeassetclass.h"
#include "storebusinesscodes.h"
#include "storedebts.h"
#include "storeflows.h"
#include "storeitems.h"
#include "storetrades.h"

namespace {

// An instrument's name for a quote: among the verified instruments of the
// quote's own book, or of its book selection (a group's members, any book
// for 0) that the reader may see: a name never tells of a book he may not.
const char *quotedName(const AssetClass &cls)
{
    return declaredText(QStringLiteral("(SELECT MIN(e.vc_zqjc) FROM %1 e WHERE e.l_version = 0 AND e.vc_zqdm = t.vc_zqdm"
                                       " AND (e.l_ztbh = t.l_ztbh OR ((t.l_ztbh = 0"
                                       " OR e.l_ztbh IN (SELECT m.l_book FROM book_group_members m WHERE m.l_group = t.l_ztbh))"
                                       " AND e.l_ztbh IN (SELECT r.l_book FROM user_rights r WHERE r.l_user = {user}))))")
                            .arg(QLatin1String(cls.instruments)));
}

// The columns every quote has, in the order of its answers.
CategoryColumn quoteBook()
{
    return {.column = "l_ztbh", .attribute = "ztbh", .field = "L_ZTBH", .caption = "账套", .fieldType = ftInteger,
            .key = 1, .emptyText = "账套不能为空"};
}

CategoryColumn quoteCode(const AssetClass &cls)
{
    const QString name = QString::fromUtf8(cls.name);
    return {.column = "vc_zqdm", .attribute = "zqdm", .field = "vc_zqdm", .caption = declaredText(name + QStringLiteral("代码")),
            .fieldType = ftVarWChar, .size = 20, .key = 3, .code = true,
            .emptyText = declaredText(name + QStringLiteral("代码不能为空"))};
}

CategoryColumn quoteName(const AssetClass &cls)
{
    return {.field = "vc_zqjc", .fieldType = ftVarWChar, .size = 100, .expression = quotedName(cls), .byInstrument = true};
}

CategoryColumn quoteDate()
{
    return {.column = "d_hqrq", .attribute = "hqrq", .field = "d_hqrq", .caption = "日期", .fieldType = ftDate, .key = 2};
}

CategoryColumn quotePrice()
{
    // A price box sends "" for 0, and takes no price below it.
    return {.column = "en_hqjg", .attribute = "hqjg", .field = "EN_HQJG", .caption = "行情价格", .fieldType = ftNumeric,
            .size = 24, .scale = 8, .emptyText = "行情价格不能为0",
            .rules = {{.kind = ValueRule::NotZero, .message = "行情价格不能为0"},
                      {.kind = ValueRule::AtLeast, .message = "行情价格不能小于0", .limit = "0"}}};
}

// A quote is named by its market code and its instrument's name.
constexpr RecordTitle kQuoteTitle{.codeField = "vc_zqdm", .nameField = "vc_zqjc"};

// Book, code, name, date and price: what every quote answers first.
QVector<CategoryColumn> quoteColumns(const AssetClass &cls)
{
    return {quoteBook(), quoteCode(cls), quoteName(cls), quoteDate(), quotePrice()};
}

QVector<ListFilter> quoteFilters(const AssetClass &cls)
{
    return {{.kind = ListFilter::Books, .attribute = "ztbh", .expression = "t.l_ztbh"},
            {.kind = ListFilter::DateFrom, .attribute = "begin", .expression = "t.d_hqrq"},
            {.kind = ListFilter::DateTo, .attribute = "end", .expression = "t.d_hqrq"},
            {.kind = ListFilter::Contains, .attribute = "gqdm", .expression = "t.vc_zqdm"},
            {.kind = ListFilter::Contains, .attribute = "gqmc", .expression = quotedName(cls)}};
}

// A debt quote's remaining term and credibility, which only automatic
// quotes carry; attribute is how the host's feed names them.
CategoryColumn debtTerm(const char *attribute)
{
    return {.column = "en_dcq", .attribute = attribute, .field = "en_dcq", .caption = "待偿期", .fieldType = ftNumeric,
            .size = 7, .scale = 4, .optional = true,
            // A remaining term below 0 is none the quote dialog can show.
            .rules = {{.kind = ValueRule::AtMost, .message = "待偿期不能大于999.9999", .limit = "999.9999"},
                      {.kind = ValueRule::AtLeast, .message = "待偿期不能小于0", .limit = "0"}}};
}

CategoryColumn debtCredibility(const char *attribute, int key, bool namesOnly = false)
{
    return {.column = "vc_kxd", .attribute = attribute, .field = "vc_kxd", .caption = "可信度", .fieldType = ftVarWChar,
            .size = 100, .key = key, .optional = true, .defaultValue = "", .namesOnly = namesOnly};
}

// --- The instruments of both classes and their contracts ---------------------

const ValueRule kBusinessCodeRules[] = {
    {.kind = ValueRule::Length, .message = "业务代码必须是六位字母或数字", .limit = "6"},
    {.kind = ValueRule::AsciiAlnum, .message = "业务代码只能输入字母或数字"},
};

CategoryColumn businessCode(const char *onlyWhen, const char *field = "VC_KMXFBM")
{
    // An instrument made while its contracts carried the codes has none.
    return {.column = "vc_kmxfbm", .attribute = "vc_kmxfbm", .field = field, .caption = "业务代码",
            .fieldType = ftVarWChar, .size = 6, .fixedAfterAdd = true, .fillableOnce = true, .code = true,
            .emptyText = "业务代码必须是六位字母或数字", .rules = {kBusinessCodeRules[0], kBusinessCodeRules[1]},
            .onlyWhen = onlyWhen};
}

// An instrument's own accrual (onlyWhen its parameter says the instrument
// carries it) is kept as it is by an edit made in the other layout, which
// neither shows nor sends it truly: like the business code.
CategoryColumn accrualFlag(const char *attribute, const char *field, const char *onlyWhen = nullptr)
{
    return {.column = "l_jtbz", .attribute = attribute, .field = field, .caption = "计提标志", .fieldType = ftInteger,
            .optional = true, .rules = {{.kind = ValueRule::OneOf, .message = "计提标志只能是0（不计提）或1（计提）", .limit = "0,1"}},
            .onlyWhen = onlyWhen};
}

// The dialogs send the rate as a fraction and load what they read into the
// percent box unchanged: the fraction is kept, answers give it in percent.
// The box keeps two decimals of the percent, four of the fraction sent.
CategoryColumn accrualRate(const char *attribute, const char *field, const char *onlyWhen = nullptr)
{
    return {.column = "en_jtbl", .attribute = attribute, .field = field, .caption = "计提比例", .fieldType = ftNumeric,
            .size = 24, .scale = 8, .decimals = 4, .optional = true, .answer = "ROUND(t.en_jtbl * 100, 6)",
            .onlyWhen = onlyWhen};
}

CategoryColumn handlingFlag()
{
    return {.column = "l_clbz", .field = "l_clbz", .caption = "处理标志", .fieldType = ftInteger, .defaultValue = "1"};
}

CategoryColumn recordNumber()
{
    return {.column = "l_bh", .attribute = "bh", .field = "l_bh", .caption = "编号", .fieldType = ftInteger, .key = 1};
}

// What names an item of a class by its number, a contract or, with the
// class's layout switch "0", an instrument traded itself: the trades and the
// flows. Numbers come from one sequence, so a number names one record
// whatever the switch says now.
QVector<NumberUse> itemReferences(const AssetClass &cls)
{
    return {{.table = cls.trades, .column = "l_zqnm", .what = "买卖记录"},
            {.table = "t_flows", .column = "l_gqhybh", .kindColumn = "l_ywlb", .kinds = cls.flowCodes, .what = cls.flowsName}};
}

// "FBZQGQDMQFHY=0": what a column reads only while the class's instruments
// are traded themselves (the instrument carries what its contracts would).
const char *instrumentsTraded(const AssetClass &cls)
{
    return declaredText(QString::fromLatin1(cls.layoutSwitch) + QStringLiteral("=0"));
}

// What an instrument declares of its own: its fields as its dialog reads
// them, and its columns beyond the shared ones, at their places in the answers.
struct InstrumentOwn
{
    const char *bookField;         // "l_ztbh"
    const char *businessCodeField; // "VC_KMXFBM"
    QVector<CategoryColumn> afterCurrency{};
    QVector<CategoryColumn> afterIssueDate{};
};

// An instrument's columns in answer order: the ones every instrument has,
// its own, then its business code and accrual, which it carries only while
// its class's instruments are traded themselves.
QVector<CategoryColumn> instrumentColumns(const AssetClass &cls, const InstrumentOwn &own)
{
    const QString name = QString::fromUtf8(cls.name);
    QVector<CategoryColumn> columns{
        recordNumber(),
        {.column = "l_ztbh", .attribute = "ztbh", .field = own.bookField, .caption = "账套", .fieldType = ftInteger,
         .fixedAfterAdd = true, .emptyText = "账套不能为空"},
        {.column = "vc_zqdm", .attribute = "Gqdm", .field = "vc_zqdm", .caption = declaredText(name + QStringLiteral("代码")),
         .fieldType = ftVarWChar, .size = 20, .fixedAfterAdd = true, .code = true,
         .emptyText = declaredText(name + QStringLiteral("代码不能为空"))},
        {.column = "vc_zqjc", .attribute = "Gqmc", .field = "vc_zqjc", .caption = declaredText(name + QStringLiteral("名称")),
         .fieldType = ftVarWChar, .size = 100, .emptyText = declaredText(name + QStringLiteral("名称不能为空"))},
        {.column = "vc_jsbz", .attribute = "bz", .field = "vc_jsbz", .caption = "币种", .fieldType = ftVarWChar,
         .size = 10, .fixedWithChildren = true, .emptyText = "币种不能为空", .knownIn = "currencies",
         .knownText = "币种%1不存在"},
    };
    columns << own.afterCurrency;
    columns << CategoryColumn{.column = "en_mgmz", .attribute = "Mz", .field = "EN_MGMZ", .caption = "每份面值",
                              .fieldType = ftNumeric, .size = 24, .scale = 8, .decimals = 2, .emptyText = "每份面值必须大于0",
                              .rules = {{.kind = ValueRule::Positive, .message = "每份面值必须大于0"}}}
            << CategoryColumn{.column = "vc_fxjg", .attribute = "Fxf", .field = "VC_FXJG", .caption = "发行方",
                              .fieldType = ftVarWChar, .size = 60, .optional = true}
            << CategoryColumn{.column = "d_fxrq", .attribute = "Fxsj", .field = "d_fxrq", .caption = "发行日期",
                              .fieldType = ftDate, .optional = true};
    columns << own.afterIssueDate;
    const char *traded = instrumentsTraded(cls);
    columns << businessCode(traded, own.businessCodeField) << accrualFlag("l_jtbz", "l_jtbz", traded)
            << accrualRate("en_jtbl", "en_jtbl", traded) << handlingFlag();
    return columns;
}

// An instrument of a class: master data numbered by the store, its code and
// business code once a book, kept while quotes, trades or flows name it.
CategoryDef instrument(const AssetClass &cls, const InstrumentOwn &own)
{
    const QString name = QString::fromUtf8(cls.name);
    // A market code names one instrument of a book, equity or debt: the
    // quote windows share their view and verify methods, which could not
    // tell an equity's quote from a debt's of the same code and day.
    const AssetClass &other = &cls == &equityClass() ? debtClass() : equityClass();
    return CategoryDef{
        .ywlb = cls.ywlb,
        .methodPrefix = cls.instrumentPrefix,
        .table = cls.instruments,
        .recordName = declaredText(name + QStringLiteral("信息")),
        .columns = instrumentColumns(cls, own),
        .bookColumn = "l_ztbh",
        .numbering = Numbering::Assigned,
        .codeColumn = "vc_zqdm",
        .viewStyle = ViewStyle::Always,
        // Master data: the date range of the query document is not a filter.
        .filters = {{.kind = ListFilter::BooksShared, .attribute = "ztbh", .expression = "t.l_ztbh"},
                    {.kind = ListFilter::Contains, .attribute = "gqdm", .expression = "t.vc_zqdm"},
                    {.kind = ListFilter::Contains, .attribute = "gqmc", .expression = "t.vc_zqjc"}},
        .title = {.codeField = "vc_zqdm", .nameField = "vc_zqjc"},
        .unique = {{.column = "vc_zqdm", .text = declaredText(name + QStringLiteral("代码%1在该账套中已存在"))},
                   {.column = "vc_zqdm",
                    .text = declaredText(QString::fromUtf8(other.name) + QStringLiteral("代码%1在该账套中已存在")),
                    .alsoIn = {other.instruments},
                    .alsoInOnly = true},
                   {.column = "vc_kmxfbm", .text = "业务代码%1在该账套中已存在", .alsoIn = businessCodeTables()}},
        .usedBy = {{.column = "vc_zqdm", .table = cls.quotes, .tableColumn = "vc_zqdm",
                    .what = declaredText(name + QStringLiteral("行情"))}},
        .usedByNumber = itemReferences(cls),
    };
}

CategoryDef equities()
{
    CategoryDef def = instrument(
        equityClass(),
        {.bookField = "l_ztbh",
         .businessCodeField = "VC_KMXFBM",
         .afterCurrency = {{.column = "vc_sshy", .attribute = "Fxfhy", .field = "vc_sshy", .caption = "发行方行业",
                            .fieldType = ftVarWChar, .size = 10, .optional = true, .knownIn = "industries",
                            .knownText = "发行方行业%1不存在"}}});
    // The business codes of every table holding one, which the equity and
    // contract dialogs propose and check.
    def.methods = {{"Get_ywdm", proposeBusinessCode}, {"checkWssgqYwdm", countBusinessCode}};
    return def;
}

// The contracts of an instrument, one declaration for both classes: equity
// contracts (Gqhy, t_gqhy under Gqjbxx) and debt contracts (Zqhy, t_zqhy
// under Zqjbxx). A contract takes book and currency from its instrument.
CategoryDef contracts(const AssetClass &cls)
{
    return CategoryDef{
        .ywlb = cls.ywlb,
        .methodPrefix = cls.contractPrefix,
        .table = cls.contracts,
        .recordName = "合约",
        .columns = {recordNumber(),
                    {.column = "vc_hydm", .attribute = "hydm", .field = "VC_HYDM", .caption = "合约代码", .fieldType = ftVarWChar,
                     .size = 20, .code = true, .emptyText = "合约代码不能为空"},
                    {.column = "vc_hymc", .attribute = "hymc", .field = "VC_HYMC", .caption = "合约名称", .fieldType = ftVarWChar,
                     .size = 100, .emptyText = "合约名称不能为空"},
                    businessCode(nullptr),
                    {.column = "vc_jsbz", .field = "VC_JSBZ", .caption = "币种", .fieldType = ftVarWChar, .size = 10,
                     .parentColumn = "vc_jsbz"},
                    accrualFlag("JTBZ", "L_JTBZ"), accrualRate("JTBL", "EN_JTBL"), handlingFlag(),
                    {.column = "l_glbh", .attribute = "glbh", .field = "l_glbh", .caption = "关联编号", .fieldType = ftInteger,
                     .fixedAfterAdd = true},
                    {.column = "l_ztbh", .field = "l_ztbh", .caption = "账套", .fieldType = ftInteger, .parentColumn = "l_ztbh"}},
        .bookColumn = "l_ztbh",
        .numbering = Numbering::Assigned,
        .codeColumn = "vc_hydm",
        .viewStyle = ViewStyle::Always,
        .filters = {{.kind = ListFilter::Books, .attribute = "ztbh", .expression = "t.l_ztbh"},
                    {.kind = ListFilter::Equals, .attribute = "glbh", .expression = "t.l_glbh", .required = true}},
        .parent = {.category = cls.instrumentPrefix, .column = "l_glbh", .countMethod = cls.countMethod},
        .title = {.codeField = "VC_HYDM", .nameField = "VC_HYMC"},
        .unique = {{.column = "vc_hydm", .text = "合约代码%1在该账套中已存在"},
                   {.column = "vc_kmxfbm", .text = "业务代码%1在该账套中已存在", .alsoIn = businessCodeTables()}},
        .usedByNumber = itemReferences(cls),
    };
}

// --- What only a debt has --------------------------------------------------

CategoryColumn debtCode(const char *column, const char *attribute, const char *field, const char *caption,
                        const char *emptyText, QVector<ValueRule> rules)
{
    return {.column = column, .attribute = attribute, .field = field, .caption = caption, .fieldType = ftInteger,
            .emptyText = emptyText, .rules = rules};
}

CategoryColumn debtDate(const char *column, const char *attribute, const char *field, const char *caption,
                        const char *emptyText)
{
    return {.column = column, .attribute = attribute, .field = field, .caption = caption, .fieldType = ftDate,
            .optional = emptyText == nullptr, .emptyText = emptyText};
}

// A debt's terms, after its issue date.
QVector<CategoryColumn> debtTerms()
{
    return {{.column = "c_qjjj", .attribute = "C_QJJJ", .field = "C_QJJJ", .caption = "全价净价", .fieldType = ftVarWChar,
             .size = 1, .emptyText = "全价净价不能为空",
             .rules = {{.kind = ValueRule::OneOf, .message = "全价净价只能是0（净价）或1（全价）", .limit = "0,1"}}},
            debtCode("l_jxfs", "L_JXFS", "L_JXFS", "计息方式", "计息方式不能为空",
                     {{.kind = ValueRule::OneOf, .message = "计息方式只能是0（固息）、1（贴现）或2（浮息）", .limit = "0,1,2"}}),
            {.column = "en_nll", .attribute = "EN_NLL", .field = "EN_NLL", .caption = "年利率", .fieldType = ftNumeric,
             .size = 24, .scale = 8, .emptyText = "年利率不能为空",
             .rules = {{.kind = ValueRule::AtLeast, .message = "年利率不能小于0", .limit = "0"}}},
            debtDate("d_qxr", "D_QXR", "D_QXR", "起息日", "起息日不能为空"),
            debtDate("d_dqr", "D_DQR", "D_DQR", "到期日", "到期日不能为空"),
            debtDate("d_scfxr", "D_SCFXR", "D_SCFXR", "首次付息日", nullptr),
            debtCode("l_fxpl", "L_FXPL", "L_FXPL", "付息频率", "付息频率不能为空", {}),
            debtCode("l_lxjsff", "L_LXJSFF", "L_LXJSFF", "利息计算方法", "利息计算方法不能为空",
                     {{.kind = ValueRule::OneOf, .message = "利息计算方法只能是20、10、17、27、12或13",
                       .limit = "20,10,17,27,12,13"}}),
            debtCode("l_issppi", "L_ISSPPI", "L_ISSPPI", "SPPI测试", "SPPI测试不能为空",
                     {{.kind = ValueRule::OneOf, .message = "SPPI测试只能是-1（未经测试）、0（不通过）或1（通过）",
                       .limit = "-1,0,1"}}),
            debtCode("l_sfdk", "L_SFDK", "L_SFDK", "是否贷款", "是否贷款不能为空",
                     {{.kind = ValueRule::OneOf, .message = "是否贷款只能是0（否）或1（是）", .limit = "0,1"}})};
}

// A floating-rate debt's rates (t_gqll), which follow the debt's state.
ScheduleDef debtRates()
{
    return {.table = "t_gqll",
            .parentColumn = "l_mainbh",
            .parentAttribute = "mainbh",
            .recordName = "利率",
            .caption = "浮息利率",
            .columns = {{.column = "d_txrq", .field = "d_txrq", .caption = "调息日期", .fieldType = ftDate, .key = 1,
                         .emptyText = "调息日期不能为空"},
                        {.column = "en_jxll", .field = "en_jxll", .caption = "税前百元利率", .fieldType = ftNumeric,
                         .size = 24, .scale = 8, .emptyText = "税前百元利率不能为空",
                         .rules = {{.kind = ValueRule::AtLeast, .message = "税前百元利率不能小于0", .limit = "0"},
                                   {.kind = ValueRule::AtMost, .message = "税前百元利率不能大于100", .limit = "100"}}}},
            .listMethod = "TGQLL_List",
            .updateMethod = "TGQLL_Update",
            .copyMethod = "TGQLL_List_Copy",
            .pendsRecord = true};
}

CategoryDef debts()
{
    CategoryDef def =
        instrument(debtClass(), {.bookField = "L_ZTBH", .businessCodeField = "vc_kmxfbm", .afterIssueDate = debtTerms()});
    // The dialog takes its number (Data_Tgqxx_Get_NewID) before an add is shown.
    def.numbering = Numbering::Reserved;
    def.schedules = {debtRates()};
    def.check = checkDebt;
    return def;
}

// -----------------------------------------------------------------------------

// Equity and debt trades: one shape, the debt trade with its interest.
// Quantity, amount, fee (and interest) are stored once and answered under
// the direction's names; the book must be one book, the item one it offers.
CategoryDef tradeCategory(const AssetClass &cls, bool interest)
{
    const char *const instrumentName = itemInstrumentName(cls);
    // decimals: the box's (a price of two, a quantity of none) where fewer than the column keeps.
    const auto figure = [](const char *column, const char *attribute, const char *field, const char *caption, int scale,
                           int decimals = -1) {
        return CategoryColumn{.column = column, .attribute = attribute, .field = field, .caption = caption,
                              .fieldType = ftNumeric, .size = 24, .scale = scale, .decimals = decimals};
    };
    const auto byDirection = [](const char *field, int buy, const char *expression) {
        return CategoryColumn{.field = field, .fieldType = ftNumeric, .size = 24, .scale = buy, .expression = expression};
    };
    QVector<CategoryColumn> columns{
        {.column = "l_bh", .attribute = "bh", .field = "l_bh", .caption = "编号", .fieldType = ftInteger, .key = 1},
        {.column = "l_ztbh", .attribute = "ztbh", .field = "L_ZTBH", .caption = "账套", .fieldType = ftInteger,
         .emptyText = "账套不能为空"},
        {.column = "l_zqnm", .attribute = "zqnm", .field = "l_zqnm", .caption = "合约", .fieldType = ftInteger,
         .emptyText = "合约代码不能为空"},
        {.column = "vc_zqdm", .attribute = "gqdm", .field = "vc_zqdm", .caption = "市场代码", .size = 20, .code = true,
         .emptyText = "合约代码不能为空"},
        {.field = "vc_zqjc", .size = 100, .expression = instrumentName},
        {.column = "vc_hydm", .attribute = "hydm", .field = "VC_HYDM", .caption = "合约代码", .size = 20, .code = true,
         .emptyText = "合约代码不能为空"},
        {.field = "VC_HYMC", .size = 100, .expression = itemValue(cls, "l_zqnm", "vc_hymc", "vc_zqjc")},
        {.column = "d_rq", .attribute = "rq", .field = "D_RQ", .caption = "日期", .fieldType = ftDate},
        figure("en_jg", "jg", "EN_JG", "价格", 8, 2),
        figure("l_sl", "sl", "L_SL", "数量", 4, 0),
        figure("en_je", "je", "EN_JE", "金额", 2),
        figure("en_fy", "fy", "EN_FY", "费用", 2),
    };
    if (interest)
        columns << figure("en_lx", "lx", "EN_LX", "利息", 2);
    columns << byDirection("L_MRSL", 4, "CASE WHEN t.l_mmfx = 1 THEN t.l_sl END")
            << byDirection("EN_MRJE", 2, "CASE WHEN t.l_mmfx = 1 THEN t.en_je END")
            << byDirection("EN_MRSXF", 2, "CASE WHEN t.l_mmfx = 1 THEN t.en_fy END")
            << byDirection("L_MCSL", 4, "CASE WHEN t.l_mmfx = 0 THEN t.l_sl END")
            << byDirection("EN_MCJE", 2, "CASE WHEN t.l_mmfx = 0 THEN t.en_je END")
            << byDirection("EN_MCSXF", 2, "CASE WHEN t.l_mmfx = 0 THEN t.en_fy END");
    if (interest)
        columns << byDirection("EN_MRLX", 2, "CASE WHEN t.l_mmfx = 1 THEN t.en_lx END")
                << byDirection("EN_MCLX", 2, "CASE WHEN t.l_mmfx = 0 THEN t.en_lx END");
    columns << CategoryColumn{.column = "l_tzlx", .attribute = "tzlx", .field = "L_TZLX", .caption = "投资类型",
                              .fieldType = ftInteger, .emptyText = "投资类型不能为空"}
            << CategoryColumn{.column = "vc_jsbz", .attribute = "Jsbz", .field = "vc_jsbz", .caption = "结算币种",
                              .size = 10, .optional = true}
            << CategoryColumn{.column = "l_mmfx", .attribute = "mmfx", .field = "l_mmfx", .caption = "买卖方向",
                              .fieldType = ftInteger, .fixedAfterAdd = true}
            << CategoryColumn{.column = "l_clbz", .field = "l_clbz", .caption = "处理标志", .fieldType = ftInteger,
                              .defaultValue = "1"};
    return CategoryDef{
        .ywlb = cls.tradeYwlb,
        .methodPrefix = cls.tradePrefix,
        .table = cls.trades,
        .recordName = "买卖记录",
        .columns = columns,
        .bookColumn = "l_ztbh",
        .numbering = Numbering::Assigned,
        .viewStyle = ViewStyle::Always,
        .filters = {{.kind = ListFilter::Books, .attribute = "ztbh", .expression = "t.l_ztbh"},
                    {.kind = ListFilter::DateFrom, .attribute = "begin", .expression = "t.d_rq"},
                    {.kind = ListFilter::DateTo, .attribute = "end", .expression = "t.d_rq"},
                    {.kind = ListFilter::Contains, .attribute = "gqdm", .expression = "t.vc_zqdm"},
                    {.kind = ListFilter::Contains, .attribute = "gqmc", .expression = instrumentName},
                    {.kind = ListFilter::Equals, .attribute = "mmfx", .expression = "t.l_mmfx", .required = true}},
        .methods = {{cls.itemMethod,
                     [&cls](StoreContext &ctx, const ParamDoc &p, QString &result, QString &error) {
                         return contractItemList(ctx, cls, p, result, error);
                     }}},
        .check = [&cls](StoreContext &ctx, const QHash<QString, QVariant> &record, QString &error) {
            return checkTrade(ctx, cls, record, error);
        },
        .title = {.codeField = "VC_HYDM", .nameField = "VC_HYMC"},
        .codesByValue = {{.column = "l_mmfx", .value = 0, .ywlb = cls.sellYwlb}},
    };
}

QVector<CategoryDef> makeCategories()
{
    QVector<CategoryDef> list;
    list << equities() << contracts(equityClass()) << debts() << contracts(debtClass());

    list << CategoryDef{
        .ywlb = 1106,
        .methodPrefix = "Gqhq",
        .table = equityClass().quotes,
        .recordName = "行情",
        .columns = quoteColumns(equityClass()),
        .bookColumn = "l_ztbh",
        .filters = quoteFilters(equityClass()),
        .instrument = {.table = equityClass().instruments, .column = "vc_zqdm", .missingText = "没有股权代码%1对应的股权信息",
                       .codeListMethod = "Gqhq_GetGqdm"},
        .title = kQuoteTitle,
    };
    // Debt quotes: hand-entered ones (l_hqly 0) and the host's automatic
    // ones (l_hqly 1, with remaining term and credibility) in one table keyed
    // by all five parts. Requests name three: a view, edit or delete finds
    // the hand-entered quote, a verify or undo the one pending change, and a
    // request naming more than one is refused. A verify or an undo may name
    // the source (hqly) and the credibility (kxd) too, which tell a pending
    // hand-entered quote from a pending automatic one of the same day, and
    // two automatic ones of different credibility apart. The quote dialogs'
    // view and verify methods serve equity and debt quotes alike.
    QVector<ListFilter> debtFilters = quoteFilters(debtClass());
    debtFilters << ListFilter{.kind = ListFilter::Shows, .attribute = "showzddrhq", .expression = "t.l_hqly = 1"}
                << ListFilter{.kind = ListFilter::Shows, .attribute = "showsghq", .expression = "t.l_hqly <> 1"};
    const InstrumentRef debts{.table = debtClass().instruments, .column = "vc_zqdm", .missingText = "没有债权代码%1对应的债权信息",
                              .codeListMethod = "Zqhq_GetZqdm"};
    list << CategoryDef{
        .ywlb = 11106,
        .methodPrefix = "Zqhq",
        .table = debtClass().quotes,
        .recordName = "行情",
        .columns = quoteColumns(debtClass())
            << QVector<CategoryColumn>{{.column = "l_hqly", .attribute = "hqly", .field = "l_hqly", .caption = "行情来源",
                                        .fieldType = ftInteger, .key = 4, .defaultValue = "0", .namesOnly = true},
                                       debtTerm(nullptr), debtCredibility("kxd", 5, true)},
        .bookColumn = "l_ztbh",
        .filters = debtFilters,
        .locked = {.column = "l_hqly", .value = 1, .what = "自动导入的"},
        .instrument = debts,
        .ops = {{"Zqhq_list", CategoryOp::List}, {"Zqhq_Add", CategoryOp::Add}, {"Zqhq_Edit", CategoryOp::Edit},
                {"Zqhq_Del", CategoryOp::Del}, {"Zqhq_Undo", CategoryOp::Undo}, {"Gqhq_View", CategoryOp::View},
                {"Gqhq_Verify", CategoryOp::Verify}},
        .title = kQuoteTitle,
    };
    // The automatic debt quotes as the host's feed adds them and the debt
    // quote dialog views them (by book, date, code and credibility).
    list << CategoryDef{
        .ywlb = 11106,
        .methodPrefix = "Zdgqhq",
        .table = debtClass().quotes,
        .recordName = "自动导入行情",
        .columns = quoteColumns(debtClass())
            << QVector<CategoryColumn>{debtTerm("dcq"), debtCredibility("kxd", 4)},
        .bookColumn = "l_ztbh",
        .fixed = {{"l_hqly", 1}},
        .instrument = {.table = debts.table, .column = debts.column, .missingText = debts.missingText},
        .ops = {{"Zdgqhq_Item", CategoryOp::View}, {"Zdgqhq_Add", CategoryOp::Add}},
        .title = kQuoteTitle,
    };
    // Trades (1102 buys and 1103 sells in one table, 11102/11103 likewise).
    list << tradeCategory(equityClass(), false) << tradeCategory(debtClass(), true);
    // Flows: dividends and bonus shares, debt income and maturities.
    list << flowCategories();
    return list;
}

} // namespace

const QVector<CategoryDef> &storeCategories()
{
    static const QVector<CategoryDef> list = makeCategories();
    return list;
}
