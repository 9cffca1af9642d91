// The Variant type: its storage, the kinds made from other values, its
// conversions to them and the order of two values.
#include "variant.h"

#include "datetime.h"
#include "numbertext.h"
#include "numbertext_p.h"

#include <QDebug>

#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>

using namespace wssgq::values;

namespace {


// The mantissa of t at the given scale; t must already be rounded to it.
bool mantissaOf(const DecimalText &t, int scale, __int128 &out)
{
    // Zero is answered before the digit count, so its point and the scale can't make it look too
    // long.
    if (t.isZero()) {
        out = 0;
        return true;
    }
    // The digits are read as a fraction shifted by point, and places past their end count as
    // zeros. Digits "1234" with point 2 are 12.34; at scale 4 that makes 6 digits and the mantissa
    // 123400. The limit of 38 digits keeps m inside 128 bits.
    const int totalDigits = t.point + scale;
    if (totalDigits > MaxDecimalDigits)
        return false;
    __int128 m = 0;
    for (int k = 0; k < totalDigits; ++k) {
        const int digit = k < int(t.digits.size()) ? t.digits[std::size_t(k)] - '0' : 0;
        m = m * 10 + digit;
    }
    out = t.neg ? -m : m;
    return true;
}

// Exact numeric kinds as mantissa and scale.
bool exactOf(const Variant &v, __int128 &m, int &scale)
{
    // Double and Date have no exact form here, and Decimal is taken by VarCompareValue before it
    // calls this. On false, m and scale are left unset.
    switch (v.type()) {
    case Variant::Int:
    case Variant::Bool:
        m = v.toInt64();
        scale = 0;
        return true;
    case Variant::Currency:
        m = v.currencyScaled();
        scale = 4;
        return true;
    default:
        return false;
    }
}

// Compares whole parts first and remainders second, because bringing two 38-digit mantissas to a
// common scale could overflow 128 bits. A remainder is below 10^s1, so after scaling it stays
// below 10^s. For 1.5 (15, scale 1) and 1.25 (125, scale 2) both quotients are 1, and the
// remainders 50 and 25 give 1. Division truncates toward zero and the remainder keeps the sign, so
// -0.5 and 0.5, both with quotient 0, still differ.
int compareExact(__int128 m1, int s1, __int128 m2, int s2)
{
    const __int128 p1 = pow10i(s1), p2 = pow10i(s2);
    const __int128 q1 = m1 / p1, q2 = m2 / p2;
    if (q1 != q2)
        return q1 < q2 ? -1 : 1;
    const int s = std::max(s1, s2);
    const __int128 r1 = (m1 % p1) * pow10i(s - s1);
    const __int128 r2 = (m2 % p2) * pow10i(s - s2);
    return r1 < r2 ? -1 : (r1 > r2 ? 1 : 0);
}

// at() returns a reference even when there is no such item, so it needs an object that outlives
// the call.
const Variant &emptyVariant()
{
    static const Variant e;
    return e;
}

const QVector<Variant> &emptyItems()
{
    static const QVector<Variant> e;
    return e;
}

} // namespace

// Each constructor starts one union member and m_type must name it, because destroy() picks the
// destructor by m_type alone.
Variant::Variant() noexcept : i(0) {}
Variant::Variant(int v) noexcept : i(v), m_type(Int) {}
Variant::Variant(qint64 v) noexcept : i(v), m_type(Int) {}
Variant::Variant(long v) noexcept : i(qint64(v)), m_type(Int) {}
Variant::Variant(double v) noexcept : d(v), m_type(Double) {}
Variant::Variant(bool v) noexcept : b(v), m_type(Bool) {}
Variant::Variant(const QString &v) : s(v), m_type(String) {}
// Without this overload a string literal would become a Bool: pointer to bool is a standard
// conversion and wins over the one to QString.
Variant::Variant(const char *utf8) : s(QString::fromUtf8(utf8)), m_type(String) {}
Variant::Variant(const QVector<Variant> &items) : arr(items), m_type(Array) {}
Variant::Variant(std::initializer_list<Variant> items) : arr(items), m_type(Array) {}

