#pragma once

#include <kinds/FlowSet.h>
#include <kinds/qvFlowForm.h>

// The equity dividend flows: 2312 红利除权, 2313 红利到账, 2314 送股.
namespace GqflowKinds {
const TFlowKind &Gqhlcq();
const TFlowKind &Gqhldz();
const TFlowKind &Gqsg();
const TFlowKind *Of(int Ywlb); // nullptr for another code
} // namespace GqflowKinds

// Each member under the class names its category goes by.
using TqvGqhlcqForm = TFlowMemberForm<GqflowKinds::Gqhlcq>;
using TqvGqhldzForm = TFlowMemberForm<GqflowKinds::Gqhldz>;
using TqvGqsgForm = TFlowMemberForm<GqflowKinds::Gqsg>;
using TGqhlcqSet = TFlowMemberSet<GqflowKinds::Gqhlcq>;
using TGqhldzSet = TFlowMemberSet<GqflowKinds::Gqhldz>;
using TGqsgSet = TFlowMemberSet<GqflowKinds::Gqsg>;
