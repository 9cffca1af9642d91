#pragma once

#include <kinds/HySet.h>

// The equity contract dialog.
class TGqhySet : public THySet
{
    Q_OBJECT

public:
    explicit TGqhySet(QWidget *parent = nullptr);

    static const THyKind &EquityContracts();
};

// The dialog unit's entry points: AddRecord (Verify, Glbh) and OpenRecord
// (Verify, NodeID, Mode: 1 view, 2 edit, 3 verify, 4 copy, Glbh, KeyText),
// true when the dialog ended with OK.
namespace qvGqhySet {
inline constexpr auto AddRecord = &THySet::AddRecord<TGqhySet>;
inline constexpr auto OpenRecord = &THySet::OpenRecord<TGqhySet>;
} // namespace qvGqhySet
