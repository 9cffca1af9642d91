// The debt income and maturity flows as members of the flow design.
#include "ZqflowKinds.h"

#include <kinds/FlowSet.h>
#include <kit/Tzlx.h>

namespace {

// Begins at "字段" because each user puts the ordinal in front: received() adds "第五", Zqsyzc "第六"
// and Zqdqzc "第八". The ordinal has to agree with that member's Import.TypeColumn (5, 6 and 8).
const QString kTypeLine = QStringLiteral(
    "字段：投资类型，格式如：交易性金融资产(可填：持有至到期投资、交易性金融资产、可供出售金融资产、贷款和应收款项、持有金融资产、"
    "持有待售金融资产；不核算投资类型时填：金融资产)");

// What the four members share: the first three rows, the debt contract
// list, the types, the trade-style reader.
TFlowKind debtFlow(int ywlb, const char *name, const char *methods, const char *date, QSize client)
{
    // Leaves Figures, the type's position, Import.TypeColumn, both templates and MarketCodeWidth
    // for the caller. A new member has to set these itself or start from received(), which fills
    // all of them but MarketCodeWidth.
    TFlowKind k;
    k.Ywlb = ywlb;
    // The name and the date title hold Chinese text and need UTF-8 decoding; the method stem is
    // plain ASCII, so Latin-1 is enough for it.
    k.Name = QString::fromUtf8(name);
    k.Methods = QString::fromLatin1(methods);
    k.KindName = QStringLiteral("债权");
    k.ItemMethod = QStringLiteral("Hydm_Zq_List");
    k.LayoutSwitch = QStringLiteral("FBZQZQDMQFHY");
    k.Types = Tzlx::DebtFlows;
    k.Client = client;
    k.Rows[0] = 60, k.Rows[1] = 90, k.Rows[2] = 120;
    k.LabelX[0] = 23, k.LabelX[1] = 299;
    k.BoxX[0] = 100, k.BoxX[1] = 384;
    // Kept without the star because the import help below reuses it; the star that marks a
    // required box goes into the caption alone.
    k.DateTitle = QString::fromUtf8(date);
    k.DateCaption = k.DateTitle + QStringLiteral("＊");
    k.DateAttribute = QStringLiteral("cqrq");
    k.DatePicker = "dtpCqrq";
    k.TypeRequired = QStringLiteral("投资类型不能为空");
    k.FocusProblems = false;
    // A flow's day is never guessed: a blank or unreadable date is refused.
    k.Import.ItemUnknown = QStringLiteral("没有对应合约代码的债权信息");
    k.Import.BlankDate = TBlankDate::Required;
    // Help for sheet columns 1 to 3. Callers append their lines from the fourth field on, in
    // column order, which is why amount() reads from SheetColumn 4.
    k.FieldLines = {QStringLiteral("第一字段：账套编号，格式如：1000， 不可为空"),
                    QStringLiteral("第二字段：合约代码，格式如：HY0001， 不可为空"),
                    QStringLiteral("第三字段：") + k.DateTitle + QStringLiteral("，格式如：20200101， 不可为空")};
    // Record field to control name. The entry en_jg/edtJE repeats the Field and Box that amount()
    // declares, so a rename has to be made in both places; members with further figures append the
    // pairs for their own boxes.
    k.Pairs = {{"l_ztbh", "cmbZT"},   {"gqhybh", "cbbHydm"}, {"vc_zqjc", "edtGqmc"}, {"vc_zqdm", "edtGQDM"},
               {"vc_hymc", "edtHYMC"}, {"d_rq", "dtpCqrq"},   {"en_jg", "edtJE"},     {"vc_jsbz", "edtJsbz1"},
               {"l_tzlx", "cbbTzlx"}};
    return k;
}

// Builds the figure that all four members list first. With required, "到账金额" becomes the caption
// "到账金额＊" and the message "到账金额不能为0"; without it the caption has no star and the message stays
// null, so a zero amount has no message to show.
TFlowFigure amount(const char *title, bool required, int y)
{
    const QString t = QString::fromUtf8(title);
    // Designated initializers must follow the order in which TFlowFigure declares its members, so
    // a new one goes in at its declared place, not at the end.
    return {.Label = "Label3", .Caption = required ? t + "＊" : t, .LabelX = 23, .Y = y, .Box = "edtJE", .BoxX = 100,
            .Width = 137, .Decimals = 2, .Display = ",0.00;-,0.00", .MaxLength = 18, .Currency = "edtJsbz1",
            .Field = "en_jg", .Attribute = "cqje", .ZeroMessage = required ? t + "不能为0" : QString(), .Title = t,
            .ListWidth = 100, .RightAligned = true, .ListFormat = "#,##0.00", .SheetColumn = 4};
}

// The income and maturity received: the amount, the type on its right.
TFlowKind received(int ywlb, const char *name, const char *methods)
{
    TFlowKind k = debtFlow(ywlb, name, methods, "到账日期", QSize(614, 225));
    k.Figures = {amount("到账金额", true, 150)};
    // The amount takes the left half of the row at y 150, which leaves the right half of that row
    // to the type.
    k.TypeLabelX = 299, k.TypeY = 150, k.TypeBoxX = 383;
    // The type follows the amount's column 4, and the "第五" help line below says the same to the
    // user.
    k.Import.TypeColumn = 5;
    // The placeholders are positional, and the attribute names repeat those declared above: cqrq
    // is DateAttribute and cqje the amount's Attribute. The edit form differs by the leading l_bh,
    // a %d where most others are %s.
    k.AddTemplate = QStringLiteral(R"(<param  ztbh = "%s"  gqhybh="%s" jsbz="%s"  gqdm="%s"      ywlb="%s" cqrq="%s"    cqje="%s"   tzlx = "%s"    Verify = "%d" />)");
    k.EditTemplate = QStringLiteral(R"(<param  l_bh="%d"    ztbh="%s"      gqhybh="%s"    jsbz="%s"      gqdm="%s"     ywlb="%s" cqrq="%s"    cqje="%s"      tzlx = "%s"    Verify = "%d" />)");
    k.FieldLines << QStringLiteral("第四字段：到账金额，格式如：100.00， 不可为空") << QStringLiteral("第五") + kTypeLine;
    return k;
}

} // namespace