// Starting with i and the default tag Empty meets what copyFrom needs: no live string, byte array
// or vector in the union.
Variant::Variant(const Variant &other) : i(0)
{
    copyFrom(other);
}

Variant::Variant(Variant &&other) noexcept : i(0)
{
    moveFrom(other);
}

Variant &Variant::operator=(const Variant &other)
{
    if (this != &other) {
        // The copy is made before destroy() because other may be an item of this very array, as in
        // v = v.at(0), and would be gone afterwards.
        Variant copy(other);
        destroy();
        moveFrom(copy);
    }
    return *this;
}

Variant &Variant::operator=(Variant &&other) noexcept
{
    // A self-move would otherwise destroy the value and then move from the Empty left behind.
    if (this != &other) {
        destroy();
        moveFrom(other);
    }
    return *this;
}

Variant::~Variant()
{
    destroy();
}

// Ends the life of the active member and leaves a valid Empty, so a second call does nothing more.
// The three cases are the union members with destructors; a new member of that sort needs its case
// here and in copyFrom and moveFrom.
void Variant::destroy() noexcept
{
    switch (m_type) {
    case String:
        s.~QString();
        break;
    case Bytes:
        bytes.~QByteArray();
        break;
    case Array:
        arr.~QVector<Variant>();
        break;
    default:
        break;
    }
    m_type = Empty;
    m_scale = 0;
    i = 0;
}

// Expects *this to hold no live object, since placement new would overwrite it without running its
// destructor.
void Variant::copyFrom(const Variant &other)
{
    switch (other.m_type) {
    case String:
        new (&s) QString(other.s);
        break;
    case Bytes:
        new (&bytes) QByteArray(other.bytes);
        break;
    case Array:
        new (&arr) QVector<Variant>(other.arr);
        break;
    // A Decimal fills both 64-bit halves; copying i alone would lose the upper one.
    case Decimal:
        dec = other.dec;
        break;
    default:
        i = other.i;
        break;
    }
    m_type = other.m_type;
    m_scale = other.m_scale;
}

// Expects *this destroyed; leaves other Empty.
void Variant::moveFrom(Variant &other) noexcept
{
    switch (other.m_type) {
    case String:
        new (&s) QString(std::move(other.s));
        break;
    case Bytes:
        new (&bytes) QByteArray(std::move(other.bytes));
        break;
    case Array:
        new (&arr) QVector<Variant>(std::move(other.arr));
        break;
    case Decimal:
        dec = other.dec;
        break;
    default:
        i = other.i;
        break;
    }
    m_type = other.m_type;
    m_scale = other.m_scale;
    // A moved-from QString or vector is still a live object and needs its destructor, which this
    // runs before the tag becomes Empty.
    other.destroy();
}

__int128 Variant::decMantissa() const noexcept
{
    // The halves are joined unsigned, so the sign bits of hi land in place without shifting a
    // negative number. For -1 both halves are all ones, and the final cast gives -1 back.
    const unsigned __int128 u = (unsigned __int128)(quint64)dec.hi << 64 | dec.lo;
    return (__int128)u;
}

// Checks nothing: callers must pass a scale of 0 to 28 and a mantissa of at most 38 digits.
void Variant::setDecimal(__int128 mantissa, int scale) noexcept
{
    destroy();
    const unsigned __int128 u = (unsigned __int128)mantissa;
    dec.lo = quint64(u);
    dec.hi = qint64(quint64(u >> 64));
    m_type = Decimal;
    m_scale = std::uint8_t(scale);
}

Variant Variant::null()
{
    Variant v;
    v.m_type = Null;
    return v;
}

Variant Variant::fromDate(TDateTime d)
{
    // The double constructor stores d and tags it Double; only the tag has to change, since Date
    // uses the same member.
    Variant v(d);
    v.m_type = Date;
    return v;
}

Variant Variant::fromCurrency(double v)
{
    if (!std::isfinite(v))
        return null();
    // Rounding works on the decimal digits rather than on v * 10000, whose binary error could tip
    // a half the wrong way: 0.12345 becomes 0.1235, kept as 1235. Values whose scaled form does
    // not fit 64 bits give Null.
    DecimalText t = decimalFromDouble(v);
    roundDecimals(t, 4);
    __int128 m;
    if (!mantissaOf(t, 4, m) || m > std::numeric_limits<qint64>::max() || m < std::numeric_limits<qint64>::min())
        return null();
    return fromCurrencyScaled(qint64(m));
}

