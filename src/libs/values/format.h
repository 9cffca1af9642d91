#pragma once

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

// Rounding of halves away from zero, at the given number of decimals, done on
// the number's 15-digit decimal text: 2.675 at 2 gives 2.68, as Excel shows.
double RoundHalfAway(double value, int decimals);

// The plain decimal text of a number: shortest form that reads back to the
// same double, at most 15 significant digits, no exponent for ordinary
// magnitudes, no thousands separators: 1.5, 20191227, 0.1, -0.00012345.
QString FloatToStr(double value);
QString IntToStr(qint64 value);

// Number parsing in the C locale, blanks around allowed. The error text is
// the system's message for text that is not a number.
bool TryStrToFloat(const QString &text, double &value);
bool TryStrToInt(const QString &text, qint64 &value);
double StrToFloatDef(const QString &text, double defaultValue);
qint64 StrToIntDef(const QString &text, qint64 defaultValue);
QString NotANumberMessage(const QString &text);   // "'abc' 不是有效的数值"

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
