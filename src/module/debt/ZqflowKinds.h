#pragma once

#include "qvFlowForm.h"

// The debt income and maturity flows' frame (2322, 2323, 2324, 2325), made
// for its category.
class TZqflowForm : public TFlowListFrame
{
    Q_OBJECT

public:
    TZqflowForm(QWidget *owner, int Ywlb);
};

// The debt flows: 2322 收益转出, 2323 收益到账, 2324 到期转出, 2325 到期.
namespace ZqflowKinds {
const TFlowKind &Zqsyzc();
const TFlowKind &Zqsydz();
const TFlowKind &Zqdqzc();
const TFlowKind &Zqdq();
const TFlowKind *Of(int Ywlb); // nullptr for another code
inline constexpr auto Create = &CreateCategoryFrame<TZqflowForm>;
} // namespace ZqflowKinds