Variant Variant::fromCurrencyScaled(qint64 v10000)
{
    Variant v(v10000);
    v.m_type = Currency;
    return v;
}

Variant Variant::fromDecimal(const QString &text, int scale)
{
    const QString s = text.trimmed();
    DecimalText t;
    qsizetype k = 0;
    if (k < s.size() && (s[k] == u'-' || s[k] == u'+')) {
        t.neg = s[k] == u'-';
        ++k;
    }
    int intDigits = 0, fracDigits = 0;
    while (k < s.size() && s[k] >= u'0' && s[k] <= u'9') {
        t.digits.push_back(char(s[k].unicode()));
        ++intDigits;
        ++k;
    }
    if (k < s.size() && s[k] == u'.') {
        ++k;
        while (k < s.size() && s[k] >= u'0' && s[k] <= u'9') {
            t.digits.push_back(char(s[k].unicode()));
            ++fracDigits;
            ++k;
        }
    }
    // The whole text must be used up and hold at least one digit: "5." and ".5" pass, while ".",
    // "1e5" and "1,000" give Null.
    if (k != s.size() || intDigits + fracDigits == 0)
        return null();
    t.point = intDigits;
    normalize(t);
    // Rounding must come before mantissaOf, which just cuts digits off. "2.345" with scale 2
    // becomes 2.35 and the mantissa 235.
    const int target = std::min(scale >= 0 ? scale : fracDigits, MaxDecimalScale);
    roundDecimals(t, target);
    __int128 m;
    if (!mantissaOf(t, target, m))
        return null();
    Variant v;
    v.setDecimal(m, target);
    return v;
}

