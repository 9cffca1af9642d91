#pragma once

#include <kit/categoryframe.h>

struct THqKind;

// The quote list of a kind: one row a quote, keyed by book, quote date and
// market code; the book column shows books, the public entry and groups by
// caption, the price eight decimals. The caller adds its dialog unit.
TListDecl HqListDecl(const THqKind &kind);
