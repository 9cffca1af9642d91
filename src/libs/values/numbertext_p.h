#pragma once

// Internal to wssgq_values: a number as decimal digits, the common ground of
// FloatToStr, FormatFloat, RoundHalfAway, Format and the Decimal variant, and
// the texts of exact values that Format and Variant::toString share.
// Implemented in numbertext.cpp.

#include <QString>

#include <string>

namespace wssgq::values {

// The limits of the Decimal variant: 38 digits, at most 28 of them decimals.
constexpr int MaxDecimalScale = 28;
constexpr int MaxDecimalDigits = 38;

inline __int128 pow10i(int n)
{
    __int128 r = 1;
    for (int k = 0; k < n; ++k)
        r *= 10;
    return r;
}

// value = (neg ? -1 : 1) * 0.d1d2...dn * 10^point; digits has no leading or
// trailing zeros, and is empty for zero (neg is then false).
struct DecimalText {
    bool neg = false;
    std::string digits;
    int point = 0;

    bool isZero() const { return digits.empty(); }
};

// The shortest digits that read back to v, rounded (halves away from zero) to
// at most maxSignificant digits. v must be finite.
DecimalText decimalFromDouble(double v, int maxSignificant = 15);
DecimalText decimalFromMantissa(__int128 mantissa, int scale);
// Halves away from zero, at the given number of decimals (may be negative).
void roundDecimals(DecimalText &t, int decimals);
void normalize(DecimalText &t);
// Fixed notation with exactly `decimals` decimals (padding with zeros; the
// value should already be rounded), at least minIntDigits integer digits,
// optionally with "," thousands separators. No sign.
std::string fixedDigits(const DecimalText &t, int decimals, int minIntDigits, bool thousands);
double toDouble(const DecimalText &t);
std::string int128ToString(__int128 v);

// t rounded (halves away from zero) to exactly `decimals` decimals, with a
// minus unless it rounds to zero, optionally with thousands separators: the
// text of Format's %f, %n and %m.
QString fixedText(DecimalText t, int decimals, bool thousands);
// The text of mantissa * 10^-scale with all its scale's digits ("12.3400",
// "-0.05"): a Decimal variant's.
QString exactDecimalText(__int128 mantissa, int scale);
// The text of a currency (value * 10000) without trailing zeros ("12.5",
// "-3"): a Currency variant's.
QString currencyText(qint64 scaled);

} // namespace wssgq::values
