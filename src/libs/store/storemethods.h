#pragma once

#include "storecontext.h"
#include "storeparams.h"

#include <functional>

// A business method: >= 0 success with result; < 0 failure with error.
using MethodHandler = std::function<int(StoreContext &ctx, const ParamDoc &params, QString &result, QString &error)>;

// The one table of business methods, looked up without regard to case;
// empty for an unknown method. The maker/checker engine adds the methods of
// each category ctx serves (storecategories.h).
MethodHandler findMethod(const StoreContext &ctx, const QString &method);
