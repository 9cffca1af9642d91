/*
 * Builds the equity trade list for one direction, chosen by comparing the category code with the
 * kind's buy code: 1102 buys, any other code sells.
 */
#include "qvGqmmForm.h"

#include "qvGqmmSet.h"

namespace {

TListDecl equityTrades(bool isBuy)
{
    TListDecl d = MmListDecl(TGqmmSet::EquityTrades(), isBuy);
    d.UseDialog<TGqmmSet>(isBuy);
    return d;
}

} // namespace

TqvGqmmFrm::TqvGqmmFrm(QWidget *owner, int Ywlb)
    : TMmListFrame(equityTrades(Ywlb == TGqmmSet::EquityTrades().BuyYwlb), TGqmmSet::EquityTrades(),
                   Ywlb == TGqmmSet::EquityTrades().BuyYwlb, owner)
{
}
