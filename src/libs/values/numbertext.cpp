// Numbers and their plain decimal text, both ways (numbertext.h), and the
// decimal digits under them that FormatFloat, Format and Variant share
// (numbertext_p.h).
#include "numbertext.h"

#include "numbertext_p.h"

#include <QByteArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace wssgq::values {

// Dropping a leading zero moves the point one place left, so the value stays the same: "0012" with
// point 3 and "12" with point 1 are both 1.2. Trailing zeros go without touching point. A number
// left without digits becomes plain zero, unsigned, which isZero() and the sign checks rely on.
void normalize(DecimalText &t)
{
    std::size_t lead = 0;
    while (lead < t.digits.size() && t.digits[lead] == '0')
        ++lead;
    if (lead) {
        t.digits.erase(0, lead);
        t.point -= int(lead);
    }
    while (!t.digits.empty() && t.digits.back() == '0')
        t.digits.pop_back();
    if (t.digits.empty()) {
        t.neg = false;
        t.point = 0;
    }
}

// Keeps the first `keep` digits and rounds on the next one alone, which is enough for halves away
// from zero because the sign is held apart. 0.6 at no decimals arrives as "6" with keep 0: no
// digit stays, the carry inserts "1" and point becomes 1, giving 1.
static void roundToLength(DecimalText &t, int keep)
{
    if (keep >= int(t.digits.size()))
        return;
    // With a negative keep the value is less than a tenth of the last kept unit, so it can only
    // round to zero: 0.06 at no decimals has point -1 and keep -1.
    if (keep < 0) {
        t.digits.clear();
        normalize(t);
        return;
    }
    const bool up = t.digits[std::size_t(keep)] >= '5';
    t.digits.resize(std::size_t(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && t.digits[std::size_t(i)] == '9') {
            t.digits[std::size_t(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++t.digits[std::size_t(i)];
        } else {
            // The kept digits were all nines: 9.99 at 1 decimal goes from "99" to "00" to "100"
            // with point 2, which normalize trims to "1", that is 10.
            t.digits.insert(t.digits.begin(), '1');
            ++t.point;
        }
    }
    normalize(t);
}

DecimalText decimalFromDouble(double v, int maxSignificant)
{
    DecimalText t;
    if (v == 0 || !std::isfinite(v))
        return t;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    const std::string text(buf, res.ptr);
    std::size_t pos = 0;
    if (text[pos] == '-') {
        t.neg = true;
        ++pos;
    }
    const std::size_t e = text.find('e');
    for (std::size_t k = pos; k < e; ++k)
        if (text[k] != '.')
            t.digits.push_back(text[k]);
    // to_chars writes d.ddd and an exponent, while DecimalText counts from 0.dddd, hence the extra
    // 1: 12.5 is "1.25e+01", so digits "125" and point 2.
    t.point = std::atoi(text.c_str() + e + 1) + 1;
    normalize(t);
    roundToLength(t, maxSignificant);
    return t;
}

std::string int128ToString(__int128 v)
{
    if (v == 0)
        return "0";
    const bool neg = v < 0;
    // Negating the smallest __int128 would overflow, so 1 is added before the negation and given
    // back once the number is unsigned.
    unsigned __int128 u = neg ? (unsigned __int128)(-(v + 1)) + 1 : (unsigned __int128)v;
    std::string s;
    while (u) {
        s.insert(s.begin(), char('0' + int(u % 10)));
        u /= 10;
    }
    if (neg)
        s.insert(s.begin(), '-');
    return s;
}

DecimalText decimalFromMantissa(__int128 mantissa, int scale)
{
    DecimalText t;
    std::string s = int128ToString(mantissa);
    if (s[0] == '-') {
        t.neg = true;
        s.erase(0, 1);
    }
    t.digits = s;
    // The last `scale` digits are decimals, the rest stand before the point: 12340 at scale 3
    // gives point 2, and 5 at scale 2 gives point -1.
    t.point = int(s.size()) - scale;
    normalize(t);
    return t;
}

void roundDecimals(DecimalText &t, int decimals)
{
    // The first t.point digits are the integer part, so the decimals come on top: 2.675 at 2 has
    // point 1, keeps 3 digits of "2675" and gives 2.68.
    roundToLength(t, t.point + decimals);
}

std::string fixedDigits(const DecimalText &t, int decimals, int minIntDigits, bool thousands)
{
    const int n = int(t.digits.size());
    std::string intPart;
    for (int k = 0; k < t.point; ++k)
        intPart.push_back(k < n ? t.digits[std::size_t(k)] : '0');
    while (int(intPart.size()) < minIntDigits)
        intPart.insert(intPart.begin(), '0');
    if (thousands && intPart.size() > 3) {
        std::string grouped;
        const int len = int(intPart.size());
        for (int k = 0; k < len; ++k) {
            if (k > 0 && (len - k) % 3 == 0)
                grouped.push_back(',');
            grouped.push_back(intPart[std::size_t(k)]);
        }
        intPart.swap(grouped);
    }
    if (decimals <= 0)
        return intPart;
    std::string out = intPart;
    out.push_back('.');
    for (int k = 0; k < decimals; ++k) {
        // A negative index is a zero between the decimal point and the first digit: 0.05 is "5"
        // with point -1, so its first decimal has index -1. Digits past `decimals` are cut here,
        // not rounded.
        const int idx = t.point + k;
        out.push_back(idx >= 0 && idx < n ? t.digits[std::size_t(idx)] : '0');
    }
    return out;
}

double toDouble(const DecimalText &t)
{
    if (t.isZero())
        return 0.0;
    std::string s = "0." + t.digits + "e" + std::to_string(t.point);
    double v = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars leaves v unchanged when the result is out of range, so the sign of point has to
    // tell overflow from underflow.
    if (res.ec == std::errc::result_out_of_range)
        v = t.point > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return t.neg ? -v : v;
}

// Rounding works on a copy and must come before fixedDigits, which would merely cut. -0.004 at 2
// gives "0.00", its sign dropped by normalize; 999.995 with thousands carries into a new digit and
// gives "1,000.00".
QString fixedText(DecimalText t, int decimals, bool thousands)
{
    roundDecimals(t, decimals);
    const std::string body = fixedDigits(t, decimals, 1, thousands);
    QString out = QString::fromLatin1(body.data(), qsizetype(body.size()));
    if (t.neg && !t.isZero())
        out.prepend(u'-');
    return out;
}

QString exactDecimalText(__int128 mantissa, int scale)
{
    std::string digits = int128ToString(mantissa);
    const bool neg = digits[0] == '-';
    if (neg)
        digits.erase(0, 1);
    if (scale > 0) {
        // Zeros are added until one digit more than the scale is there, so that one stands before
        // the point: -5 at scale 2 goes "5", "005", "0.05", "-0.05".
        while (int(digits.size()) <= scale)
            digits.insert(digits.begin(), '0');
        digits.insert(digits.end() - scale, '.');
    }
    if (neg)
        digits.insert(digits.begin(), '-');
    return QString::fromLatin1(digits.data(), qsizetype(digits.size()));
}

QString currencyText(qint64 scaled)
{
    QString t = exactDecimalText(scaled, 4);
    // The point stops this loop, so zeros of the integer part survive: 100000 goes "10.0000",
    // "10.", "10".
    while (t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(u'.'))
        t.chop(1);
    return t;
}

} // namespace wssgq::values

using namespace wssgq::values;

double RoundHalfAway(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    DecimalText t = decimalFromDouble(value);
    roundDecimals(t, decimals);
    return toDouble(t);
}

QString IntToStr(qint64 value)
{
    return QString::number(value);
}

QString FloatToStr(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    const DecimalText t = decimalFromDouble(value);
    if (t.isZero())
        return QStringLiteral("0");
    std::string out = t.neg ? "-" : "";
    // The power of ten of the first digit: 123456789012345 has 14 and stays plain,
    // 1000000000000000 has 15 and becomes "1E15".
    const int sciExp = t.point - 1;
    // Delphi switches to exponent form once the integer part passes 15 digits.
    if (sciExp >= 15 || sciExp < -15) {
        out.push_back(t.digits[0]);
        if (t.digits.size() > 1) {
            out.push_back('.');
            out.append(t.digits, 1, std::string::npos);
        }
        out += "E" + std::to_string(sciExp);
    } else {
        const int decimals = std::max(0, int(t.digits.size()) - t.point);
        out += fixedDigits(t, decimals, 1, false);
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

// C-locale number syntax: [sign] digits [. digits] [e [sign] digits], with at
// least one digit in the mantissa.
static bool isPlainNumber(const QString &s, bool allowFraction)
{
    qsizetype k = 0;
    const qsizetype n = s.size();
    if (k < n && (s[k] == u'+' || s[k] == u'-'))
        ++k;
    int digits = 0;
    while (k < n && s[k] >= u'0' && s[k] <= u'9') {
        ++k;
        ++digits;
    }
    if (!allowFraction)
        return digits > 0 && k == n;
    if (k < n && s[k] == u'.') {
        ++k;
        while (k < n && s[k] >= u'0' && s[k] <= u'9') {
            ++k;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (k < n && (s[k] == u'e' || s[k] == u'E')) {
        ++k;
        if (k < n && (s[k] == u'+' || s[k] == u'-'))
            ++k;
        int expDigits = 0;
        while (k < n && s[k] >= u'0' && s[k] <= u'9') {
            ++k;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    return k == n;
}

bool TryStrToFloat(const QString &text, double &value)
{
    const QString s = text.trimmed();
    // The syntax check keeps out "inf" and "nan", which from_chars accepts, and makes sure there
    // is a first character to test for "+", which from_chars refuses.
    if (!isPlainNumber(s, true))
        return false;
    QByteArray latin = s.toLatin1();
    const char *begin = latin.constData();
    if (*begin == '+')
        ++begin;
    double v = 0;
    const auto res = std::from_chars(begin, latin.constData() + latin.size(), v);
    if (res.ec != std::errc() || res.ptr != latin.constData() + latin.size() || !std::isfinite(v)) {
        if (res.ec == std::errc::result_out_of_range && res.ptr == latin.constData() + latin.size()) {
            // Underflow reads as zero; overflow is not a number we can hold.
            const QByteArray lower = latin.toLower();
            const qsizetype e = lower.indexOf('e');
            // The search starts at the e, so a minus before the mantissa does not count: "-1e400"
            // fails, "1e-400" gives 0.
            if (e >= 0 && lower.indexOf('-', e) > e) {
                value = 0.0;
                return true;
            }
        }
        return false;
    }
    value = v;
    return true;
}

bool TryStrToInt(const QString &text, qint64 &value)
{
    const QString s = text.trimmed();
    if (!isPlainNumber(s, false))
        return false;
    QByteArray latin = s.toLatin1();
    const char *begin = latin.constData();
    if (*begin == '+')
        ++begin;
    qint64 v = 0;
    const auto res = std::from_chars(begin, latin.constData() + latin.size(), v);
    // A number outside qint64, such as 9223372036854775808, fails here and leaves value as it was.
    if (res.ec != std::errc() || res.ptr != latin.constData() + latin.size())
        return false;
    value = v;
    return true;
}

double StrToFloatDef(const QString &text, double defaultValue)
{
    double v;
    return TryStrToFloat(text, v) ? v : defaultValue;
}

qint64 StrToIntDef(const QString &text, qint64 defaultValue)
{
    qint64 v;
    return TryStrToInt(text, v) ? v : defaultValue;
}

QString NotANumberMessage(const QString &text)
{
    return QStringLiteral("'%1' 不是有效的数值").arg(text);
}
