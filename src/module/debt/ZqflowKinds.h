#pragma once

#include <kinds/FlowSet.h>
#include <kinds/qvFlowForm.h>

// The debt flows: 2322 收益转出, 2323 收益到账, 2324 到期转出, 2325 到期.
namespace ZqflowKinds {
const TFlowKind &Zqsyzc();
const TFlowKind &Zqsydz();
const TFlowKind &Zqdqzc();
const TFlowKind &Zqdq();
const TFlowKind *Of(int Ywlb); // nullptr for another code
} // namespace ZqflowKinds

// Each member under the class names its category goes by.
using TZqsyzcForm = TFlowMemberForm<ZqflowKinds::Zqsyzc>;
using TZqsydzForm = TFlowMemberForm<ZqflowKinds::Zqsydz>;
using TZqdqzcForm = TFlowMemberForm<ZqflowKinds::Zqdqzc>;
using TZqdqForm = TFlowMemberForm<ZqflowKinds::Zqdq>;
using TtZqsyzcSet = TFlowMemberSet<ZqflowKinds::Zqsyzc>;
using TtZqsydzSet = TFlowMemberSet<ZqflowKinds::Zqsydz>;
using TtZqdqdcSet = TFlowMemberSet<ZqflowKinds::Zqdqzc>;
using TtZqdqSet = TFlowMemberSet<ZqflowKinds::Zqdq>;
