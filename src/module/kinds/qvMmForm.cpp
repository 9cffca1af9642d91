/*
 * Describes and runs a trade list for one kind and one direction. MmListDecl turns the kind's
 * names, figures and investment types into columns, store method names and import instructions;
 * TMmListFrame passes a finished declaration to its base and then adjusts the live grid and the
 * list request. The two meet only through the caller, so both must be given the same kind and
 * direction: the columns name buy or sell fields, while the request asks for rows by IsBuy.
 */
#include "qvMmForm.h"

#include "MmSet.h"
#include <kit/Tzlx.h>

#include <framework/dbgrid.h>
#include <hostintf/xmloperator.h>
#include <services/pubutils.h>

TListDecl MmListDecl(const TMmKind &kind, bool isBuy)
{
    const QString &n = kind.KindName;
    const QString d = TMmKind::DirectionWord(isBuy);
    // Chooses between the buy and sell field of one column: own("L_MRSL", "L_MCSL") gives L_MRSL
    // in a buy list and L_MCSL in a sell list.
    const auto own = [isBuy](const char *buy, const char *sell) { return QString::fromLatin1(isBuy ? buy : sell); };
    const QString money = QStringLiteral("#,##0.00##");
    TListDecl decl;
    //                 field     title               width                 cells             display format  books
    decl.Columns = {
        {"L_ZTBH",  "账套",              146,                  Qt::AlignLeft,    {},             TBookColumn::Books},
        {"vc_zqdm", n + "市场代码",      kind.MarketCodeWidth},
        {"vc_zqjc", n + "市场名称",      137},
        {"VC_HYDM", "合约代码",           64},
        {"VC_HYMC", "合约名称",          124},
        {"D_RQ",    d + "日期",           86,                  Qt::AlignCenter},
        {"EN_JG",   d + "价格",           80,                  Qt::AlignRight,   money},
        {own("L_MRSL", "L_MCSL"),   d + "数量", 120, {}, QStringLiteral("#,##0.####")},
        {own("EN_MRJE", "EN_MCJE"), d + "金额", 120, {}, money},
        {own("EN_MRSXF", "EN_MCSXF"), "费用",   100, {}, money},
    };
    // The figures after the four every trade has (the debt's interest).
    const QList<TItemFigure> &figures = kind.Figures;
    // Figures 0 to 3 already have fixed columns above, so a kind with four or fewer adds nothing
    // here. A figure without a sell field reads the same field in both directions.
    for (qsizetype i = 4; i < figures.size(); ++i)
        decl.Columns << TListColumn{isBuy || figures[i].SellField.isEmpty() ? figures[i].Field : figures[i].SellField,
                                    d + figures[i].Title, 120, {}, money};
    // Codes and captions are matched by position, so both lists must come from the same
    // kind.Types.
    decl.Columns << TListColumn{"L_TZLX", "投资类型", 139, Qt::AlignLeft}.Codes(Tzlx::ColumnCodes(kind.Types),
                                                                 Tzlx::ColumnCaptions(kind.Types))
                 << TListColumn{"l_clbz", "处理标志", 64, Qt::AlignCenter}.Codes({"1", "2"}, {"手工", "自动"});
    decl.LookField = QStringLiteral("l_bh");
    decl.RangeField = QStringLiteral("d_rq");
    decl.FrozenColumns = 3;
    decl.ListMethod = kind.Methods + QStringLiteral("_list");
    decl.DeleteMethod = kind.Methods + QStringLiteral("_Del");
    decl.UndoMethod = kind.Methods + QStringLiteral("_Undo");
    decl.KeyTemplate = QStringLiteral("<Params bh=\"%s\" Verify=\"%d\"/>");
    // Must be set before Instructions, whose second line is built from it.
    decl.Title = kind.BusinessName(d);
    decl.UndoQuestion = QStringLiteral("请确认撤销所做操作");
    decl.UndoQuestionCaption = QStringLiteral("确认");
    decl.VerifyModes = TVerifyModes(vmUndo) | TBaseListFrame::vmUnVerify;
    decl.Instructions = {
        QString(),
        QStringLiteral("自动导入功能支持导入") + decl.Title,
        QString(),
        QStringLiteral("EXCEL文件---从第二行开始读取数据"),
        QStringLiteral("第一字段：账套编号，格式如：1000, 不可为空"),
        QStringLiteral("第二字段：合约代码，格式如：HY0001， 不可为空"),
        QStringLiteral("第三字段：") + d + QStringLiteral("日期，格式如：20191227"),
        QStringLiteral("第四字段：") + d + QStringLiteral("价格，格式如：1.00，不可为空"),
        QStringLiteral("第五字段：") + d + QStringLiteral("数量，格式如：1.00，不可为空"),
        // A fee of 0 is accepted.
        QStringLiteral("第六字段：") + d + QStringLiteral("费用，格式如：1.00，可为0"),
    };
    // Names the import fields after the sixth. Each figure past the fourth takes one word and the
    // investment type takes the next, so the four words serve kinds of up to seven figures.
    const char *const ordinals[] = {"七", "八", "九", "十"};
    int field = 0;
    for (qsizetype i = 4; i < figures.size(); ++i)
        decl.Instructions << QStringLiteral("第") + QString::fromUtf8(ordinals[field++]) + QStringLiteral("字段：") + d
                                 + figures[i].Title + QStringLiteral("，格式如：1.00");
    // field now stands at the first unused word: with five figures the fifth is 七 and the
    // investment type 八; with four figures the investment type itself is 七.
    decl.Instructions << QStringLiteral("第") + QString::fromUtf8(ordinals[field])
                             + QStringLiteral("字段：投资类型，格式如：交易性金融资产(可填：") + kind.TypeChoices
                             + QStringLiteral("；不核算投资类型时填：金融资产)");
    return decl;
}

TMmListFrame::TMmListFrame(TListDecl decl, const TMmKind &kind, bool isBuy, QWidget *owner)
    : TCategoryListFrame(std::move(decl), owner)
    , IsBuy(isBuy)
    , DirectionWord(TMmKind::DirectionWord(isBuy))
{
    // Runs after the base has taken the declaration, because it hides columns of the grid and
    // leaves the declaration whole. Only the exact value "0" hides them, and a column that is not
    // found is passed over.
    if (ReadSysParam(0, kind.LayoutSwitch, QString()) == QLatin1String("0"))
        for (const char *field : {"VC_HYDM", "VC_HYMC"})
            if (TColumnEh *column = FindColumn(QString::fromLatin1(field), false))
                column->SetVisible(false);
}

bool TMmListFrame::PrepareListParams(QString &Xml)
{
    TXMLOperator doc(Xml);
    // Buy is sent as 1 and sell as 0. Xml is replaced only once the element is set, so a failure
    // leaves the caller's text as it was.
    if (!doc.SetElement(QString(), {QStringLiteral("mmfx")}, {Variant(IsBuy ? 1 : 0)}))
        return false;
    Xml = doc.xml();
    return true;
}
