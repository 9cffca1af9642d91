#include "qvGqmmSet.h"

#include <kinds/Tzlx.h>

const TMmKind &TGqmmSet::EquityTrades()
{
    static const TMmKind kind{
        .Name = QStringLiteral("股权"),
        .Methods = QStringLiteral("Gqmm"),
        .ItemMethod = QStringLiteral("Hydm_Wss_List"),
        .LayoutSwitch = QStringLiteral("FBZQGQDMQFHY"),
        .Types = Tzlx::EquityTrades,
        .BuyYwlb = 1102,
        .Client = QSize(600, 303),
        .Rows = {59, 92, 125, 154, 186, 215},
        .LabelX = {22, 299},
        .BoxX = {100, 384},
        .MarketCodeWidth = 95,
    };
    return kind;
}

TGqmmSet::TGqmmSet(bool isBuy, QWidget *parent)
    : TMmSetFrm(EquityTrades(), isBuy, parent)
{
    FormCreate(this);
}

namespace qvGqmmSet {

bool AddRecord(int Verify, bool IsBuy)
{
    return TCategoryDialog::AddRecord<TGqmmSet>(Verify, IsBuy);
}

bool OpenRecord(int Verify, const Variant &Key, int Mode, bool IsBuy)
{
    return TCategoryDialog::OpenRecord<TGqmmSet>(Verify, Key, Mode, IsBuy);
}

TImportDialogFactory ImportDialog(bool IsBuy)
{
    return ImportDialogOf<TGqmmSet>(IsBuy);
}

} // namespace qvGqmmSet
