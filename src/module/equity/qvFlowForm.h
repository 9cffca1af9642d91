#pragma once

#include "categoryframe.h"

struct TFlowKind;

// The flow list of a member: one row a flow, keyed by its number; the
// member's date and figures; its dialog unit.
TListDecl FlowListDecl(const TFlowKind &kind);

// The flow list frame: the list request carries the member's category code
// as ywlb; with the member's switch "0" the contract columns are hidden.
class TFlowListFrame : public TCategoryListFrame
{
    Q_OBJECT

public:
    TFlowListFrame(const TFlowKind &kind, QWidget *owner);

    const TFlowKind &Kind;

protected:
    bool PrepareListParams(QString &Xml) override;
};

// The equity dividend flows' frame (2312, 2313, 2314), made for its category.
class TGqflowForm : public TFlowListFrame
{
    Q_OBJECT

public:
    TGqflowForm(QWidget *owner, int Ywlb);
};

// The equity dividend flows: 2312 红利除权, 2313 红利到账, 2314 送股.
namespace GqflowKinds {
const TFlowKind &Gqhlcq();
const TFlowKind &Gqhldz();
const TFlowKind &Gqsg();
const TFlowKind *Of(int Ywlb); // nullptr for another code
inline constexpr auto Create = &CreateCategoryFrame<TGqflowForm>;
} // namespace GqflowKinds
