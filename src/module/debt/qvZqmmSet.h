#pragma once

#include <import/qvDataImportControl.h>
#include <kinds/MmSet.h>

class TCurrencyEdit;
class TEdit;
class TLabel;

// The debt trade dialog (categories 11102 买入 and 11103 卖出): the trade
// dialog of the debt kind plus the accrued interest paid or received, which
// is entered freely and takes no part in the amount rule.
class TZqmmSet : public TMmSetFrm
{
    Q_OBJECT

public:
    explicit TZqmmSet(bool isBuy, QWidget *parent = nullptr);

    static const TMmKind &DebtTrades();

    TLabel *lblLX;
    TCurrencyEdit *edtLX;
    TEdit *edtLXBZ;

    QList<QWidget *> RecordControls() const override;
    QStringList RecordFields() const override;

protected:
    QList<TEdit *> CurrencyBoxes() const override;
    QList<std::pair<QString, Variant>> ExtraFigures() const override;
    bool ReadExtraFigures(QStringList &Errors, const Workbook &Sheet, int Row) override;
    int TypeColumn() const override { return 8; }
};

// The dialog unit's entry points, as qvGqmmSet's.
namespace qvZqmmSet {
bool AddRecord(int Verify, bool IsBuy);
bool OpenRecord(int Verify, const Variant &Key, int Mode, bool IsBuy);
TImportDialogFactory ImportDialog(bool IsBuy);
} // namespace qvZqmmSet
