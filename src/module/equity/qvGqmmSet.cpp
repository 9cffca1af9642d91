/*
 * Describes the equity trade dialog, one class for buying and selling, as a TMmKind. The functions
 * in qvGqmmSet forward IsBuy to the constructor, which passes it to TMmSetFrm with the shared
 * kind.
 */
#include "qvGqmmSet.h"

#include <kit/Tzlx.h>

const TMmKind &TGqmmSet::EquityTrades()
{
    // The lambda lets the position arrays be filled element by element and still runs only once,
    // on the first call.
    static const TMmKind kind = [] {
        TMmKind k;
        k.KindName = QStringLiteral("股权");
        k.Methods = QStringLiteral("Gqmm");
        k.ItemMethod = QStringLiteral("Hydm_Wss_List");
        k.LayoutSwitch = QStringLiteral("FBZQGQDMQFHY");
        k.Types = Tzlx::EquityTrades;
        k.BuyYwlb = 1102;
        k.SellYwlb = 1103;
        k.Client = QSize(600, 303);
        //          book name market   price amount type
        // rows:      59   92   125     154   186   215
        k.Rows[0] = 59, k.Rows[1] = 92, k.Rows[2] = 125;
        k.LabelX[0] = 22, k.LabelX[1] = 299;
        k.BoxX[0] = 100, k.BoxX[1] = 384;
        // TradeFigures gets k as filled so far, with 154 and 186 as the price and amount rows;
        // fields set below this line are not yet in it.
        k.Figures = TradeFigures(k, 154, 186);
        k.TypeLabelX = 22, k.TypeY = 215, k.TypeBoxX = 100;
        k.ItemDropDownList = true;
        k.MarketCodeWidth = 95;
        k.TypeChoices = QStringLiteral("交易性金融资产、可供出售金融资产、持有待售金融资产");
        k.Import.ItemUnknown = QStringLiteral("没有对应合约代码的股权信息");
        k.Import.TypeColumn = 7;
        return k;
    }();
    return kind;
}

TGqmmSet::TGqmmSet(bool isBuy, QWidget *parent)
    : TMmSetFrm(EquityTrades(), isBuy, parent)
{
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
