#pragma once

// Numbers and their plain decimal text in the C locale, both ways: the text
// of a double and of an integer, rounding on that text, and reading a number
// from text. Format (format.h) and Variant's conversions both build on it.

#include <QString>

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
