/*
 * Builds the column and import instruction declaration of the debt trade list for one direction
 * and passes it to the shared trade list frame. The constructor derives the direction from the
 * category number and gives it to both the declaration and the frame.
 */
#include "qvZqmmForm.h"

#include "qvZqmmSet.h"

namespace {

TListDecl debtTrades(bool isBuy)
{
    TListDecl d = MmListDecl(TZqmmSet::DebtTrades(), isBuy);
    const QString w = TMmKind::DirectionWord(isBuy);
    // The interest follows the fee.
    d.columns.insert(10, TListColumn{isBuy ? "EN_MRLX" : "EN_MCLX", w + "利息", 120, {}, "#,##0.00##"});
    d.instructions[10] = QStringLiteral("第七字段：") + w + QStringLiteral("利息，格式如：1.00");
    d.instructions << QStringLiteral("第八字段：投资类型，格式如：交易性金融资产(可填：持有至到期投资、交易性金融资产、"
                                     "可供出售金融资产、贷款和应收款项、持有金融资产、持有待售金融资产；"
                                     "不核算投资类型时填：金融资产)");
    d.UseDialog<TZqmmSet>(isBuy);
    return d;
}

} // namespace

// Anything but 11102 counts as a sale.
TqvZqmmFrm::TqvZqmmFrm(QWidget *owner, int Ywlb)
    : TMmListFrame(debtTrades(Ywlb == TZqmmSet::DebtTrades().BuyYwlb), TZqmmSet::DebtTrades(),
                   Ywlb == TZqmmSet::DebtTrades().BuyYwlb, owner)
{
}
