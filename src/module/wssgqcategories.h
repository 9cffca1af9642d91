#pragma once

#include <shell/categoryregistry.h>

// Fills the registry with the module's categories in tree order: each
// category's caption and group, the window's switches for it, its list
// frame and its import dialog. Wssgq and WssgqBatchImport call it; it is the
// one place a category's business code (Ywlb) is written.
void RegisterWssgqCategories(TCategoryRegistry &registry);

// A registry filled by RegisterWssgqCategories.
TCategoryRegistry WssgqCategories();
