#pragma once

#include <import/qvDataImportControl.h>
#include <kinds/MmSet.h>

// The equity trade dialog (categories 1102 买入 and 1103 卖出).
class TGqmmSet : public TMmSetFrm
{
    Q_OBJECT

public:
    explicit TGqmmSet(bool isBuy, QWidget *parent = nullptr);

    static const TMmKind &EquityTrades();
};

// The dialog unit's entry points: AddRecord (Verify, IsBuy) and OpenRecord
// (Verify, Key = l_bh, Mode: 1 view, 2 edit, 3 verify, 4 copy, IsBuy), true
// when the dialog ended with OK; ImportDialog (IsBuy), the dialog an import
// run drives.
namespace qvGqmmSet {
bool AddRecord(int Verify, bool IsBuy);
bool OpenRecord(int Verify, const Variant &Key, int Mode, bool IsBuy);
TImportDialogFactory ImportDialog(bool IsBuy);
} // namespace qvGqmmSet
