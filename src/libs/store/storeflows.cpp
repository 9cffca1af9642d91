/*
 * Turns a table of flow members into category declarations that the generic engine can serve. Each
 * asset class lists flow codes; flowCategories looks each code up among the members and has
 * flowCategory combine the member's figures and date with the class's own item tables. The
 * resulting categories share one table and are told apart by a fixed l_ywlb. Before a record is
 * stored, its declaration's check comes back through checkFlow to the class it was built for.
 */
#include "storeflows.h"

#include "storeassetclass.h"
#include "storeitems.h"

#include <algorithm>

namespace {

// The names of what a flow names: its market code's instrument, and the
// contract or instrument its item number (gqhybh) is, in the class's tables.
// A figure of a flow as its member sends it.
struct FlowFigure
{
    const char *column;    // "en_jg"
    // The request's name for the figure, which can differ between members filling the same column:
    // "dzje" and "cqje" both go to en_jg.
    const char *attribute; // "cqje"
    const char *field;     // "en_jg"
    const char *caption;   // "除权金额"
    bool required;         // refused when 0 ("除权金额不能为0")
    int scale = 2;
    // The refusal for a missing figure as well as for a zero one; read only when required is set.
    const char *zeroText = nullptr;
    QVector<ValueRule> more{};
    int decimals = -1; // the box's, where fewer than scale (送股: whole shares)
};

// A flow as its dialog sends it; its asset class names it by its code.
struct FlowMember
{
    // Matched against the flowCodes of the asset classes; a member whose code no class lists
    // yields no category.
    int ywlb;
    const char *prefix;
    const char *dateAttribute; // "cqrq"
    const char *dateTitle;     // "除权日期", the date's name in the dialog and its import
    QVector<FlowFigure> figures;
    bool currency = true;      // 送股 has none
    QVector<CategoryMethod> methods{};
};

// A flow names its item by l_gqhybh; its currency is optional, and 送股 has none.
const ItemNaming kFlowItem{.numberColumn = "l_gqhybh", .currencyOptional = true};

bool checkFlow(StoreContext &ctx, const AssetClass &cls, const QHash<QString, QVariant> &r, QString &error)
{
    // The item is checked first and a refusal stops there, so error keeps the text of the first
    // check that failed.
    return checkItem(ctx, cls, cls.flow, kFlowItem, r, error)
        && checkInvestmentType(ctx, r.value(QStringLiteral("l_ztbh")).toInt(), r.value(QStringLiteral("l_tzlx")),
                               cls.flow.types, error);
}

// getGqhybh: the number of the item of the book's equity contract list
// whose contract code is hydm, letter case ignored; 0 when there is none.
int contractNumber(StoreContext &ctx, const ParamDoc &p, QString &result, QString &error)
{
    bool ok = false;
    // toInt leaves 0 for a text that is no whole number, and 0 is the public entry in a book
    // selection; ok tells the two apart, so such a text is looked up as -1.
    const int book = p.text(QStringLiteral("ztbh")).trimmed().toInt(&ok);
    const QString code = p.text(QStringLiteral("hydm")).trimmed();
    int number = 0;
    if (!itemNumberByCode(ctx, equityClass(), ok ? book : -1, code, number, error))
        return -1;
    // The number is both result and return code: 0 means no such contract, -1 a failed lookup.
    result = QString::number(number);
    return number;
}

CategoryDef flowCategory(const AssetClass &cls, const FlowMember &m)
{
    const char *const instrumentName = itemInstrumentName(cls);
    // Columns with an expression and no column name are derived for answers and never stored: the
    // names are looked up through the flow's market code and item number.
    QVector<CategoryColumn> columns{
        {.column = "l_bh", .attribute = "l_bh", .field = "l_bh", .caption = "编号", .fieldType = ftInteger, .key = 1},
        {.column = "l_ztbh", .attribute = "ztbh", .field = "l_ztbh", .caption = "账套", .fieldType = ftInteger,
         .emptyText = "账套不能为空"},
        {.column = "l_gqhybh", .attribute = "gqhybh", .field = "gqhybh", .caption = "合约", .fieldType = ftInteger,
         .emptyText = "合约代码不能为空"},
        {.column = "vc_zqdm", .attribute = "gqdm", .field = "vc_zqdm", .caption = "市场代码", .size = 20, .code = true,
         .emptyText = "合约代码不能为空"},
        {.field = "vc_zqjc", .size = 100, .expression = instrumentName},
        {.field = "vc_hydm", .size = 20, .expression = itemValue(cls, "l_gqhybh", "vc_hydm", "vc_zqdm")},
        {.field = "vc_hymc", .size = 100, .expression = itemValue(cls, "l_gqhybh", "vc_hymc", "vc_zqjc")},
        {.column = "d_rq", .attribute = m.dateAttribute, .field = "d_rq", .caption = m.dateTitle, .fieldType = ftDate,
         .rules = {shownDate(declaredText(QString::fromUtf8(m.dateTitle) + QStringLiteral("格式不正确")))}},
    };
    for (const FlowFigure &f : m.figures) {
        CategoryColumn c{.column = f.column, .attribute = f.attribute, .field = f.field, .caption = f.caption,
                         .fieldType = ftNumeric, .size = 24, .scale = f.scale, .decimals = f.decimals,
                         .optional = !f.required};
        // Only a required figure gets the zero rule; an optional one may be left out or sent as 0.
        // The member's further rules follow it.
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
    // The handling flag declares no request attribute, only its default of "1".
    columns << CategoryColumn{.column = "l_tzlx", .attribute = "tzlx", .field = "l_tzlx", .caption = "投资类型",
                              .fieldType = ftInteger, .emptyText = "投资类型不能为空"}
            << CategoryColumn{.column = "l_clbz", .field = "l_clbz", .caption = "处理标志", .fieldType = ftInteger,
                              .defaultValue = "1"};
    // No ops are declared, so each flow answers to all the standard names, "Gqsg_list" to
    // "Gqsg_Undo". The book is a stored value here and not a key part, as l_bh alone is the key.
    return CategoryDef{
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
                    {.kind = ListFilter::Contains, .attribute = "gqmc", .expression = instrumentName}},
        .methods = m.methods,
        .check = [&cls](StoreContext &ctx, const QHash<QString, QVariant> &record, QString &error) {
            // cls is captured by reference, so the asset class must outlive every declaration
            // built from it.
            return checkFlow(ctx, cls, record, error);
        },
        .title = {.codeField = "vc_hydm", .nameField = "vc_hymc"},
    };
}

// The seven members, each with its figures as its dialog sends them.
const QVector<FlowMember> &flowMembers()
{
    // Built once, on the first call. flowCategories takes begin() and end() from separate calls,
    // which is valid only because both return this same object.
    static const QVector<FlowMember> members = [] {
        const FlowFigure cqje{"en_jg", "cqje", "en_jg", "除权金额", true, 2, "除权金额不能为0"};
        const FlowFigure dzjeEquity{"en_jg", "dzje", "en_jg", "到账金额", true, 2, "到账金额不能为0"};
        const FlowFigure dzje{"en_jg", "cqje", "en_jg", "到账金额", true, 2, "到账金额不能为0"};
        // Stored with scale 2 but entered with 0 decimals, so shares are whole.
        const FlowFigure sgsl{"l_ghsl", "sgsl", "l_ghsl", "送股数量", true, 2, "送股数量不能为0", {}, 0};
        const FlowFigure lxOptional{"en_zclx", "lx", "en_zclx", "转出利息", false};
        // Optional in the maturity transfer, where principal, interest and quantity are each
        // required instead.
        const FlowFigure zcje{"en_jg", "cqje", "en_jg", "转出金额", false};
        const FlowFigure bj{"en_zcbj", "bj", "en_zcbj", "转出本金", true, 2, "转出本金不能为0"};
        const FlowFigure lx{"en_zclx", "lx", "en_zclx", "转出利息", true, 2, "转出利息不能为0"};
        // Together with the zero rule this admits quantities above 0 up to the limit: -5 breaks
        // the first rule here, 1000000000000 the second.
        const FlowFigure sl{"l_ghsl", "l_ghsl", "l_ghsl", "转出数量", true, 2, "转出数量不能为0",
                            {{.kind = ValueRule::Positive, .message = "转出数量不能为负数"},
                             {.kind = ValueRule::AtMost, .message = "转出数量不能大于999999999999.99",
                              .limit = "999999999999.99"}}};
        // Values are positional, so reordering the fields of FlowMember or FlowFigure would shift
        // them. The first row spells out true for the currency just to reach its methods.
        return QVector<FlowMember>{
            {2312, "Gqhlcq", "cqrq", "除权日期", {cqje}, true, {{"getGqhybh", contractNumber}}},
            {2313, "Gqhldz", "dzrq", "到账日期", {dzjeEquity}},
            {2314, "Gqsg", "fhrq", "分红日期", {sgsl}, false},
            {2322, "Zqsyzc", "cqrq", "除权日期", {cqje, lxOptional}},
            {2323, "Zqsydz", "cqrq", "到账日期", {dzje}},
            {2324, "Zqdqzc", "cqrq", "除权日期", {zcje, bj, lx, sl}},
            {2325, "Zqdq", "cqrq", "到账日期", {dzje}},
        };
    }();
    return members;
}

} // namespace

QVector<CategoryDef> flowCategories()
{
    QVector<CategoryDef> list;
    for (const AssetClass *cls : assetClasses())
        for (int code : cls->flowCodes) {
            const auto m = std::find_if(flowMembers().begin(), flowMembers().end(),
                                        [code](const FlowMember &f) { return f.ywlb == code; });
            // Must come before m is dereferenced: qFatal ends the program, so a class naming an
            // undeclared code stops it here.
            if (m == flowMembers().end())
                qFatal("Flow %d has no member declared", code);
            list << flowCategory(*cls, *m);
        }
    return list;
}
