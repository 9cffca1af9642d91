#pragma once

#include <kinds/HySet.h>

// The debt contract dialog.
class TZqhySet : public THySet
{
    Q_OBJECT

public:
    explicit TZqhySet(QWidget *parent = nullptr);

    static const THyKind &DebtContracts();
};

// The dialog unit's entry points: AddRecord (Verify, Glbh) and OpenRecord
// (Verify, NodeID, Mode: 1 view, 2 edit, 3 verify, 4 copy, Glbh, KeyText),
// true when the dialog ended with OK.
namespace qvZqhySet {
inline constexpr auto AddRecord = &THySet::AddRecord<TZqhySet>;
inline constexpr auto OpenRecord = &THySet::OpenRecord<TZqhySet>;
} // namespace qvZqhySet
