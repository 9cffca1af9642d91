#include "format.h"

#include "decimaltext_p.h"

#include <QChar>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace wssgq::values {

// Restores the form the other functions count on. Dropping a leading zero moves the point with it:
// "005" with point 1 becomes "5" with point -1, still 0.05. Trailing zeros go without touching
// point, which is counted from the front.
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

// Rounds by the first dropped digit alone, which is enough for halves away from zero because the
// sign is held apart. 2675 with point 1 and keep 3 looks at the 5 and becomes 268, that is 2.68.
static void roundToLength(DecimalText &t, int keep)
{
    if (keep >= int(t.digits.size()))
        return;
    // The cut lies more than one place above the first digit, so the value is less than half of
    // the last kept place: 0.0005 at 2 decimals has point -3 and keep -1, and becomes zero.
    if (keep < 0) {
        t.digits.clear();
        normalize(t);
        return;
    }
    // A keep of 0 still rounds: 0.005 at 2 decimals has point -2, its 5 rounds up, and with no
    // digit left to carry into, the 1 inserted below makes it 0.01.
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
            // The carry ran off the front: 999.5 at 0 decimals turns 999 into 000, so a 1 goes
            // before it and point grows from 3 to 4. normalize then leaves "1" with point 4, which
            // is 1000.
            t.digits.insert(t.digits.begin(), '1');
            ++t.point;
        }
    }
    normalize(t);
}

// Without a precision, to_chars gives the shortest text that reads back to v: 123.45 comes as
// 1.2345e+02, so digits are 12345 and point is 3. The cut to maxSignificant then drops binary
// noise: 0.1 + 0.2 is 0.30000000000000004 and becomes 0.3. NaN and infinity give the same result
// as zero, so callers must test for them first.
DecimalText decimalFromDouble(double v, int maxSignificant)
{
    DecimalText t;
    if (v == 0 || !std::isfinite(v))
        return t;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    // to_chars writes no terminating null; the std::string supplies the one atoi needs below.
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
    // Scientific text has one digit before its point where DecimalText has none, hence the + 1.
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
    // The lowest __int128 has no positive counterpart, so negating it directly would overflow.
    // Adding 1 before the negation, and 1 again in the unsigned type, reaches its magnitude.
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

// The value is mantissa / 10^scale: -12345 with scale 2 gives digits 12345 and point 3, that is
// -123.45. A zero mantissa arrives as "0", which normalize reduces to the empty form.
DecimalText decimalFromMantissa(__int128 mantissa, int scale)
{
    DecimalText t;
    std::string s = int128ToString(mantissa);
    if (s[0] == '-') {
        t.neg = true;
        s.erase(0, 1);
    }
    t.digits = s;
    t.point = int(s.size()) - scale;
    normalize(t);
    return t;
}

// The digits to keep are those before the point plus the decimals. Negative decimals round left of
// the point: 1250 at -2 has digits 125, point 4 and keep 2, and becomes 1300.
void roundDecimals(DecimalText &t, int decimals)
{
    roundToLength(t, t.point + decimals);
}

// Digits beyond `decimals` are cut without rounding, so a caller wanting fewer than the value has
// must run roundDecimals first. With minIntDigits 0 the integer part may stay empty: 0.5 comes out
// as ".5".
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
            // A comma goes where the number of digits still to come is a multiple of three: for
            // 1234567 before index 1 and index 4. Zeros added for minIntDigits are grouped too.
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
        // idx is negative for the zeros between the point and the first digit, and reaches n where
        // padding begins: 0.05 has point -1, so its decimals read index -1, then 0.
        const int idx = t.point + k;
        out.push_back(idx >= 0 && idx < n ? t.digits[std::size_t(idx)] : '0');
    }
    return out;
}

