#pragma once

#include "storedeclaration.h"

// The one table of business methods, looked up without regard to case;
// empty for an unknown method. The maker/checker engine adds the methods of
// each category ctx serves (storeengine.h).
MethodHandler findMethod(const StoreContext &ctx, const QString &method);