// Must accept the same texts and give the same values as fromDecimal on a QString, so a change to
// one belongs in both. It builds the mantissa straight from the bytes.
Variant Variant::fromDecimalUtf8(const char *text, qsizetype n, int scale)
{
    const auto space = [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    // OR-ing all bytes together leaves the top bit set if any byte is not ASCII, which one test
    // after the loop can tell.
    unsigned char high = 0;
    for (qsizetype k = 0; k < n; ++k)
        high |= static_cast<unsigned char>(text[k]);
    if (high >= 0x80) // Unicode blanks: QString::trimmed decides
        return fromDecimal(QString::fromUtf8(text, n), scale);
    const char *p = text, *end = text + n;
    while (p < end && space(static_cast<unsigned char>(*p)))
        ++p;
    while (end > p && space(static_cast<unsigned char>(end[-1])))
        --end;
    bool neg = false;
    if (p < end && (*p == '-' || *p == '+'))
        neg = *p++ == '-';
    const char *intBegin = p;
    while (p < end && *p >= '0' && *p <= '9')
        ++p;
    // Without a point the fraction stays an empty range, so the code below needs no special case.
    const char *intEnd = p, *fracBegin = p, *fracEnd = p;
    if (p < end && *p == '.') {
        fracBegin = ++p;
        while (p < end && *p >= '0' && *p <= '9')
            ++p;
        fracEnd = p;
    }
    if (p != end || (intEnd - intBegin) + (fracEnd - fracBegin) == 0)
        return null();
    // Capped before the cast because the length may not fit an int. One digit past the largest
    // scale is enough, as target is cut to 28 anyway.
    const int fracDigits = int(std::min<qsizetype>(fracEnd - fracBegin, MaxDecimalScale + 1));
    const int target = std::min(scale >= 0 ? scale : fracDigits, MaxDecimalScale);
    // Leading zeros add nothing to the mantissa and must not count towards the 38 digits.
    while (intBegin < intEnd && *intBegin == '0')
        ++intBegin;
    // A nonzero integer part gives a mantissa of at least this many digits.
    if (intBegin < intEnd && (intEnd - intBegin) + target > MaxDecimalDigits)
        return null();
    // Below 10^38 < 2^127: no overflow, rounding up included.
    unsigned __int128 m = 0;
    for (const char *q = intBegin; q < intEnd; ++q)
        m = m * 10 + unsigned(*q - '0');
    const qsizetype fracLen = fracEnd - fracBegin;
    // Missing fraction digits are padded with zeros: "1.5" at scale 3 gives 1500.
    for (int k = 0; k < target; ++k)
        m = m * 10 + (k < fracLen ? unsigned(fracBegin[k] - '0') : 0u);
    // The first dropped digit alone decides. As m has no sign yet, "-1.25" at scale 1 goes from 12
    // to 13 and ends as -1.3.
    if (fracLen > target && fracBegin[target] >= '5') // halves away from zero
        ++m;
    // Rounding up can carry into a 39th digit: 38 nines plus one is 10^38, which this turns into
    // Null.
    static const unsigned __int128 limit = (unsigned __int128)pow10i(MaxDecimalDigits);
    if (m >= limit)
        return null();
    Variant v;
    v.setDecimal(neg ? -(__int128)m : (__int128)m, target);
    return v;
}

Variant Variant::fromDecimalScaled(qint64 mantissa, int scale)
{
    if (scale < 0 || scale > MaxDecimalScale)
        return null();
    Variant v;
    v.setDecimal(mantissa, scale);
    return v;
}

Variant Variant::fromDecimal(double value, int scale)
{
    if (!std::isfinite(value))
        return null();
    DecimalText t = decimalFromDouble(value);
    // A number such as 1200 may have fewer digits than its point, so the difference can be
    // negative and is held at 0.
    const int natural = std::max(0, int(t.digits.size()) - t.point);
    const int target = std::min(scale >= 0 ? scale : natural, MaxDecimalScale);
    roundDecimals(t, target);
    __int128 m;
    if (!mantissaOf(t, target, m))
        return null();
    Variant v;
    v.setDecimal(m, target);
    return v;
}

Variant Variant::fromBytes(const QByteArray &data)
{
    Variant v;
    new (&v.bytes) QByteArray(data);
    v.m_type = Bytes;
    return v;
}

Variant::Type Variant::type() const noexcept { return m_type; }
bool Variant::isEmpty() const noexcept { return m_type == Empty; }
bool Variant::isNull() const noexcept { return m_type == Null; }
bool Variant::isEmptyOrNull() const noexcept { return m_type == Empty || m_type == Null; }
bool Variant::isArray() const noexcept { return m_type == Array; }

// toDate and VarCompareValue rely on this set: a kind added here is also read as a day count and
// compared as a number.
bool Variant::isNumeric() const noexcept
{
    switch (m_type) {
    case Int:
    case Double:
    case Currency:
    case Decimal:
    case Date:
    case Bool:
        return true;
    default:
        return false;
    }
}

// Fractions round half away from zero (not Delphi's banker's rounding): an
// accountant reads 2.5 as 3.
qint64 Variant::toInt64(bool *ok) const
{
    bool good = true;
    qint64 result = 0;
    switch (m_type) {
    case Empty:
    case Null:
        break;
    case Int:
        result = i;
        break;
    case Bool:
        result = b ? 1 : 0;
        break;
    case Double:
    case Date:
        // 9.2e18 lies just under 2^63, so llround stays in range; NaN and infinities fail the
        // first test.
        if (std::isfinite(d) && std::fabs(d) < 9.2e18)
            result = std::llround(d);
        else
            good = false;
        break;
    case Currency:
        result = (i >= 0 ? i + 5000 : i - 5000) / 10000;
        break;
    case Decimal: {
        const __int128 p = pow10i(m_scale);
        const __int128 m = decMantissa();
        const __int128 half = p / 2;
        // Half a unit is added away from zero before the truncating division: 12.5 is 125 at scale
        // 1, and (125 + 5) / 10 gives 13, while -125 gives -13.
        const __int128 q = m_scale == 0 ? m : (m >= 0 ? (m + half) / p : (m - half) / p);
        if (q > std::numeric_limits<qint64>::max() || q < std::numeric_limits<qint64>::min())
            good = false;
        else
            result = qint64(q);
        break;
    }
    case String:
        good = TryStrToInt(s, result);
        if (!good)
            result = 0;
        break;
    default:
        good = false;
        break;
    }
    if (ok)
        *ok = good;
    return result;
}

int Variant::toInt(bool *ok) const
{
    bool good = true;
    const qint64 v = toInt64(&good);
    if (good && (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min()))
        good = false;
    if (ok)
        *ok = good;
    // A value outside int gives 0, not the nearest limit: 3000000000 returns 0 with *ok false.
    return good ? int(v) : 0;
}

double Variant::toDouble(bool *ok) const
{
    bool good = true;
    double result = 0;
    switch (m_type) {
    case Empty:
    case Null:
        break;
    case Int:
        result = double(i);
        break;
    case Bool:
        result = b ? 1.0 : 0.0;
        break;
    case Double:
    case Date:
        result = d;
        break;
    case Currency:
        result = wssgq::values::toDouble(decimalFromMantissa(i, 4));
        break;
    case Decimal:
        result = wssgq::values::toDouble(decimalFromMantissa(decMantissa(), m_scale));
        break;
    case String:
        good = TryStrToFloat(s, result);
        if (!good)
            result = 0;
        break;
    default:
        good = false;
        break;
    }
    if (ok)
        *ok = good;
    return result;
}

bool Variant::toBool() const
{
    switch (m_type) {
    case Bool:
        return b;
    case String: {
        const QString t = s.trimmed();
        if (t.compare(u"true", Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(u"false", Qt::CaseInsensitive) == 0)
            return false;
        // Other text counts as true only when it is a nonzero number: "2" is true, "0.0" and "abc"
        // are false.
        double v;
        return TryStrToFloat(t, v) && v != 0;
    }
    case Decimal:
        return decMantissa() != 0;
    case Int:
    case Currency:
        return i != 0;
    case Double:
    case Date:
        return d != 0;
    default:
        return false;
    }
}

TDateTime Variant::toDate(bool *ok) const
{
    bool good = true;
    TDateTime result = 0;
    switch (m_type) {
    case Empty:
    case Null:
        break;
    case Date:
        result = d;
        break;
    case String:
        // NaN serves as the failure mark because 0 is itself a date, 1899-12-30.
        result = qvStrToDateTime(s, std::numeric_limits<double>::quiet_NaN());
        if (std::isnan(result)) {
            good = false;
            result = 0;
        }
        break;
    default:
        // Numbers are taken as day counts, so Int 1 is 1899-12-31. Bytes and arrays fail.
        if (isNumeric())
            result = toDouble(&good);
        else
            good = false;
        break;
    }
    if (ok)
        *ok = good;
    return result;
}

QByteArray Variant::toBytes() const
{
    // Returned as they are, since going through toString() would turn each byte above 0x7F into
    // two bytes of UTF-8.
    if (m_type == Bytes)
        return bytes;
    return toString().toUtf8();
}

QString Variant::toString() const
{
    switch (m_type) {
    case Empty:
    case Null:
        return QString();
    case Int:
        return QString::number(i);
    case Bool:
        return b ? QStringLiteral("True") : QStringLiteral("False");
    case Double:
        return FloatToStr(d);
    case Currency:
        return currencyText(i);
    case Decimal:
        return exactDecimalText(decMantissa(), m_scale);
    case Date: {
        if (!std::isfinite(d))
            return QString();
        const QDateTime dt = DateTimeToQDateTime(d);
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(u"yyyy-MM-dd");
        return dt.toString(u"yyyy-MM-dd hh:mm:ss");
    }
    case String:
        return s;
    case Bytes:
        return QString::fromLatin1(bytes);
    case Array: {
        QString out;
        // Nested arrays are flattened and Empty items leave nothing between commas, so different
        // arrays can share one text: {1, {2, 3}} and {1, 2, 3} both give "1,2,3".
        for (qsizetype k = 0; k < arr.size(); ++k) {
            if (k)
                out += u',';
            out += arr[k].toString();
        }
        return out;
    }
    }
    return QString();
}

int Variant::decimalScale() const noexcept
{
    if (m_type == Decimal)
        return m_scale;
    if (m_type == Currency)
        return 4;
    return 0;
}

qint64 Variant::currencyScaled() const noexcept
{
    return m_type == Currency ? i : 0;
}

int Variant::count() const noexcept
{
    return m_type == Array ? int(arr.size()) : 0;
}

const Variant &Variant::at(int index) const
{
    if (m_type != Array || index < 0 || index >= arr.size())
        return emptyVariant();
    return arr[index];
}

// Writing past the end of an array (or into a non-array) grows it, as a
// Delphi caller redimensioning a variant array would.
Variant &Variant::operator[](int index)
{
    if (index < 0)
        throw std::out_of_range("Variant index out of range");
    // Even reading through this operator replaces a non-array value: v[3] on an Int 5 discards the
    // 5 and leaves four Empty items. Use at() to read without changing anything.
    if (m_type != Array) {
        destroy();
        new (&arr) QVector<Variant>();
        m_type = Array;
    }
    // Growing may move the items, so references taken from earlier calls can dangle.
    if (index >= arr.size())
        arr.resize(index + 1);
    return arr[index];
}

const QVector<Variant> &Variant::items() const
{
    return m_type == Array ? arr : emptyItems();
}

bool Variant::operator==(const Variant &other) const
{
    // Stricter than VarCompareValue: Int 1 and Double 1.0 are unequal here but compare as 0 there.
    // Items of arrays follow this same rule.
    if (m_type != other.m_type)
        return false;
    switch (m_type) {
    case Empty:
    case Null:
        return true;
    case Int:
    case Currency:
        return i == other.i;
    case Bool:
        return b == other.b;
    case Double:
    case Date:
        return d == other.d;
    case Decimal:
        return compareExact(decMantissa(), m_scale, other.decMantissa(), other.m_scale) == 0;
    case String:
        return s == other.s;
    case Bytes:
        return bytes == other.bytes;
    case Array:
        return arr == other.arr;
    }
    return false;
}

int VarCompareValue(const Variant &a, const Variant &b)
{
    const auto rank = [](const Variant &v) { return v.isEmpty() ? 0 : (v.isNull() ? 1 : 2); };
    const int ra = rank(a), rb = rank(b);
    // If either side is Empty or Null the ranks decide alone: Empty against Null gives -1, and two
    // Nulls give 0.
    if (ra != 2 || rb != 2)
        return ra - rb;
    if (a.isArray() && b.isArray()) {
        // Keys of several fields: field by field, then the shorter first.
        const int n = std::min(a.count(), b.count());
        for (int k = 0; k < n; ++k)
            if (const int c = VarCompareValue(a.at(k), b.at(k)))
                return c;
        return a.count() - b.count();
    }
    if (a.isNumeric() && b.isNumeric()) {
        __int128 ma, mb;
        int sa, sb;
        const bool exactA = a.type() == Variant::Decimal ? (ma = a.decMantissa(), sa = a.m_scale, true) : exactOf(a, ma, sa);
        const bool exactB = b.type() == Variant::Decimal ? (mb = b.decMantissa(), sb = b.m_scale, true) : exactOf(b, mb, sb);
        // Exact comparison keeps apart numbers a double cannot: Int 9007199254740993 and Decimal
        // 9007199254740992 would be equal as doubles. One Double or Date on either side sends both
        // through double.
        if (exactA && exactB)
            return compareExact(ma, sa, mb, sb);
        const double da = a.toDouble(), db = b.toDouble();
        if (da < db)
            return -1;
        if (da > db)
            return 1;
        return 0;
    }
    // Reached when at least one side is not a number, or just one is an array. Digits then compare
    // as text, so String "10" sorts before Int 9.
    const int c = a.toString().compare(b.toString(), Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QDebug operator<<(QDebug debug, const Variant &v)
{
    // Indexed by the value of Type, so the names must keep the order of the enum and grow with it.
    static const char *const names[] = {"Empty", "Null", "Int", "Double", "Currency", "Decimal",
                                        "Date", "Bool", "String", "Bytes", "Array"};
    // Restores the caller's spacing on return, undoing nospace().
    QDebugStateSaver saver(debug);
    debug.nospace() << "Variant(" << names[v.type()];
    if (!v.isEmptyOrNull())
        debug << ", " << v.toString();
    debug << ')';
    return debug;
}
