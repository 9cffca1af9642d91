#pragma once

// The flows: seven categories on one table, declared from their members.

#include "storedeclaration.h"

// The equity dividend flows (2312 红利除权, 2313 红利到账, 2314 送股) and the
// debt income and maturity flows (2322 收益转出, 2323 收益到账, 2324 到期转出,
// 2325 到期): seven categories on one table, t_flows, each seeing only the
// rows of its own l_ywlb. Each asset class names its flows by their codes.
QVector<CategoryDef> flowCategories();
