#include "storecategories.h"

namespace {

// An instrument's name for a quote: among the verified instruments of the
// quote's book selection (the book, a group's members, or any book for 0).
#define INSTRUMENT_NAME(table)                                                                                         \
    "(SELECT MIN(e.vc_zqjc) FROM " table " e WHERE e.l_version = 0 AND e.vc_zqdm = t.vc_zqdm"                         \
    " AND (e.l_ztbh = t.l_ztbh OR t.l_ztbh = 0"                                                                        \
    " OR e.l_ztbh IN (SELECT m.l_book FROM book_group_members m WHERE m.l_group = t.l_ztbh)))"

const char *const kEquityName = INSTRUMENT_NAME("t_gqjbxx");
const char *const kDebtName = INSTRUMENT_NAME("t_zqjbxx");

// The columns every quote has, in the order of its answers.
CategoryColumn quoteBook()
{
    return {.column = "l_ztbh", .attribute = "ztbh", .field = "L_ZTBH", .caption = "账套", .fieldType = ftInteger,
            .key = 1, .emptyText = "账套不能为空"};
}

CategoryColumn quoteCode(const char *caption, const char *emptyText)
{
    return {.column = "vc_zqdm", .attribute = "zqdm", .field = "vc_zqdm", .caption = caption, .fieldType = ftVarWChar,
            .size = 20, .key = 3, .emptyText = emptyText};
}

CategoryColumn quoteName(const char *expression)
{
    return {.field = "vc_zqjc", .fieldType = ftVarWChar, .size = 100, .expression = expression, .byInstrument = true};
}

CategoryColumn quoteDate()
{
    return {.column = "d_hqrq", .attribute = "hqrq", .field = "d_hqrq", .caption = "日期", .fieldType = ftDate, .key = 2};
}

CategoryColumn quotePrice()
{
    // A price box sends "" for 0.
    return {.column = "en_hqjg", .attribute = "hqjg", .field = "EN_HQJG", .caption = "行情价格", .fieldType = ftNumeric,
            .size = 24, .scale = 8, .emptyText = "行情价格不能为0",
            .rules = {{.kind = ValueRule::NotZero, .message = "行情价格不能为0"}}};
}

// Book, code, name, date and price: what every quote answers first.
QVector<CategoryColumn> quoteColumns(const char *codeCaption, const char *codeEmptyText, const char *nameExpression)
{
    return {quoteBook(), quoteCode(codeCaption, codeEmptyText), quoteName(nameExpression), quoteDate(), quotePrice()};
}

QVector<ListFilter> quoteFilters(const char *nameExpression)
{
    return {{.kind = ListFilter::Books, .attribute = "ztbh", .expression = "t.l_ztbh"},
            {.kind = ListFilter::DateFrom, .attribute = "begin", .expression = "t.d_hqrq"},
            {.kind = ListFilter::DateTo, .attribute = "end", .expression = "t.d_hqrq"},
            {.kind = ListFilter::Contains, .attribute = "gqdm", .expression = "t.vc_zqdm"},
            {.kind = ListFilter::Contains, .attribute = "gqmc", .expression = nameExpression}};
}

// A debt quote's remaining term and credibility, which only automatic
// quotes carry; attribute is how the host's feed names them.
CategoryColumn debtTerm(const char *attribute)
{
    return {.column = "en_dcq", .attribute = attribute, .field = "en_dcq", .caption = "待偿期", .fieldType = ftNumeric,
            .size = 7, .scale = 4, .optional = true,
            .rules = {{.kind = ValueRule::AtMost, .message = "待偿期不能大于999.9999", .limit = "999.9999"}}};
}

CategoryColumn debtCredibility(const char *attribute, int key)
{
    return {.column = "vc_kxd", .attribute = attribute, .field = "vc_kxd", .caption = "可信度", .fieldType = ftVarWChar,
            .size = 100, .key = key, .optional = true, .defaultValue = ""};
}

QVector<CategoryDef> makeCategories()
{
    QVector<CategoryDef> list;
    list << CategoryDef{
        .ywlb = 1106,
        .methodPrefix = "Gqhq",
        .table = "t_gqhq",
        .recordName = "行情",
        .columns = quoteColumns("股权代码", "股权代码不能为空", kEquityName),
        .bookColumn = "l_ztbh",
        .filters = quoteFilters(kEquityName),
        .instrument = {.table = "t_gqjbxx", .column = "vc_zqdm", .missingText = "没有股权代码%1对应的股权信息",
                       .codeListMethod = "Gqhq_GetGqdm"},
    };
    // Debt quotes: hand-entered ones (l_hqly 0) and the host's automatic
    // ones (l_hqly 1, with remaining term and credibility) in one table keyed
    // by all five parts. Requests name three: a view, edit or delete finds
    // the hand-entered quote, a verify or undo the one pending change, and a
    // request naming more than one is refused. The quote dialogs' view and
    // verify methods serve equity and debt quotes alike.
    QVector<ListFilter> debtFilters = quoteFilters(kDebtName);
    debtFilters << ListFilter{.kind = ListFilter::Shows, .attribute = "showzddrhq", .expression = "t.l_hqly = 1"}
                << ListFilter{.kind = ListFilter::Shows, .attribute = "showsghq", .expression = "t.l_hqly <> 1"};
    const InstrumentRef debts{.table = "t_zqjbxx", .column = "vc_zqdm", .missingText = "没有债权代码%1对应的债权信息",
                              .codeListMethod = "Zqhq_GetZqdm"};
    list << CategoryDef{
        .ywlb = 11106,
        .methodPrefix = "Zqhq",
        .table = "t_zqhq",
        .recordName = "行情",
        .columns = quoteColumns("债权代码", "债权代码不能为空", kDebtName)
            << QVector<CategoryColumn>{{.column = "l_hqly", .field = "l_hqly", .caption = "行情来源", .fieldType = ftInteger,
                                        .key = 4, .defaultValue = "0"},
                                       debtTerm(nullptr), debtCredibility(nullptr, 5)},
        .bookColumn = "l_ztbh",
        .filters = debtFilters,
        .locked = {.column = "l_hqly", .value = 1, .what = "自动导入的"},
        .instrument = debts,
        .ops = {{"Zqhq_list", CategoryOp::List}, {"Zqhq_Add", CategoryOp::Add}, {"Zqhq_Edit", CategoryOp::Edit},
                {"Zqhq_Del", CategoryOp::Del}, {"Zqhq_Undo", CategoryOp::Undo}, {"Gqhq_View", CategoryOp::View},
                {"Gqhq_Verify", CategoryOp::Verify}},
    };
    // The automatic debt quotes as the host's feed adds them and the debt
    // quote dialog views them (by book, date, code and credibility).
    list << CategoryDef{
        .ywlb = 11106,
        .methodPrefix = "Zdgqhq",
        .table = "t_zqhq",
        .recordName = "自动导入行情",
        .columns = quoteColumns("债权代码", "债权代码不能为空", kDebtName)
            << QVector<CategoryColumn>{debtTerm("dcq"), debtCredibility("kxd", 4)},
        .bookColumn = "l_ztbh",
        .fixed = {{"l_hqly", 1}},
        .instrument = {.table = debts.table, .column = debts.column, .missingText = debts.missingText},
        .ops = {{"Zdgqhq_Item", CategoryOp::View}, {"Zdgqhq_Add", CategoryOp::Add}},
    };
    return list;
}

} // namespace

const QVector<CategoryDef> &storeCategories()
{
    static const QVector<CategoryDef> list = makeCategories();
    return list;
}
