#pragma once

#include <import/qvDataImportControl.h>
#include <kinds/MmSet.h>

class TCurrencyEdit;
class TEdit;
class TLabel;

// The debt trade dialog (categories 11102 买入 and 11103 卖出): the trade
// dialog of the debt kind, whose figures end with the accrued interest paid
// or received.
class TZqmmSet : public TMmSetFrm
{
    Q_OBJECT

public:
    explicit TZqmmSet(bool isBuy, QWidget *parent = nullptr);

    static const TMmKind &DebtTrades();

    TLabel *const lblLX;
    TCurrencyEdit *const edtLX;
    TEdit *const edtLXBZ;
};

// The dialog unit's entry points, as qvGqmmSet's.
namespace qvZqmmSet {
bool AddRecord(int Verify, bool IsBuy);
bool OpenRecord(int Verify, const Variant &Key, int Mode, bool IsBuy);
TImportDialogFactory ImportDialog(bool IsBuy);
} // namespace qvZqmmSet
