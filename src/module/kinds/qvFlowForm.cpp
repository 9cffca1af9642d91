/*
 * Declares the list of flows for one TFlowKind and adapts the general category list to it. The
 * constructor passes the result of FlowListDecl to the base frame, then hides columns and wraps
 * the add and edit handlers the base has set. When the list is requested, PrepareListParams writes
 * the kind's ywlb into the query. The frame keeps the kind by reference and its dialog gets the
 * address, so the TFlowKind must outlive both.
 */
#include "qvFlowForm.h"

#include "FlowSet.h"
#include <kit/Tzlx.h>

#include <framework/dbgrid.h>
#include <hostintf/xmloperator.h>
#include <services/pubutils.h>

TListDecl FlowListDecl(const TFlowKind &kind)
{
    TListDecl decl;
    //                 field     title                        width                 cells             display format  books
    decl.Columns = {
        {"l_ztbh",  "账套",                        146,                  Qt::AlignCenter,  {},             TBookColumn::Books},
        {"d_rq",    kind.DateTitle,                 70,                  Qt::AlignCenter},
        {"vc_zqdm", kind.KindName + "市场代码",    kind.MarketCodeWidth},
        {"vc_zqjc", kind.KindName + "市场名称",    100},
        {"vc_hydm", "合约代码",                     70},
        {"vc_hymc", "合约名称",                    100},
    };
    // The kind's figures follow the fixed columns in their own order; a ListWidth of 0 stands for
    // 64.
    for (const TFlowFigure &f : kind.Figures)
        decl.Columns << TListColumn{f.Field, f.Title, f.ListWidth ? f.ListWidth : 64,
                                    f.RightAligned ? Qt::AlignRight : Qt::Alignment(), QString::fromLatin1(f.ListFormat)};
    // The currency column appears only when the kind pairs vc_jsbz with exactly this edit field.
    if (kind.Pairs.contains(std::pair{QStringLiteral("vc_jsbz"), QStringLiteral("edtJsbz1")}))
        decl.Columns << TListColumn{"vc_jsbz", "结算币种", 60, Qt::AlignCenter};
    decl.Columns << TListColumn{"l_tzlx", "投资类型", 100, Qt::AlignCenter}.Codes(Tzlx::ColumnCodes(kind.Types),
                                                                             Tzlx::ColumnCaptions(kind.Types))
                 << TListColumn{"l_clbz", "处理标志", 64, Qt::AlignCenter}.Codes({"1", "2"}, {"手工", "自动"})
                 << TListColumn{"l_bh", "编号", 30};
    decl.LookField = QStringLiteral("l_bh");
    decl.RangeField = QStringLiteral("d_rq");
    // The four are book, date, market code and market name; a column inserted among them changes
    // what stays frozen.
    decl.FrozenColumns = 4;
    // The kind's method prefix must match the store's names, as the three calls differ only in
    // their suffix.
    decl.ListMethod = kind.Methods + QStringLiteral("_list");
    decl.DeleteMethod = kind.Methods + QStringLiteral("_Del");
    decl.UndoMethod = kind.Methods + QStringLiteral("_Undo");
    decl.KeyTemplate = QStringLiteral("<Params l_bh=\"%s\" Verify=\"%d\"/>");
    decl.Title = kind.Name;
    decl.UndoQuestion = QStringLiteral("请确认撤销所做操作");
    decl.UndoQuestionCaption = QStringLiteral("确认");
    decl.Instructions = QStringList{QString(), QStringLiteral("自动导入功能支持导入") + kind.Name, QString(),
                                    QStringLiteral("EXCEL文件---从第二行开始读取数据")}
        + kind.FieldLines;
    decl.UseDialog<TFlowSetFrm>(&kind);
    return decl;
}

TFlowListFrame::TFlowListFrame(const TFlowKind &kind, QWidget *owner)
    : TCategoryListFrame(FlowListDecl(kind), owner)
    , Kind(kind)
{
    // The number column is hidden, not removed, because LookField names it as the row's key.
    if (TColumnEh *column = FindColumn(QStringLiteral("l_bh"), false))
        column->SetVisible(false);
    // An add and an edit reload the list whatever the dialog's outcome (the
    // base frame reloads once more after OK).
    OnAddNode = [this, add = OnAddNode](Variant &NodeID) {
        // The captured add is the handler copied before the assignment; calling OnAddNode here
        // would recurse without end.
        const bool ok = add(NodeID);
        RefreshList();
        return ok;
    };
    OnEditNode = [this, edit = OnEditNode](const Variant &NodeID) {
        const bool ok = edit(NodeID);
        RefreshList();
        return ok;
    };
    // Only the exact text "0" hides the two contract columns; another value leaves them shown.
    if (ReadSysParam(0, kind.LayoutSwitch, QString()) == QLatin1String("0"))
        for (const char *field : {"vc_hydm", "vc_hymc"})
            if (TColumnEh *column = FindColumn(QString::fromLatin1(field), false))
                column->SetVisible(false);
}

bool TFlowListFrame::PrepareListParams(QString &Xml)
{
    // A document that does not load is sent unchanged.
    TXMLOperator doc(Xml);
    if (doc.SetElement(QString(), {QStringLiteral("ywlb")}, {Variant(QString::number(Kind.Ywlb))}))
        Xml = doc.xml();
    // The answer is true even when ywlb could not be set.
    return true;
}
