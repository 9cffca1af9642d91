#pragma once

// Delphi-style Format and the display masks of FormatFloat. The number texts
// under them (FloatToStr, TryStrToFloat ...) are numbertext.h's, which comes
// with this header as it always has.

#include "numbertext.h"
#include "variant.h"

#include <QString>
#include <initializer_list>

// Delphi-style Format: %s (any value's text), %d (integer), %f (fixed,
// 2 decimals unless a precision is given), %%; width, "-" and precision as
// in "%-10s", "%5d", "%.4f"; "%0:s" argument indexes. A directive without a
// matching argument stays in the result as written.
// %d of a value with a fraction (12.5, "abc") writes it as %s would, rather
// than dropping the fraction; Empty and Null give "0". %f rounds halves away
// from zero, a Decimal exactly. %n is %f with thousands separators.
QString Format(const QString &format, std::initializer_list<Variant> args);
QString Format(const QString &format, const QVector<Variant> &args);

// Display masks of the grids and numeric edits, Delphi FormatFloat style:
// "#,##0.########", ",0.00######;-,0.00######", "#,##0.00", "#,##0",
// "#,##0.00##", "#,##0.####", ",0.0000;", "#,##0;-#,##0", "0.00" ...
// A "," anywhere in a section switches thousands separators on; "0" is a
// required digit, "#" an optional one; other text (or text in quotes) is
// written as it stands; ";" separates the positive, negative and zero
// sections. A negative section writes no minus of its own; an empty or absent
// one uses the first with a minus sign. A value that rounds to zero at the
// section's decimals takes the zero section, never a lone minus. Halves
// round away from zero on the decimal text (1.005 at "0.00" gives "1.01").
QString FormatFloat(const QString &mask, double value);
// The same for a value held exactly: a Decimal or Currency through its own
// digits (9999999999999999.99999999 is not 1E16); any other value as its
// double. An empty mask gives the exact digits without trailing zeros.
QString FormatFloat(const QString &mask, const Variant &value);
