/*
 * Describes the dividend, income and maturity flows as data and turns that data into category
 * declarations for the engine. flowMembers() is the one list behind it: flowCategories() passes
 * its entries through flowCategory(), which joins the shared columns with the entry's own figures,
 * and flowCodes() picks business codes from the same list. The declared check, checkEquityFlow or
 * checkDebtFlow, hands a record to checkFlow(), which compares it with the contract it names. The
 * structs hold plain text pointers, so what they point to must outlive them, as string literals
 * do.
 */
#include "storeflows.h"

#include "sqlrecordset.h"
#include "storetrades.h"
#include "storevalues.h"

namespace {

// The contract or instrument a flow names by its item number (gqhybh).
#define FLOW_NAMES(instruments, contracts)                                                                             \
    "(SELECT MIN(e.vc_zqjc) FROM " instruments " e WHERE e.l_version = 0 AND e.l_ztbh = t.l_ztbh"                     \
    " AND e.vc_zqdm = t.vc_zqdm)",                                                                                     \
    "COALESCE((SELECT h.vc_hydm FROM " contracts " h WHERE h.l_version = 0 AND h.l_bh = t.l_gqhybh),"                 \
    " (SELECT e.vc_zqdm FROM " instruments " e WHERE e.l_version = 0 AND e.l_bh = t.l_gqhybh))",                      \
    "COALESCE((SELECT h.vc_hymc FROM " contracts " h WHERE h.l_version = 0 AND h.l_bh = t.l_gqhybh),"                 \
    " (SELECT e.vc_zqjc FROM " instruments " e WHERE e.l_version = 0 AND e.l_bh = t.l_gqhybh))"

// SQL expressions that look up display names for a flow row. FLOW_NAMES fills them by position, so
// the fields and the macro must keep the same order, and the expressions need the flow table under
// the alias t.
struct FlowNames
{
    // MIN keeps the subquery to one value even if several verified instruments of the book share
    // the market code; with no match it is NULL.
    const char *market;
    // The verified contract with the number l_gqhybh comes first, and only without one is the
    // verified instrument of that number used.
    const char *contractCode;
    const char *contractName;
};

// A figure of a flow as its member sends it.
struct FlowFigure
{
    const char *column;    // "en_jg"
    const char *attribute; // "cqje"
    const char *field;     // "en_jg"
    const char *caption;   // "除权金额"
    // flowCategory() also derives the column's optional flag from this, as its opposite.
    bool required;         // refused when 0 ("除权金额不能为0")
    int scale = 2;
    // Must be set when required is, because it serves as the text for a missing value as well as
    // for 0.
    const char *zeroText = nullptr;
    QVector<ValueRule> more{};
};

// One flow type. flowMembers() fills it by position, so a new field belongs at the end with a
// default, as currency has.
struct FlowMember
{
    // Becomes the fixed l_ywlb of the category, which separates the types within t_flows.
    int ywlb;
    const char *prefix;
    const char *dateAttribute; // "cqrq"
    QVector<FlowFigure> figures;
    bool debt;
    bool currency = true;      // 送股 has none
};

// Finds the item in the book's contract list and requires the record's market code to equal the
// item's, letter case included. The parameter missing is the refusal text for when the list has no
// such item. The investment type comes last, checked against the types the caller passes.
bool checkFlow(StoreContext &ctx, const ContractKind &kind, const QVector<int> &types, const char *missing,
               const QHash<QString, QVariant> &r, QString &error)
{
    const int book = r.value(QStringLiteral("l_ztbh")).toInt();
    QSqlQuery item(ctx.db);
    if (!contractItems(ctx, kind, book, r.value(QStringLiteral("l_gqhybh")).toInt(), item, error))
        return false;
    if (!item.next()) {
        error = QString::fromUtf8(missing);
        return false;
    }
    // Column 3 of an item is its market code and column 6 its settlement currency. These
    // positions, and 1 and 2 in contractNumber(), depend on the column order of the
    // contractItems() query.
    const QString code = r.value(QStringLiteral("vc_zqdm")).toString();
    if (code != item.value(3).toString()) {
        error = QString::fromUtf8(kind.name) + QStringLiteral("市场代码") + shortValue(code) + QStringLiteral("与所选合约不一致");
        return false;
    }
    // A record without a currency passes. Type 2314 relies on this, since its category declares no
    // vc_jsbz column.
    const QVariant currency = r.value(QStringLiteral("vc_jsbz"));
    if (!currency.isNull() && currency.toString() != item.value(6).toString()) {
        error = QStringLiteral("结算币种") + shortValue(currency.toString()) + QStringLiteral("与所选合约不一致");
        return false;
    }
    // The item's columns are no longer needed, so its result set is released before the next check
    // starts.
    item.finish();
    return checkInvestmentType(ctx, book, r.value(QStringLiteral("l_tzlx")), types, error);
}

// Equity flows accept the investment types 2 and 3.
bool checkEquityFlow(StoreContext &ctx, const QHash<QString, QVariant> &record, QString &error)
{
    return checkFlow(ctx, equityContracts(), {2, 3}, "合约代码对应的合约信息不存在", record, error);
}

// Debt flows accept 1, 2, 3, 4, 8 and 9, a wider set than the equity flows.
bool checkDebtFlow(StoreContext &ctx, const QHash<QString, QVariant> &record, QString &error)
{
    return checkFlow(ctx, debtContracts(), {1, 2, 3, 4, 8, 9}, "没有对应合约代码的债权信息", record, error);
}

// getGqhybh: the number of the item of the book's equity contract list
// whose contract code is hydm, letter case ignored; 0 when there is none.
int contractNumber(StoreContext &ctx, const ParamDoc &p, QString &result, QString &error)
{
    // A ztbh that is not a whole number is not refused here but passed on as book -1.
    bool ok = false;
    const int book = p.text(QStringLiteral("ztbh")).trimmed().toInt(&ok);
    const QString code = p.text(QStringLiteral("hydm")).trimmed();
    QSqlQuery q(ctx.db);
    if (!contractItems(ctx, equityContracts(), ok ? book : -1, 0, q, error))
        return -1;
    int number = 0;
    while (number == 0 && q.next())
        if (!code.isEmpty() && q.value(2).toString().compare(code, Qt::CaseInsensitive) == 0)
            number = q.value(1).toInt();
    // The number goes out both as text and as the return code, so "no match" is a success with 0,
    // while -1 means the query failed.
    result = QString::number(number);
    return number;
}

CategoryDef flowCategory(const FlowMember &m)
{
    static const FlowNames equity{FLOW_NAMES("t_gqjbxx", "t_gqhy")};
    static const FlowNames debt{FLOW_NAMES("t_zqjbxx", "t_zqhy")};
    const FlowNames &names = m.debt ? debt : equity;
    // Entries with an expression and no column are computed for answers; the others are stored in
    // t_flows.
    QVector<CategoryColumn> columns{
        {.column = "l_bh", .attribute = "l_bh", .field = "l_bh", .caption = "编号", .fieldType = ftInteger, .key = 1},
        {.column = "l_ztbh", .attribute = "ztbh", .field = "l_ztbh", .caption = "账套", .fieldType = ftInteger,
         .emptyText = "账套不能为空"},
        {.column = "l_gqhybh", .attribute = "gqhybh", .field = "gqhybh", .caption = "合约", .fieldType = ftInteger,
         .emptyText = "合约代码不能为空"},
        {.column = "vc_zqdm", .attribute = "gqdm", .field = "vc_zqdm", .caption = "市场代码", .size = 20,
         .emptyText = "合约代码不能为空"},
        {.field = "vc_zqjc", .size = 100, .expression = names.market},
        {.field = "vc_hydm", .size = 20, .expression = names.contractCode},
        {.field = "vc_hymc", .size = 100, .expression = names.contractName},
        {.column = "d_rq", .attribute = m.dateAttribute, .field = "d_rq", .caption = "日期", .fieldType = ftDate},
    };
    for (const FlowFigure &f : m.figures) {
        CategoryColumn c{.column = f.column, .attribute = f.attribute, .field = f.field, .caption = f.caption,
                         .fieldType = ftNumeric, .size = 24, .scale = f.scale, .optional = !f.required};
        // A required figure is refused with the same text when absent and when 0. An optional one
        // gets no NotZero rule, so the interest of 2322 may be 0 while that of 2324 may not.
        if (f.required) {
            c.emptyText = f.zeroText;
            c.rules << ValueRule{.kind = ValueRule::NotZero, .message = f.zeroText};
        }
        c.rules << f.more;
        columns << c;
    }
    if (m.currency)
        columns << CategoryColumn{.column = "vc_jsbz", .attribute = "jsbz", .field = "vc_jsbz", .caption = "结算币种",
                                  .size = 10, .optional = true};
    // l_clbz has no request attribute, so it takes its default of 1.
    columns << CategoryColumn{.column = "l_tzlx", .attribute = "tzlx", .field = "l_tzlx", .caption = "投资类型",
                              .fieldType = ftInteger, .emptyText = "投资类型不能为空"}
            << CategoryColumn{.column = "l_clbz", .field = "l_clbz", .caption = "处理标志", .fieldType = ftInteger,
                              .defaultValue = "1"};
    CategoryDef def{
        .ywlb = m.ywlb,
        .methodPrefix = m.prefix,
        .table = "t_flows",
        .recordName = "流水",
        .columns = columns,
        .bookColumn = "l_ztbh",
        .numbering = Numbering::Assigned,
        .viewStyle = ViewStyle::ByAction,
        .fixed = {{.column = "l_ywlb", .value = m.ywlb, .attribute = "ywlb"}},
        .filters = {{.kind = ListFilter::Books, .attribute = "ztbh", .expression = "t.l_ztbh"},
                    {.kind = ListFilter::DateFrom, .attribute = "begin", .expression = "t.d_rq"},
                    {.kind = ListFilter::DateTo, .attribute = "end", .expression = "t.d_rq"},
                    {.kind = ListFilter::Contains, .attribute = "gqdm", .expression = "t.vc_zqdm"},
                    {.kind = ListFilter::Contains, .attribute = "gqmc", .expression = names.market}},
        .check = m.debt ? checkDebtFlow : checkEquityFlow,
    };
    // The method name has no member prefix and its handler reads the equity list whatever the
    // category, so one member declares it for the equity flows.
    if (m.ywlb == 2312)
        def.methods << CategoryMethod{"getGqhybh", contractNumber};
    return def;
}

// The seven members, each with its figures as its dialog sends them.
const QVector<FlowMember> &flowMembers()
{
    // Built on the first call and shared afterwards. Several figures use one column under
    // different attributes or captions, so the constants below are not interchangeable.
    static const QVector<FlowMember> members = [] {
        const FlowFigure cqje{"en_jg", "cqje", "en_jg", "除权金额", true, 2, "除权金额不能为0"};
        // Stored in en_jg like the debt arrivals' amount, but sent as dzje where those send cqje.
        const FlowFigure dzjeEquity{"en_jg", "dzje", "en_jg", "到账金额", true, 2, "到账金额不能为0"};
        const FlowFigure dzje{"en_jg", "cqje", "en_jg", "到账金额", true, 2, "到账金额不能为0"};
        const FlowFigure sgsl{"l_ghsl", "sgsl", "l_ghsl", "送股数量", true, 2, "送股数量不能为0"};
        const FlowFigure lxOptional{"en_zclx", "lx", "en_zclx", "转出利息", false};
        const FlowFigure zcje{"en_jg", "cqje", "en_jg", "转出金额", false};
        const FlowFigure bj{"en_zcbj", "bj", "en_zcbj", "转出本金", true, 2, "转出本金不能为0"};
        const FlowFigure lx{"en_zclx", "lx", "en_zclx", "转出利息", true, 2, "转出利息不能为0"};
        // By these rules 0 fails NotZero, -5 fails Positive and 1000000000000 fails AtMost, while
        // 999999999999.99 is still accepted.
        const FlowFigure sl{"l_ghsl", "l_ghsl", "l_ghsl", "转出数量", true, 2, "转出数量不能为0",
                            {{.kind = ValueRule::Positive, .message = "转出数量不能为负数"},
                             {.kind = ValueRule::AtMost, .message = "转出数量不能大于999999999999.99",
                              .limit = "999999999999.99"}}};
        // The values after the figures are debt and currency; where the second is left out it is
        // true.
        return QVector<FlowMember>{
            {2312, "Gqhlcq", "cqrq", {cqje}, false},
            {2313, "Gqhldz", "dzrq", {dzjeEquity}, false},
            {2314, "Gqsg", "fhrq", {sgsl}, false, false},
            {2322, "Zqsyzc", "cqrq", {cqje, lxOptional}, true},
            {2323, "Zqsydz", "cqrq", {dzje}, true},
            {2324, "Zqdqzc", "cqrq", {zcje, bj, lx, sl}, true},
            {2325, "Zqdq", "cqrq", {dzje}, true},
        };
    }();
    return members;
}

} // namespace

QVector<CategoryDef> flowCategories()
{
    QVector<CategoryDef> list;
    for (const FlowMember &m : flowMembers())
        list << flowCategory(m);
    return list;
}

QVector<int> flowCodes(const ContractKind &kind)
{
    // The kind is recognised by its address, so callers must pass the object debtContracts()
    // returns; a copy of it would count as equity. The debt kind gives 2322 to 2325, the equity
    // kind 2312 to 2314.
    const bool debt = &kind == &debtContracts();
    QVector<int> codes;
    for (const FlowMember &m : flowMembers())
        if (m.debt == debt)
            codes << m.ywlb;
    return codes;
}
