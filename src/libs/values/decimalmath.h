#pragma once

// Exact decimals on Variant's Decimal kind: a number read exactly from its
// C-locale text, products and quotients rounded halves away from zero, and
// the decimals a value needs. No step passes through a double.

#include "variant.h"

#include <QString>

// The value of a C-locale number as TryStrToFloat reads it (blanks around,
// a sign, an exponent: "1E20", "2.5e-5"), exactly: a Decimal with the scale
// its digits need (at most 28; further digits round halves away from zero,
// so a value below 10^-28 reads as 0, as TryStrToFloat reads an underflow).
// False for text that is no number or needs more than 38 digits.
bool TryStrToDecimal(const QString &text, Variant &value);

// a × b and a ÷ b, exact, then rounded halves away from zero to `scale`
// decimals (0..28): a Decimal of that scale. The operands are Decimal,
// Currency, Int or Bool values; anything else, a quotient by 0 and a result
// of more than 38 digits (or a step on the way past 128 bits) give Null.
Variant DecimalProduct(const Variant &a, const Variant &b, int scale);
Variant DecimalQuotient(const Variant &a, const Variant &b, int scale);

// The decimals a Decimal or Currency value needs: its scale without the
// trailing zeros ("2.50" needs 1, "3.00" none); 0 for other values.
int DecimalsNeeded(const Variant &value);
