#include "qvZqmmSet.h"

#include <kinds/Tzlx.h>

#include <controls/comboboxvalue.h>
#include <controls/currencyedit.h>
#include <controls/qvcontrols.h>
#include <values/format.h>
#include <workbook/workbook.h>

const TMmKind &TZqmmSet::DebtTrades()
{
    static const TMmKind kind{
        .Name = QStringLiteral("债权"),
        .Methods = QStringLiteral("Zqmm"),
        .ItemMethod = QStringLiteral("Hydm_Zq_List"),
        .LayoutSwitch = QStringLiteral("FBZQZQDMQFHY"),
        .Types = Tzlx::DebtTrades,
        .BuyYwlb = 11102,
        .Client = QSize(586, 285),
        .Rows = {60, 89, 119, 149, 179, 209},
        .LabelX = {22, 294},
        .BoxX = {97, 381},
        .MarketCodeWidth = 81,
    };
    return kind;
}

TZqmmSet::TZqmmSet(bool isBuy, QWidget *parent)
    : TMmSetFrm(DebtTrades(), isBuy, parent)
{
    const TMmKind &k = DebtTrades();
    const int y = k.Rows[5];
    //       kind                   name       caption                 x            y   width
    lblLX   = Place<TLabel>       ("lblLX",   DirectionWord + "利息", k.LabelX[0],  y,    0);
    edtLX   = Place<TCurrencyEdit>("edtLX",   "",                     k.BoxX[0],    y,  137);
    edtLXBZ = Place<TEdit>        ("edtLXBZ", "",                     k.BoxX[0] + 138, y, 39);
    // The investment type moves to the right of the interest.
    Label10->move(k.LabelX[1], y);
    cbbTzlx->move(k.BoxX[1], y);
    edtLX->SetDecimalPlaces(2);
    edtLX->SetDisplayFormat(QStringLiteral(",0.00##;-,0.00##"));
    edtLX->setMaxLength(24);
    FormCreate(this);
}

QList<QWidget *> TZqmmSet::RecordControls() const
{
    QList<QWidget *> controls = TMmSetFrm::RecordControls();
    controls.insert(controls.indexOf(cbbTzlx), edtLX);
    return controls;
}

QStringList TZqmmSet::RecordFields() const
{
    QStringList fields = TMmSetFrm::RecordFields();
    fields.insert(fields.size() - 1, DirectionField("EN_MRLX", "EN_MCLX"));
    return fields;
}

QList<TEdit *> TZqmmSet::CurrencyBoxes() const
{
    return TMmSetFrm::CurrencyBoxes() << edtLXBZ;
}

QList<std::pair<QString, Variant>> TZqmmSet::ExtraFigures() const
{
    return {{QStringLiteral("lx"), Variant(FloatToStr(edtLX->Value()))}};
}

bool TZqmmSet::ReadExtraFigures(QStringList &Errors, const Workbook &Sheet, int Row)
{
    return CellNumber(Errors, Row, Sheet.cells(Row, 7), DirectionWord + QStringLiteral("利息"), edtLX);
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
