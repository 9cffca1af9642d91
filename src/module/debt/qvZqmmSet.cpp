/*
 * Describes debt trades in one TMmKind shared by both directions and runs the common trade dialog
 * from it. The constructor passes the kind to TMmSetFrm and then looks up the interest controls by
 * the names the kind gives them. The functions at the end forward to the shared dialog templates
 * with IsBuy as the direction.
 */
#include "qvZqmmSet.h"

#include <kit/Tzlx.h>

#include <controls/currencyedit.h>
#include <controls/qvcontrols.h>

const TMmKind &TZqmmSet::DebtTrades()
{
    // The lambda runs once, on the first call; later calls return the same object, so references
    // to it stay valid.
    static const TMmKind kind = [] {
        TMmKind k;
        k.KindName = QStringLiteral("债权");
        k.Methods = QStringLiteral("Zqmm");
        k.ItemMethod = QStringLiteral("Hydm_Zq_List");
        k.LayoutSwitch = QStringLiteral("FBZQZQDMQFHY");
        k.Types = Tzlx::DebtTrades;
        k.BuyYwlb = 11102;
        k.SellYwlb = 11103;
        k.Client = QSize(586, 285);
        //          book name market   price amount interest
        // rows:      60   89   119     149   179   209
        k.Rows[0] = 60, k.Rows[1] = 89, k.Rows[2] = 119;
        k.LabelX[0] = 22, k.LabelX[1] = 294;
        k.BoxX[0] = 97, k.BoxX[1] = 381;
        // The accrued interest paid or received: entered freely, no part of
        // the amount rule; the investment type to its right.
        k.Figures = TradeFigures(k, 149, 179);
        // Appended after the figures of TradeFigures, so interest comes last. The box covers 97 to
        // 234; with the gap of 1 and a currency width of 39 the row ends at 274, left of the type
        // label at 294.
        k.Figures << TItemFigure{.Label = "lblLX", .Caption = "利息", .LabelX = 22, .Y = 209, .Box = "edtLX",
                                 .BoxX = 97, .Width = 137, .Decimals = 2, .Display = ",0.00##;-,0.00##",
                                 .MaxLength = 24, .Currency = "edtLXBZ", .Field = "EN_MRLX", .Attribute = "lx",
                                 .ZeroMessage = "", .Title = "利息", .ListWidth = 0, .RightAligned = false,
                                 .ListFormat = "", .SheetColumn = 7, .SellField = "EN_MCLX", .CurrencyGap = 1,
                                 .CurrencyWidth = 39};
        k.TypeLabelX = 294, k.TypeY = 209, k.TypeBoxX = 381;
        k.ItemDropDownList = true;
        k.MarketCodeWidth = 81;
        k.TypeChoices = QStringLiteral("持有至到期投资、交易性金融资产、可供出售金融资产、贷款和应收款项、持有金融资产、"
                                       "持有待售金融资产");
        k.Import.ItemUnknown = QStringLiteral("没有对应合约代码的债权信息");
        // Follows the interest, which has sheet column 7; another imported figure would move this
        // number too.
        k.Import.TypeColumn = 8;
        return k;
    }();
    return kind;
}

// The names looked up here must equal Label, Box and Currency of the interest figure in
// DebtTrades(). findChild gives null for a name that no child has.
TZqmmSet::TZqmmSet(bool isBuy, QWidget *parent)
    : TMmSetFrm(DebtTrades(), isBuy, parent)
    , lblLX(findChild<TLabel *>(QStringLiteral("lblLX")))
    , edtLX(Figure("edtLX"))
    , edtLXBZ(findChild<TEdit *>(QStringLiteral("edtLXBZ")))
{
}

namespace qvZqmmSet {

bool AddRecord(int Verify, bool IsBuy)
{
    return TCategoryDialog::AddRecord<TZqmmSet>(Verify, IsBuy);
}

bool OpenRecord(int Verify, const Variant &Key, int Mode, bool IsBuy)
{
    return TCategoryDialog::OpenRecord<TZqmmSet>(Verify, Key, Mode, IsBuy);
}

TImportDialogFactory ImportDialog(bool IsBuy)
{
    return ImportDialogOf<TZqmmSet>(IsBuy);
}

} // namespace qvZqmmSet
