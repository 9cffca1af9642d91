#pragma once

#include <kit/categoryframe.h>

struct TMmKind;

// The trade list of a kind and direction: one row a trade, keyed by its
// number; only the figures of the direction are shown. The caller adds
// its dialog unit.
TListDecl MmListDecl(const TMmKind &kind, bool isBuy);

// The trade list frame: a kind's list of one direction, fixed when it is
// made from the category (the kind's buy category buys); the list request
// carries the direction as mmfx; with the kind's switch "0" the contract
// columns are hidden.
class TMmListFrame : public TCategoryListFrame
{
    Q_OBJECT

public:
    TMmListFrame(TListDecl decl, const TMmKind &kind, bool isBuy, QWidget *owner);

    const bool IsBuy;
    const QString DirectionWord;

protected:
    bool PrepareListParams(QString &Xml) override;
};