double toDouble(const DecimalText &t)
{
    if (t.isZero())
        return 0.0;
    // from_chars ignores the locale, so this form is read alike everywhere: 268 with point 1
    // becomes 0.268e1.
    std::string s = "0." + t.digits + "e" + std::to_string(t.point);
    double v = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    // On a range error from_chars leaves v unchanged, so the sign of the exponent decides between
    // too large and too small.
    if (res.ec == std::errc::result_out_of_range)
        v = t.point > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return t.neg ? -v : v;
}

} // namespace wssgq::values

using namespace wssgq::values;

double RoundHalfAway(double value, int decimals)
{
    // decimalFromDouble would turn NaN and infinity into zero.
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
    // The exponent with one digit before the point. 1e15 gives 15 and is written 1E15, while
    // 123456789012345 gives 14 and stays plain; 1e-15 is still plain, 1e-16 becomes 1E-16.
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
        // Just the digits right of the point: 1.25 has 3 digits and point 1, so 2 decimals; 1200
        // has 2 digits and point 4, and max holds the result at 0.
        const int decimals = std::max(0, int(t.digits.size()) - t.point);
        out += fixedDigits(t, decimals, 1, false);
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

// C-locale number syntax: [sign] digits [. digits] [e [sign] digits], with at
// least one digit in the mantissa.
static bool isPlainNumber(const QString &s, bool allowFraction)
{
    // Checked ahead of from_chars, which would also accept "inf" and "nan". Admitting ASCII
    // characters alone also makes the callers' toLatin1 lossless.
    qsizetype k = 0;
    const qsizetype n = s.size();
    if (k < n && (s[k] == u'+' || s[k] == u'-'))
        ++k;
    // Counts digits on both sides of the point, so "5." and ".5" pass while a lone "." fails.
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

// Writes value on success alone; after false the caller still has its old one.
bool TryStrToFloat(const QString &text, double &value)
{
    const QString s = text.trimmed();
    if (!isPlainNumber(s, true))
        return false;
    QByteArray latin = s.toLatin1();
    // from_chars refuses a leading plus. isPlainNumber admits one sign at most, so no second sign
    // can follow the one skipped.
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
            // A minus after the e tells underflow from overflow: 1e-400 reads as 0, 1e400 is
            // refused. Searching from the e keeps the number's own sign out of it, so -1e400 is
            // refused too.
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

// A point or an exponent is refused even if the value is whole ("1.0", "1e3"). 9223372036854775808
// is one above the qint64 range: from_chars reports it and value stays untouched.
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
    if (res.ec != std::errc() || res.ptr != latin.constData() + latin.size())
        return false;
    value = v;
    return true;
}

double StrToFloatDef(const QString &text, double defaultValue)
{
    // Left without a start value because it is read only after a successful parse has set it.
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

// ---- FormatFloat ----------------------------------------------------------

namespace {

// One section of a mask in counted form. "#,##0.00##" gives minIntDigits 1, minDecimals 2,
// maxDecimals 4 and thousands true. minDecimals never exceeds maxDecimals, as std::clamp in
// applySection requires.
struct MaskSection {
    QString prefix;          // literal text before the first digit placeholder
    QString suffix;          // literal text after it
    int minIntDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool thousands = false;
    bool hasPlaceholder = false;
};

// Semicolons inside quotes do not split. The quotes stay in the pieces for parseSection to strip,
// and the last piece is added even when empty, so there is at least one and parsedMask can read
// sections[0] untested.
QStringList splitSections(const QString &mask)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (const QChar c : mask) {
        if (!quote.isNull()) {
            cur += c;
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            cur += c;
        } else if (c == u';') {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

MaskSection parseSection(const QString &sec)
{
    MaskSection m;
    bool afterPoint = false;
    bool seenPoint = false;
    // Literal text goes to the prefix until the first placeholder or point, then to the suffix,
    // even when more placeholders follow it.
    QString *literal = &m.prefix;
    for (qsizetype k = 0; k < sec.size(); ++k) {
        const QChar c = sec[k];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = sec.indexOf(c, k + 1);
            // A quote without a partner runs to the end of the section.
            const qsizetype stop = end < 0 ? sec.size() : end;
            *literal += sec.mid(k + 1, stop - k - 1);
            k = stop;
        } else if (c == u'0' || c == u'#') {
            m.hasPlaceholder = true;
            literal = &m.suffix;
            if (afterPoint) {
                ++m.maxDecimals;
                // A "0" makes the optional places before it required as well: "0.#0" has 2
                // required decimals.
                if (c == u'0')
                    m.minDecimals = m.maxDecimals;
            } else if (c == u'0') {
                ++m.minIntDigits;
            }
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
            afterPoint = true;
            m.hasPlaceholder = true;
            literal = &m.suffix;
        } else if (c == u',') {
            m.thousands = true;
        } else {
            *literal += c;
        }
    }
    return m;
}

QString applySection(const MaskSection &m, DecimalText t, bool minus)
{
    // A section of text alone shows neither digits nor a sign.
    if (!m.hasPlaceholder)
        return m.prefix + m.suffix;
    roundDecimals(t, m.maxDecimals);
    // Counts the decimals left after rounding, then fits them to the mask: 1234.5 under
    // "#,##0.00##" has 1, is raised to 2 and reads 1,234.50.
    int decimals = std::max(0, int(t.digits.size()) - t.point);
    decimals = std::clamp(decimals, m.minDecimals, m.maxDecimals);
    const std::string digits = fixedDigits(t, decimals, m.minIntDigits, m.thousands);
    QString out = m.prefix;
    if (minus)
        out.prepend(u'-');
    out += QString::fromLatin1(digits.data(), qsizetype(digits.size()));
    out += m.suffix;
    return out;
}

} // namespace

namespace {

// A mask read into its sections. A grid formats a column's every cell with
// one mask: the last one read is kept (one a thread).
struct ParsedMask
{
    QString mask;
    MaskSection positive, negative, zero;
    bool hasNegative = false, hasZero = false;
};

// The reference points at the thread's one cached mask, so a later call with another mask on the
// same thread overwrites what it refers to.
const ParsedMask &parsedMask(const QString &mask)
{
    thread_local ParsedMask last;
    // Without this flag the untouched cache, whose mask is empty, would pass for a parsed empty
    // mask.
    thread_local bool valid = false;
    if (valid && last.mask == mask)
        return last;
    const QStringList sections = splitSections(mask);
    last.mask = mask;
    last.positive = parseSection(sections[0]);
    // An empty section counts as absent: ",0.0000;" splits into two pieces, yet negatives use the
    // first.
    last.hasNegative = sections.size() > 1 && !sections[1].isEmpty();
    last.hasZero = sections.size() > 2 && !sections[2].isEmpty();
    last.negative = last.hasNegative ? parseSection(sections[1]) : MaskSection();
    last.zero = last.hasZero ? parseSection(sections[2]) : MaskSection();
    valid = true;
    return last;
}

} // namespace

QString FormatFloat(const QString &mask, double value)
{
    if (std::isnan(value) || std::isinf(value))
        return FloatToStr(value);
    const DecimalText t = decimalFromDouble(value);
    if (mask.isEmpty())
        return FloatToStr(value);
    const ParsedMask &parsed = parsedMask(mask);
    const MaskSection &positive = parsed.positive;
    const bool hasNegative = parsed.hasNegative;

    auto zeroText = [&] {
        return applySection(parsed.hasZero ? parsed.zero : positive, DecimalText(), false);
    };

    if (t.isZero())
        return zeroText();
    const MaskSection &sec = t.neg && hasNegative ? parsed.negative : positive;
    DecimalText rounded = t;
    // The section comes first because each has its own number of decimals. -0.004 under "0.00"
    // rounds to zero here and shows as 0.00.
    roundDecimals(rounded, sec.maxDecimals);
    // A value that shows as zero at the mask's decimals takes the zero section
    // and never a lone minus.
    if (rounded.isZero())
        return zeroText();
    // The sign travels apart from the digits and is added only if no negative section took the
    // value: -1234.5 under "#,##0;-#,##0" gets its minus from the section's own text and reads
    // -1,235.
    DecimalText magnitude = t;
    magnitude.neg = false;
    return applySection(sec, magnitude, t.neg && !hasNegative);
}

// ---- Format ---------------------------------------------------------------

static QString pad(const QString &text, int width, bool left)
{
    // Width is a minimum; longer text is never cut.
    if (width <= text.size())
        return text;
    const QString fill(width - text.size(), u' ');
    return left ? text + fill : fill + text;
}

// Gives the whole-number text of v, or returns false with out untouched when v has a fraction or
// is no number; Format then falls back to toString.
static bool integralText(const Variant &v, QString &out)
{
    switch (v.type()) {
    case Variant::Empty:
    case Variant::Null:
        out = QStringLiteral("0");
        return true;
    case Variant::Int:
    case Variant::Bool:
        out = QString::number(v.toInt64());
        return true;
    case Variant::Double:
    case Variant::Date: {
        const double d = v.toDouble();
        // The bound lies just under 2^63, about 9.22e18, so the cast to qint64 cannot overflow.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18) {
            out = QString::number(qint64(d));
            return true;
        }
        return false;
    }
    case Variant::Currency:
        // The scaled value counts ten-thousandths: 12.5 is 125000, leaves 5000 and is refused; 12
        // is 120000 and passes.
        if (v.currencyScaled() % 10000 == 0) {
            out = QString::number(v.currencyScaled() / 10000);
            return true;
        }
        return false;
    case Variant::Decimal: {
        // Works on the text and not on a qint64, so a long Decimal keeps all its digits. "12.00"
        // becomes "12", and "-0.00" loses its minus.
        const QString s = v.toString();
        const qsizetype dot = s.indexOf(u'.');
        if (dot < 0) {
            out = s;
            return true;
        }
        for (qsizetype k = dot + 1; k < s.size(); ++k)
            if (s[k] != u'0')
                return false;
        out = s.left(dot);
        if (out == u"-0")
            out = QStringLiteral("0");
        return true;
    }
    case Variant::String: {
        qint64 n;
        if (TryStrToInt(v.toString(), n)) {
            out = QString::number(n);
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

// When v is no number, ok becomes false and the result is its plain text.
static QString fixedText(const Variant &v, int decimals, bool thousands, bool &ok)
{
    ok = true;
    DecimalText t;
    if (v.type() == Variant::Decimal || v.type() == Variant::Currency) {
        // Exact: round the stored digits, not a double near them.
        const QString s = v.toString();
        // Relies on plain digits with at most one point. "-0.05" gives digits 005 and point 1,
        // which normalize turns into 5 and -1.
        QString digits = s;
        bool neg = digits.startsWith(u'-');
        if (neg)
            digits.remove(0, 1);
        const qsizetype dot = digits.indexOf(u'.');
        t.neg = neg;
        t.point = int(dot < 0 ? digits.size() : dot);
        digits.remove(u'.');
        t.digits = digits.toStdString();
        normalize(t);
    } else {
        bool isNumber = true;
        const double d = v.toDouble(&isNumber);
        if (!isNumber) {
            ok = false;
            return v.toString();
        }
        if (!std::isfinite(d))
            return FloatToStr(d);
        t = decimalFromDouble(d);
    }
    roundDecimals(t, decimals);
    const std::string body = fixedDigits(t, decimals, 1, thousands);
    QString out = QString::fromLatin1(body.data(), qsizetype(body.size()));
    if (t.neg && !t.isZero())
        out.prepend(u'-');
    return out;
}

// Directives are read in the order index, "-", width, precision, type letter. Argument text goes
// straight to the result and is not scanned again, so a "%" inside an argument stays as it is.
QString Format(const QString &format, const QVector<Variant> &args)
{
    QString out;
    out.reserve(format.size() + 16);
    int next = 0;
    const qsizetype n = format.size();
    qsizetype k = 0;
    while (k < n) {
        const QChar c = format[k];
        if (c != u'%') {
            out += c;
            ++k;
            continue;
        }
        const qsizetype start = k;
        ++k;
        if (k < n && format[k] == u'%') {
            out += u'%';
            ++k;
            continue;
        }
        auto readNumber = [&](int &value) {
            const qsizetype from = k;
            qint64 acc = 0;
            while (k < n && format[k].isDigit() && format[k].unicode() < 128) {
                // Caps the number at 100000 while still consuming its digits, so a long run can
                // neither overflow nor ask for huge padding.
                acc = std::min<qint64>(acc * 10 + (format[k].unicode() - '0'), 100000);
                ++k;
            }
            value = int(acc);
            return k > from;
        };
        int index = -1;
        int number = 0;
        // A number here may be an index or a width, and the colon decides. In "%5d" there is none,
        // so k goes back and the 5 is read again as the width.
        const qsizetype beforeIndex = k;
        if (readNumber(number) && k < n && format[k] == u':')
            index = number, ++k;
        else
            k = beforeIndex;
        bool left = false;
        if (k < n && format[k] == u'-') {
            left = true;
            ++k;
        }
        int width = 0;
        readNumber(width);
        int precision = -1;
        if (k < n && format[k] == u'.') {
            ++k;
            if (!readNumber(precision))
                precision = 0;
        }
        // The template ended inside a directive, as in "100%": what was read stays as text.
        if (k >= n) {
            out += format.mid(start);
            break;
        }
        const char16_t type = format[k].toLower().unicode();
        ++k;
        const QString asWritten = format.mid(start, k - start);
        const bool known = type == u's' || type == u'd' || type == u'f' || type == u'n'
                || type == u'u' || type == u'x' || type == u'g' || type == u'e' || type == u'm';
        const int argIndex = index >= 0 ? index : next;
        // An unknown letter uses up no argument; a known one without an argument still moves the
        // count on.
        if (!known || argIndex >= args.size()) {
            out += asWritten;
            if (known)
                next = argIndex + 1;
            continue;
        }
        // Counting goes on from an explicit index: after "%1:s" a plain "%s" takes argument 2.
        next = argIndex + 1;
        const Variant &arg = args[argIndex];
        QString text;
        switch (type) {
        case u's':
            text = arg.toString();
            if (precision >= 0 && text.size() > precision)
                text.truncate(precision);
            break;
        case u'd':
        case u'u':
            // An integral value prints as an integer; anything else prints as
            // %s would, rather than losing its fraction silently.
            if (integralText(arg, text)) {
                // Precision is a minimum of digits, with the sign not counted: "%.5d" of -42 gives
                // -00042.
                if (precision > 0) {
                    const bool neg = text.startsWith(u'-');
                    QString digits = neg ? text.mid(1) : text;
                    if (digits.size() < precision)
                        digits = QString(precision - digits.size(), u'0') + digits;
                    text = neg ? u'-' + digits : digits;
                }
            } else {
                text = arg.toString();
            }
            break;
        case u'x': {
            QString dec;
            if (integralText(arg, dec)) {
                text = QString::number(dec.toLongLong(), 16).toUpper();
                // "%.4x" of 255 gives 00FF.
                if (precision > 0 && text.size() < precision)
                    text = QString(precision - text.size(), u'0') + text;
            } else {
                text = arg.toString();
            }
            break;
        }
        case u'f':
        case u'n':
        case u'm': {
            bool ok;
            // ok needs no test here, since fixedText has already returned the plain text for a
            // value that is no number.
            text = fixedText(arg, precision < 0 ? 2 : precision, type != u'f', ok);
            break;
        }
        case u'g':
        case u'e': {
            bool ok = true;
            const double d = arg.toDouble(&ok);
            text = ok ? FloatToStr(d) : arg.toString();
            break;
        }
        }
        out += pad(text, width, left);
    }
    return out;
}

QString Format(const QString &format, std::initializer_list<Variant> args)
{
    return Format(format, QVector<Variant>(args));
}
