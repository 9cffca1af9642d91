#pragma once

#include <import/qvDataImportControl.h>
#include <kinds/HqSet.h>

// The equity quote dialog (category 1106).
class TGqhqSetFrm : public THqSetFrm
{
    Q_OBJECT

public:
    explicit TGqhqSetFrm(QWidget *parent = nullptr);

    static const THqKind &EquityQuotes();
};

// The dialog unit's entry points: AddRecord (Verify) and OpenRecord (Verify,
// Key, Mode: 1 view, 2 edit, 3 verify, 4 copy), true when the dialog ended
// with OK; ImportDialog, the dialog an import run drives.
namespace GqhqSet {
inline constexpr auto AddRecord = &TCategoryDialog::AddRecord<TGqhqSetFrm>;
inline constexpr auto OpenRecord = &TCategoryDialog::OpenRecord<TGqhqSetFrm>;
inline constexpr auto ImportDialog = &ImportDialogOf<TGqhqSetFrm>;
} // namespace GqhqSet
