#pragma once

#include <kit/categoryframe.h>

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

// A member's own list frame: the flow list made for one member, under the
// class name its category goes by.
template <const TFlowKind &(*Member)()>
class TFlowMemberForm : public TFlowListFrame
{
public:
    explicit TFlowMemberForm(QWidget *owner) : TFlowListFrame(Member(), owner) {}
};
