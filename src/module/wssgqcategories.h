#pragma once

#include <shell/categoryregistry.h>

// Fills the registry with the module's categories in tree order: each
// category's caption and group, the window's switches for it, its list
// frame and its import dialog. Wssgq and WssgqBatchImport call it. A
// category's business code (Ywlb) is written once: here, or in the kind of
// a trade (TMmKind) or a flow (TFlowKind), from which it is taken here.
void RegisterWssgqCategories(TCategoryRegistry &registry);

// A registry filled by RegisterWssgqCategories.
TCategoryRegistry WssgqCategories();
