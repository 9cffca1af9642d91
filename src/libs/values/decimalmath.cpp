// Exact decimals: reading a number's text, products, quotients, the
// decimals a value needs.
#include "decimalmath.h"

#include "numbertext_p.h"

#include <algorithm>
#include <string>

using namespace wssgq::values;

namespace {

constexpr int MaxScale = MaxDecimalScale;
constexpr int MaxDigits = MaxDecimalDigits;

__int128 magnitude(__int128 v)
{
    return v < 0 ? -v : v;
}

// The exact numeric kinds as mantissa * 10^-scale.
bool exactOf(const Variant &v, __int128 &mantissa, int &scale)
{
    switch (v.type()) {
    case Variant::Decimal:
        mantissa = v.decimalMantissa();
        scale = v.decimalScale();
        return true;
    case Variant::Currency:
        mantissa = v.currencyScaled();
        scale = 4;
        return true;
    case Variant::Int:
    case Variant::Bool:
        mantissa = v.toInt64();
        scale = 0;
        return true;
    default:
        return false;
    }
}

// num / den rounded halves away from zero; den is not 0.
__int128 roundedQuotient(__int128 num, __int128 den)
{
    const __int128 q = num / den;
    const __int128 r = magnitude(num % den);
    // r >= |den| - r, written so that nothing overflows: the half rounds up.
    if (r >= magnitude(den) - r)
        return (num < 0) != (den < 0) ? q - 1 : q + 1;
    return q;
}

Variant decimalOf(__int128 mantissa, int scale)
{
    if (magnitude(mantissa) >= pow10i(MaxDigits))
        return Variant::null();
    return Variant::fromDecimal(exactDecimalText(mantissa, scale), scale);
}

// mantissa * 10^-from as a mantissa at the scale `to`, rounded halves away
// from zero; false when it passes what 128 bits hold.
bool rescale(__int128 &mantissa, int from, int to)
{
    if (from > to) {
        // |mantissa| < 2^127 < 10^39: beyond 39 places everything rounds to 0.
        mantissa = from - to > MaxDigits ? 0 : roundedQuotient(mantissa, pow10i(from - to));
        return true;
    }
    return !__builtin_mul_overflow(mantissa, pow10i(to - from), &mantissa);
}

// The value of the digits (no leading zero) with the point `point` places
// from their start, written out plainly and read as a Decimal.
bool plainValue(bool negative, const std::string &digits, long point, Variant &value)
{
    if (digits.empty()) {
        value = Variant::fromDecimalScaled(0, 0);
        return true;
    }
    if (point > MaxDigits)
        return false;
    if (point < -(MaxScale + 1)) {
        // Below half the last place of the largest scale.
        value = Variant::fromDecimalScaled(0, MaxScale);
        return true;
    }
    std::string plain;
    if (point <= 0)
        plain = "0." + std::string(std::size_t(-point), '0') + digits;
    else if (point >= long(digits.size()))
        plain = digits + std::string(std::size_t(point) - digits.size(), '0');
    else
        plain = digits.substr(0, std::size_t(point)) + '.' + digits.substr(std::size_t(point));
    if (negative)
        plain.insert(plain.begin(), '-');
    const Variant exact = Variant::fromDecimal(QString::fromLatin1(plain.data(), qsizetype(plain.size())));
    if (exact.isNull())
        return false;
    value = exact;
    return true;
}

} // namespace

bool TryStrToDecimal(const QString &text, Variant &value)
{
    const QString s = text.trimmed();
    qsizetype k = 0;
    const qsizetype n = s.size();
    bool negative = false;
    if (k < n && (s[k] == u'+' || s[k] == u'-'))
        negative = s[k++] == u'-';
    std::string digits;
    int intDigits = 0;
    for (; k < n && s[k] >= u'0' && s[k] <= u'9'; ++k, ++intDigits)
        digits.push_back(char(s[k].unicode()));
    if (k < n && s[k] == u'.')
        for (++k; k < n && s[k] >= u'0' && s[k] <= u'9'; ++k)
            digits.push_back(char(s[k].unicode()));
    if (digits.empty())
        return false;
    long exponent = 0;
    if (k < n && (s[k] == u'e' || s[k] == u'E')) {
        ++k;
        bool expNegative = false;
        if (k < n && (s[k] == u'+' || s[k] == u'-'))
            expNegative = s[k++] == u'-';
        const qsizetype expBegin = k;
        for (; k < n && s[k] >= u'0' && s[k] <= u'9'; ++k)
            exponent = std::min(exponent * 10 + (s[k].unicode() - u'0'), 1000000L);
        if (k == expBegin)
            return false;
        if (expNegative)
            exponent = -exponent;
    }
    if (k != n)
        return false;

    const std::size_t lead = std::min(digits.find_first_not_of('0'), digits.size());
    digits.erase(0, lead);
    return plainValue(negative, digits, long(intDigits) - long(lead) + exponent, value);
}

Variant DecimalProduct(const Variant &a, const Variant &b, int scale)
{
    __int128 ma = 0, mb = 0, product = 0;
    int sa = 0, sb = 0;
    if (scale < 0 || scale > MaxScale || !exactOf(a, ma, sa) || !exactOf(b, mb, sb)
        || __builtin_mul_overflow(ma, mb, &product) || !rescale(product, sa + sb, scale))
        return Variant::null();
    return decimalOf(product, scale);
}

Variant DecimalQuotient(const Variant &a, const Variant &b, int scale)
{
    __int128 ma = 0, mb = 0;
    int sa = 0, sb = 0;
    if (scale < 0 || scale > MaxScale || !exactOf(a, ma, sa) || !exactOf(b, mb, sb) || mb == 0)
        return Variant::null();
    // a / b at `scale` = ma * 10^(scale + sb - sa) / mb.
    const int shift = scale + sb - sa;
    __int128 num = ma, den = mb;
    if (shift >= 0) {
        if (shift > MaxDigits || __builtin_mul_overflow(num, pow10i(shift), &num))
            return Variant::null();
    } else if (-shift > MaxDigits) {
        // The divisor's units are more than 10^38 times the dividend's: the
        // quotient rounds to 0 at this scale.
        return decimalOf(0, scale);
    } else if (__builtin_mul_overflow(den, pow10i(-shift), &den)) {
        return Variant::null();
    }
    return decimalOf(roundedQuotient(num, den), scale);
}

int DecimalsNeeded(const Variant &value)
{
    if (value.type() != Variant::Decimal && value.type() != Variant::Currency)
        return 0;
    __int128 m = 0;
    int scale = 0;
    exactOf(value, m, scale);
    while (scale > 0 && m % 10 == 0) {
        m /= 10;
        --scale;
    }
    return scale;
}
