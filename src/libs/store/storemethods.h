#pragma once

#include "storecontext.h"
#include "storeparams.h"

#include <functional>

// A business method: >= 0 success with result; < 0 failure with error.
using MethodHandler = std::function<int(StoreContext &ctx, const ParamDoc &params, QString &result, QString &error)>;

// The one table of business methods, looked up without regard to case;
// empty for an unknown method. The maker/checker engine adds each
// declared category's methods here (storecategories.h).
MethodHandler findMethod(const QString &method);
