#pragma once

// The production list: every maker/checker category the store serves, each
// declared once in storecategories.cpp in the vocabulary of storedeclaration.h.

#include "storedeclaration.h"

#include <QVector>

// The production categories, in the order the store serves them.
const QVector<CategoryDef> &storeCategories();
