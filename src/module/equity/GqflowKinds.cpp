/*
 * Describes three equity dividend flows as TFlowKind records and finds them by category number.
 * Each record is built in layers: equityFlow sets what all three share, withAmount adds the amount
 * and currency for the two cash flows, and the flow's own function adds its request templates. The
 * share flow skips withAmount and declares a count instead. Later layers read or append to what
 * earlier ones set, so their order matters. Each record is built on first use and then shared by
 * reference.
 */
#include "GqflowKinds.h"

// The equity dividend flows as members of the flow design.
#include <kinds/FlowSet.h>
#include <kit/Tzlx.h>
#include <kinds/qvFlowForm.h>

namespace {

// Numbered as the fifth field in its own text, so it has to be appended after the three lines of
// equityFlow and the line of the figure.
const QString kTypeLine = QStringLiteral("第五字段：投资类型，格式如：交易性金融资产(可填：交易性金融资产、可供出售金融资产；"
                                         "不核算投资类型时填：金融资产)");

// What the three members share: the rows, the contract list, the types.
TFlowKind equityFlow(int ywlb, const char *name, const char *methods, const char *date, const char *dateAttribute,
                     const char *picker)
{
    // Name and date hold Chinese text and are decoded as UTF-8; methods and dateAttribute go
    // through Latin-1 and must stay plain ASCII.
    TFlowKind k;
    k.Ywlb = ywlb;
    k.Name = QString::fromUtf8(name);
    k.Methods = QString::fromLatin1(methods);
    k.KindName = QStringLiteral("股权");
    k.ItemMethod = QStringLiteral("Hydm_Wss_List");
    k.LayoutSwitch = QStringLiteral("FBZQGQDMQFHY");
    k.Types = Tzlx::EquityFlows;
    k.Client = QSize(614, 231);
    k.Rows[0] = 60, k.Rows[1] = 90, k.Rows[2] = 120;
    k.LabelX[0] = 23, k.LabelX[1] = 299;
    k.BoxX[0] = 100, k.BoxX[1] = 384;
    k.DateTitle = QString::fromUtf8(date);
    // Derived from the title just set: 除权日期 gives the caption 除权日期＊. The import line for the third
    // field uses the same title, so DateTitle must be set before both.
    k.DateCaption = k.DateTitle + QStringLiteral("＊");
    k.DateAttribute = QString::fromLatin1(dateAttribute);
    k.DatePicker = picker;
    k.TypeLabelX = 299, k.TypeY = 150, k.TypeBoxX = 384;
    k.FocusProblems = false;
    // The import names the contract through getGqhybh, once the row's other
    // cells passed, and says what is wrong in words of its own.
    k.RowErrorPrefix = QStringLiteral("读取失败：导入数据中第");
    k.RowErrorInfix = QStringLiteral("行的");
    k.RowBookRefused = QStringLiteral("账套编号不存在或没有权限");
    k.RowBookEmpty = QStringLiteral("账套编号不能为空");
    k.Import.ItemEmpty = QStringLiteral("合约代码不能为空");
    k.Import.ItemNumberMethod = QStringLiteral("getGqhybh");
    k.Import.ItemUnknown = QStringLiteral("合约代码对应的合约信息不存在");
    k.Import.BlankDate = TBlankDate::Malformed;
    k.Import.ZeroFigureMalformed = true;
    k.Import.TypeMalformed = QStringLiteral("投资类型格式不正确");
    // Just the first three lines, common to all three flows; the fourth depends on the figure and
    // is appended by withAmount or Gqsg.
    k.FieldLines = {QStringLiteral("第一字段：账套编号，格式如：1000， 不可为空"),
                    QStringLiteral("第二字段：合约代码，格式如：HY0001， 不可为空"),
                    QStringLiteral("第三字段：") + k.DateTitle + QStringLiteral("，格式如：20200101， 不可为空")};
    return k;
}

// An amount with its currency (除权金额, 到账金额).
TFlowKind withAmount(TFlowKind k, const char *title, const char *attribute)
{
    // One title feeds the caption, the zero message, the list title and the import line: 除权金额
    // gives 除权金额＊, 除权金额不能为0 and the text of the fourth field, which agrees with SheetColumn 4.
    const QString t = QString::fromUtf8(title);
    k.Figures = {{.Label = "Label3", .Caption = t + "＊", .LabelX = 23, .Y = 150, .Box = "edtJE", .BoxX = 100,
                  .Width = 137, .Decimals = 2, .Display = ",0.00;-,0.00", .MaxLength = 18, .Currency = "edtJsbz1",
                  .Field = "en_jg", .Attribute = QString::fromLatin1(attribute), .ZeroMessage = t + "不能为0",
                  .Title = t, .ListWidth = 100, .RightAligned = true, .ListFormat = "#,##0.00", .SheetColumn = 4}};
    // Pairs record fields with control names. The en_jg and vc_jsbz entries repeat the box and
    // currency names of the figure above, and the date entry reads DatePicker, which equityFlow
    // must have set already.
    k.Pairs = {{"l_ztbh", "cmbZT"},   {"gqhybh", "cbbHydm"},
               {"vc_zqjc", "edtGqmc"}, {"vc_zqdm", "edtGQDM"},
               {"vc_hymc", "edtHYMC"}, {"d_rq", QString::fromLatin1(k.DatePicker)},
               {"en_jg", "edtJE"},     {"vc_jsbz", "edtJsbz1"},
               {"l_tzlx", "cbbTzlx"}};
    k.FieldLines << QStringLiteral("第四字段：") + t + QStringLiteral("，格式如：100.00， 不可为空") << kTypeLine;
    return k;
}

} // namespace

