#pragma once

#include "HqSet.h"

// The equity quote dialog (category 1106).
class TGqhqSetFrm : public THqSetFrm
{
    Q_OBJECT

public:
    explicit TGqhqSetFrm(QWidget *parent = nullptr);

    static const THqKind &EquityQuotes();
};

// The dialog unit's entry points; true when the dialog ended with OK.
namespace GqhqSet {
bool AddRecord(int Verify);
// Mode: 1 view, 2 edit, 3 verify, 4 copy.
bool OpenRecord(int Verify, const Variant &Key, int Mode);
// The dialog an import run drives.
TImportDialogFactory ImportDialog();
} // namespace GqhqSet
