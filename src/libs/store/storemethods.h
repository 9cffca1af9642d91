#pragma once

// The store's method table: its own methods, then those of its categories.

#include "storedeclaration.h"

// A method's handler, looked up without regard to case; empty for an
// unknown method. The maker/checker engine adds the methods of
// each category ctx serves (storeengine.h).
MethodHandler findMethod(const StoreContext &ctx, const QString &method);