namespace ZqflowKinds {

const TFlowKind &Zqsyzc()
{
    // Built on the first call and kept until the program ends, so references and the pointers Of()
    // hands out stay valid. Initialization of a local static runs once even when threads race for
    // it.
    static const TFlowKind kind = [] {
        TFlowKind k = debtFlow(2322, "债权流水收益转出信息", "Zqsyzc", "除权日期", QSize(614, 257));
        // The amount is required and the interest is not: its caption has no star and its
        // ZeroMessage is empty. Both stand on the row at y 150, and they read sheet columns 4 and
        // 5.
        k.Figures = {amount("除权金额", true, 150),
                     {.Label = "lblLX", .Caption = "转出利息", .LabelX = 299, .Y = 150, .Box = "edtLX", .BoxX = 383,
                      .Width = 124, .Decimals = 2, .Display = ",0.00;-,0.00", .MaxLength = 24, .Currency = "edtJsbz2",
                      .Field = "en_zclx", .Attribute = "lx", .ZeroMessage = QString(), .Title = "转出利息", .ListWidth = 0,
                      .RightAligned = false, .ListFormat = "#,##0.00", .SheetColumn = 5, .FormatOnEditing = true}};
        // vc_jsbz is already paired with edtJsbz1 in debtFlow(). Pairing it again with edtJsbz2
        // puts the same currency beside the interest box.
        k.Pairs << std::pair{QStringLiteral("en_zclx"), QStringLiteral("edtLX")}
                << std::pair{QStringLiteral("vc_jsbz"), QStringLiteral("edtJsbz2")};
        // The interest occupies the place that received() gives the type, so the type moves down a
        // row to y 180, and the client height is 257 instead of 225.
        k.TypeLabelX = 23, k.TypeY = 180, k.TypeBoxX = 101;
        k.Import.TypeColumn = 6;
        // Has lx between cqje and tzlx, the one addition to the templates in received().
        k.AddTemplate = QStringLiteral(R"(<param  ztbh = "%s"  gqhybh="%s" jsbz="%s"  gqdm="%s"      ywlb="%s" cqrq="%s"    cqje="%s"   lx="%s"    tzlx = "%s"    Verify = "%d" />)");
        k.EditTemplate = QStringLiteral(R"(<param  l_bh="%d"    ztbh="%s"      gqhybh="%s"    jsbz="%s"      gqdm="%s"     ywlb="%s" cqrq="%s"    cqje="%s"      lx="%s"        tzlx = "%s"    Verify = "%d" />)");
        k.MarketCodeWidth = 78;
        k.FieldLines << QStringLiteral("第四字段：除权金额，格式如：100.00， 不可为空")
                     << QStringLiteral("第五字段：转出利息，格式如：1.00") << QStringLiteral("第六") + kTypeLine;
        return k;
    }();
    return kind;
}

const TFlowKind &Zqsydz()
{
    static const TFlowKind kind = [] {
        // Same rows, figure, columns and templates as Zqdq; the two differ in code, name, method
        // stem and MarketCodeWidth.
        TFlowKind k = received(2323, "债权流水收益到账信息", "Zqsydz");
        k.MarketCodeWidth = 80;
        return k;
    }();
    return kind;
}

const TFlowKind &Zqdqzc()
{
    static const TFlowKind kind = [] {
        TFlowKind k = debtFlow(2324, "债权流水到期转出信息", "Zqdqzc", "除权日期", QSize(614, 297));
        // Rows here are 32 apart instead of 30: 60, 92, 124, then 156 and 188 for the figures and
        // 220 for the type. Changing the pitch means changing all of them.
        k.Rows[1] = 92, k.Rows[2] = 124;
        k.BoxX[1] = 386;
        // Amount, principal, interest, quantity: the order of the checks and the list.
        const auto figure = [](const char *label, const char *caption, int x, int y, const char *box, int boxX,
                               const char *currency, const char *field, const char *attribute, const char *title,
                               int column) {
            const QString t = QString::fromUtf8(title);
            // A figure with a currency box gets width 137 to leave room for it, one without gets
            // 150. ZeroMessage is set unconditionally, so principal, interest and quantity all
            // carry a text for a zero value.
            return TFlowFigure{.Label = label, .Caption = QString::fromUtf8(caption), .LabelX = x, .Y = y, .Box = box,
                               .BoxX = boxX, .Width = currency ? 137 : 150, .Decimals = 2, .Display = ",0.00;-,0.00", .MaxLength = 24,
                               .Currency = currency, .Field = QString::fromLatin1(field),
                               .Attribute = QString::fromLatin1(attribute), .ZeroMessage = t + "不能为0", .Title = t,
                               .ListWidth = 0, .RightAligned = false, .ListFormat = "#,##0.00", .SheetColumn = column,
                               .FormatOnEditing = true};
        };
        // Passes no currency, as a quantity has none, and then replaces the shared defaults that
        // do not suit it, including the width of 150 the lambda chose.
        TFlowFigure quantity = figure("Label7", "转出数量＊", 299, 188, "EdtSl", 386, nullptr, "l_ghsl", "l_ghsl", "转出数量", 7);
        quantity.Width = 177;
        quantity.MaxLength = 18;
        quantity.ListWidth = 100;
        quantity.RightAligned = true;
        quantity.FormatOnEditing = false;
        // Given as text, which keeps the limit exact: twelve digits before the point and the two
        // decimals of the figure.
        quantity.Max = "999999999999.99";
        // The entries run through sheet columns 4, 5, 6 and 7 in turn; the type follows in column
        // 8.
        k.Figures = {amount("转出金额", false, 156),
                     figure("Label6", "转出本金＊", 299, 156, "edtbj", 386, "edtJsbz3", "en_zcbj", "bj", "转出本金", 5),
                     figure("lblLX", "转出利息＊", 23, 188, "edtLX", 100, "edtJsbz2", "en_zclx", "lx", "转出利息", 6),
                     quantity};
        // Two more boxes receive vc_jsbz here, so one currency field fills edtJsbz1, edtJsbz2 and
        // edtJsbz3.
        k.Pairs << std::pair{QStringLiteral("en_zclx"), QStringLiteral("edtLX")}
                << std::pair{QStringLiteral("vc_jsbz"), QStringLiteral("edtJsbz2")}
                << std::pair{QStringLiteral("en_zcbj"), QStringLiteral("edtbj")}
                << std::pair{QStringLiteral("vc_jsbz"), QStringLiteral("edtJsbz3")}
                << std::pair{QStringLiteral("l_ghsl"), QStringLiteral("EdtSl")};
        k.TypeLabelX = 23, k.TypeY = 220, k.TypeBoxX = 100;
        k.Import.TypeColumn = 8;
        k.Shift = 32, k.Shrink = 34;
        // The attributes do not follow the order of Figures: lx stands before bj, and l_ghsl comes
        // last, after Verify.
        k.AddTemplate = QStringLiteral(R"(<param  ztbh = "%s"  gqhybh="%s" jsbz="%s"  gqdm="%s"      ywlb="%s" cqrq="%s"    cqje="%s"   lx="%s"    bj="%s"        tzlx = "%s"    Verify = "%d" l_ghsl= "%s"/>)");
        k.EditTemplate = QStringLiteral(R"(<param  l_bh="%d"    ztbh="%s"      gqhybh="%s"    jsbz="%s"      gqdm="%s"     ywlb="%s" cqrq="%s"    cqje="%s"      lx="%s"        bj="%s"        tzlx = "%s"   Verify = "%d" l_ghsl= "%s"/>)");
        k.MarketCodeWidth = 82;
        k.FieldLines << QStringLiteral("第四字段：转出金额，格式如：100.00") << QStringLiteral("第五字段：转出本金，格式如：90.00， 不可为空")
                     << QStringLiteral("第六字段：转出利息，格式如：10.00， 不可为空")
                     << QStringLiteral("第七字段：转出数量，格式如：100.00， 不可为空") << QStringLiteral("第八") + kTypeLine;
        return k;
    }();
    return kind;
}

const TFlowKind &Zqdq()
{
    static const TFlowKind kind = [] {
        TFlowKind k = received(2325, "债权流水到期信息", "Zqdq");
        k.MarketCodeWidth = 81;
        return k;
    }();
    return kind;
}

const TFlowKind *Of(int Ywlb)
{
    // The list calls all four functions before the first comparison, so the first lookup builds
    // every kind. Of(2324) passes over 2322 and 2323 and returns the address of the static inside
    // Zqdqzc().
    for (const TFlowKind *k : {&Zqsyzc(), &Zqsydz(), &Zqdqzc(), &Zqdq()})
        if (k->Ywlb == Ywlb)
            return k;
    return nullptr;
}

} // namespace ZqflowKinds