namespace GqflowKinds {

const TFlowKind &Gqhlcq()
{
    static const TFlowKind kind = [] {
        TFlowKind k = withAmount(equityFlow(2312, "股权红利除权信息", "Gqhlcq", "除权日期", "cqrq", "dtpCqrq"), "除权金额", "cqje");
        // The placeholders are positional: book, contract, currency, equity code, date, amount,
        // type, Verify. The edit template puts the record number first and keeps the rest in this
        // order. The attributes cqrq and cqje are the names passed to equityFlow and withAmount
        // above.
        k.AddTemplate = QStringLiteral(R"(<param  ztbh = "%s"  gqhybh="%s"    jsbz="%s"      gqdm="%s" cqrq="%s"    cqje="%s"      tzlx = "%s"    Verify = "%d" />)");
        k.EditTemplate = QStringLiteral(R"(<param  l_bh="%d"    ztbh="%s"      gqhybh="%s"    jsbz="%s"      gqdm="%s" cqrq="%s"    cqje="%s"      tzlx = "%s"    Verify = "%d" />)");
        k.MarketCodeWidth = 83;
        return k;
    }();
    return kind;
}

const TFlowKind &Gqhldz()
{
    static const TFlowKind kind = [] {
        TFlowKind k = withAmount(equityFlow(2313, "股权红利到账信息", "Gqhldz", "到账日期", "dzrq", "dtpDzrq"), "到账金额", "dzje");
        // Same order as in Gqhlcq, with dzrq and dzje as the date and amount attributes.
        k.AddTemplate = QStringLiteral(R"(<param  ztbh = "%s"  gqhybh="%s"    jsbz="%s"      gqdm="%s" dzrq="%s"    dzje="%s"      tzlx = "%s"    Verify = "%d" />)");
        k.EditTemplate = QStringLiteral(R"(<param  l_bh="%d"    ztbh="%s"      gqhybh="%s"    jsbz="%s"      gqdm="%s" dzrq="%s"    dzje="%s"      tzlx = "%s"    Verify = "%d" />)");
        k.MarketCodeWidth = 80;
        return k;
    }();
    return kind;
}

const TFlowKind &Gqsg()
{
    static const TFlowKind kind = [] {
        TFlowKind k = equityFlow(2314, "股权送股信息", "Gqsg", "分红日期", "fhrq", "dtpFhrq");
        // A share count: whole numbers (a typed "." is discarded), no currency.
        k.Figures = {{.Label = "Label3", .Caption = "送股数量＊", .LabelX = 23, .Y = 150, .Box = "edtSGSL", .BoxX = 100,
                      .Width = 177, .Decimals = 0, .Display = "#,##0;-#,##0", .MaxLength = 21, .Currency = nullptr,
                      .Field = "l_ghsl", .Attribute = "sgsl", .ZeroMessage = "送股数量不能为0", .Title = "送股数量",
                      .ListWidth = 100, .RightAligned = false, .ListFormat = "#,##0", .SheetColumn = 4}};
        // Without a currency there is no vc_jsbz pair here and no jsbz in the templates below,
        // which leaves seven placeholders for adding and eight for editing.
        k.Pairs = {{"l_ztbh", "cmbZT"},   {"gqhybh", "cbbHydm"}, {"vc_zqjc", "edtGqmc"}, {"vc_zqdm", "edtGQDM"},
                   {"vc_hymc", "edtHYMC"}, {"d_rq", "dtpFhrq"},   {"l_ghsl", "edtSGSL"},  {"l_tzlx", "cbbTzlx"}};
        k.AddTemplate = QStringLiteral(R"(<param  ztbh = "%s"  gqhybh="%s"    gqdm="%s" fhrq="%s"    sgsl="%s"      tzlx = "%s"    Verify = "%d" />)");
        k.EditTemplate = QStringLiteral(R"(<param  l_bh="%d"    ztbh="%s"      gqhybh="%s"    gqdm="%s" fhrq="%s"    sgsl="%s"      tzlx = "%s"    Verify = "%d" />)");
        k.Import.ItemUnknown = QStringLiteral("股合约代码对应的合约信息不存在");
        k.MarketCodeWidth = 82;
        k.FieldLines << QStringLiteral("第四字段：送股数量，格式如：100， 不可为空") << kTypeLine;
        return k;
    }();
    return kind;
}

// Gives the record of a category, for example Gqhldz for 2313, or null for a number that is none
// of the three, so callers must check. The first call builds all three records, whichever is asked
// for. The pointer refers to a static object and is not to be freed.
const TFlowKind *Of(int Ywlb)
{
    for (const TFlowKind *k : {&Gqhlcq(), &Gqhldz(), &Gqsg()})
        if (k->Ywlb == Ywlb)
            return k;
    return nullptr;
}

} // namespace GqflowKinds
