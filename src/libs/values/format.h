#pragma once

#include "variant.h"

#include <QString>
#include <initializer_list>

// Delphi-style Format: %s (any value's text), %d (integer), %f (fixed,
// 2 decimals unless a precision is given), %%; width, "-" and precision as
// in "%-10s", "%5d", "%.4f"; "%0:s" argument indexes. A directive without a
// matching argument stays in the result as written.
QString Format(const QString &format, std::initializer_list<Variant> args);
QString Format(const QString &format, const QVector<Variant> &args);

// Rounding of halves away from zero, at the given number of decimals.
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
// A leading "," switches thousands separators on; "0" is a required digit,
// "#" an optional one; ";" separates the positive, negative and zero
// sections (an empty section after ";" uses the first with a minus sign).
QString FormatFloat(const QString &mask, double value);
