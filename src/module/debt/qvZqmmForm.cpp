/*
 * Builds the debt trade list for one direction: Ywlb equal to BuyYwlb (11102) means buying, any
 * other value selling.
 */
#include "qvZqmmForm.h"

#include "qvZqmmSet.h"

namespace {

TListDecl debtTrades(bool isBuy)
{
    TListDecl d = MmListDecl(TZqmmSet::DebtTrades(), isBuy);
    d.UseDialog<TZqmmSet>(isBuy);
    return d;
}

} // namespace

TqvZqmmFrm::TqvZqmmFrm(QWidget *owner, int Ywlb)
    : TMmListFrame(debtTrades(Ywlb == TZqmmSet::DebtTrades().BuyYwlb), TZqmmSet::DebtTrades(),
                   Ywlb == TZqmmSet::DebtTrades().BuyYwlb, owner)
{
}
