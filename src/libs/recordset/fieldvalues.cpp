// The values of a recordset's fields: dates in the texts keys and documents
// use, a value converted to a field's type (what a field accepts, in the
// recordset, its filters and the XML readers), and the order of two values.
#include "recordset_p.h"

#include <values/datetime.h>

#include <charconv>
#include <cmath>

// ---------------------------------------------------------------- dates

qint64 daysFromCivil(int y, int m, int d)
{
    // January and February are counted as the last months of the previous year, which puts the
    // leap day at the end of the year and keeps it out of the month arithmetic. The arguments are
    // not checked; validDate does that for parsed dates.
    y -= m <= 2;
    // Eras are blocks of 400 years, each 146097 days long. Division truncates toward zero, so
    // subtracting 399 first makes negative years round down.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    // With March as month 0, (153 * month + 2) / 5 gives the days before a month: 31 for April, 61
    // for May.
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 2000-03-01 the era is 5 and doe is 0, so the result is 730485 - 719468 + 25569 = 36586.
    // Day 0 is 1899-12-30.
    return era * 146097 + doe - 719468 + 25569; // 1970-01-01 is day 25569
}

// The inverse of daysFromCivil, using the same years that begin in March.
void civilFromDays(qint64 days, int &y, int &m, int &d)
{
    const qint64 z = days - 25569 + 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    // The corrections take out the leap days, so that dividing by 365 cannot run into the next
    // year. Day 36585, 2000-02-29, has doe 146096: (146096 - 100 + 4 - 1) / 365 gives 399, while
    // without the last term it would give 400.
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February go back to the calendar year that daysFromCivil took them out of.
    y = int(yoe + era * 400 + (m <= 2));
}

static bool validDate(int y, int m, int d)
{
    static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1)
        return false;
    // Century years are leap years only when divisible by 400: 2000 has a 29 February, 1900 does
    // not.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= mdays[m - 1] + (m == 2 && leap ? 1 : 0);
}

static TDateTime composeDate(qint64 days, double secondsOfDay)
{
    const double frac = secondsOfDay / 86400.0;
    // The fraction is the time of day counted away from zero, also for days before day 0: 06:00 on
    // 1899-12-29, day -1, is -1.25 and not -0.75.
    return days < 0 ? double(days) - frac : double(days) + frac;
}

// Reads 1..maxDigits digits at s[i]; advances i.
static bool readDigits(const char *s, qsizetype n, qsizetype &i, int maxDigits, int &value)
{
    int k = 0;
    value = 0;
    while (i < n && k < maxDigits && s[i] >= '0' && s[i] <= '9') {
        value = value * 10 + (s[i] - '0');
        ++i;
        ++k;
    }
    return k > 0;
}

// Tries eight digits as year, month and day, then a date with separators and an optional time,
// then a plain day count. Blanks and tabs around the text are ignored. Use out only when the
// result is true, as it may have been written before the range check failed.
bool parseDateText(const char *s, qsizetype n, TDateTime &out)
{
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t'))
        --n;
    qsizetype i = 0;
    while (i < n && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    s += i;
    n -= i;
    if (n <= 0)
        return false;

    bool allDigits = true;
    for (qsizetype k = 0; k < n; ++k)
        allDigits = allDigits && s[k] >= '0' && s[k] <= '9';
    // Must come before the day count, which would read 20240229 as a number. Eight digits that
    // form no calendar date go on to that reading and its range check.
    if (allDigits && n == 8) {
        const int y = (s[0] - '0') * 1000 + (s[1] - '0') * 100 + (s[2] - '0') * 10 + (s[3] - '0');
        const int m = (s[4] - '0') * 10 + (s[5] - '0');
        const int d = (s[6] - '0') * 10 + (s[7] - '0');
        if (validDate(y, m, d)) {
            out = double(daysFromCivil(y, m, d));
            return true;
        }
    }

    qsizetype p = 0;
    int y, m, d;
    // A four-digit year followed by - or / commits to this form: from here on a mistake refuses
    // the text instead of trying the day count.
    if (n >= 6 && readDigits(s, n, p, 4, y) && p == 4 && p < n && (s[p] == '-' || s[p] == '/')) {
        const char sep = s[p++];
        // Month and day may have one digit, but both separators must be the same: 2024-1-5 is
        // read, 2024-01/05 is not.
        if (!readDigits(s, n, p, 2, m) || p >= n || s[p] != sep)
            return false;
        ++p;
        if (!readDigits(s, n, p, 2, d) || !validDate(y, m, d))
            return false;
        double secs = 0;
        if (p < n) {
            if (s[p] != 'T' && s[p] != ' ')
                return false;
            while (p < n && (s[p] == 'T' || s[p] == ' '))
                ++p;
            int hh = 0, mm = 0, ss = 0;
            // Once a T or blank follows the date, hours and minutes are required; seconds and
            // their fraction are optional.
            if (!readDigits(s, n, p, 2, hh) || p >= n || s[p] != ':')
                return false;
            ++p;
            if (!readDigits(s, n, p, 2, mm))
                return false;
            if (p < n && s[p] == ':') {
                ++p;
                if (!readDigits(s, n, p, 2, ss))
                    return false;
            }
            double fraction = 0;
            if (p < n && s[p] == '.') {
                ++p;
                double scale = 0.1;
                while (p < n && s[p] >= '0' && s[p] <= '9') {
                    fraction += (s[p] - '0') * scale;
                    scale /= 10;
                    ++p;
                }
            }
            // Anything left after the time, such as a zone letter or offset, refuses the text.
            if (p != n || hh > 23 || mm > 59 || ss > 59)
                return false;
            // The fraction is rounded to milliseconds and may carry: 2024-01-05T23:59:59.9999
            // gives 86400 seconds, which composeDate turns into the start of 2024-01-06.
            secs = hh * 3600.0 + mm * 60.0 + ss + std::round(fraction * 1000) / 1000;
        }
        out = composeDate(daysFromCivil(y, m, d), secs);
        return DateTimeInRange(out); // 9999-12-31T23:59:59.9999 is the next year's
    }

    // A day count.
    double v = 0;
    // from_chars ignores the locale, so the decimal separator is always a point. The whole text
    // must be used: 45292.5 is noon on 2024-01-01.
    const auto r = std::from_chars(s, s + n, v);
    if (r.ec == std::errc() && r.ptr == s + n && DateTimeInRange(v)) {
        out = v;
        return true;
    }
    return false;
}

bool parseDateText(const QString &s, TDateTime &out)
{
    const QByteArray utf8 = s.toUtf8();
    if (parseDateText(utf8.constData(), utf8.size(), out))
        return true;
    // NaN serves as the default because any ordinary number, 0 included, could be a real date.
    const double notRead = std::nan("");
    const TDateTime t = qvStrToDateTime(s, notRead);
    if (std::isnan(t))
        return false;
    out = t;
    return true;
}

// ---------------------------------------------------------------- conversion

static bool textToBool(const QString &text, bool &value)
{
    const QString t = text.trimmed();
    // Both 1 and -1 count as true. Other numbers and words are refused, and value is then left
    // unchanged.
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1") || t == QLatin1String("-1")) {
        value = true;
        return true;
    }
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0")) {
        value = false;
        return true;
    }
    return false;
}

// Text that XML can carry: no U+0000 and no unpaired surrogate.
static bool isWritableText(const QString &s)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(s.constData());
    const char16_t *const e = p + s.size();
    for (; p < e; ++p) {
        if (*p == 0)
            return false;
        if (*p >= 0xD800 && *p <= 0xDFFF) {
            // A low surrogate may not come first, and a high one needs a low one right after it.
            // The test for the end stands before p[1] is read.
            if (*p >= 0xDC00 || p + 1 == e || p[1] < 0xDC00 || p[1] > 0xDFFF)
                return false;
            ++p;
        }
    }
    return true;
}

namespace {

bool toIntegerField(const FieldDef &f, const Variant &v, Variant &out)
{
    qint64 i = 0;
    bool exact = v.type() == Variant::Int;
    // A whole number's text, a decimal or a currency is read exactly: through
    // a double, a big integer past 2^53 would lose its last digits.
    if (exact || v.type() == Variant::String || v.type() == Variant::Decimal || v.type() == Variant::Currency)
        i = v.toInt64(&exact);
    if (!exact) {
        bool ok = true;
        const double d = v.toDouble(&ok);
        // The limit lies just below the largest 64-bit integer, about 9.22e18, so llround cannot
        // overflow. It rounds halves away from zero: the double 2.5 becomes 3 and -2.5 becomes -3.
        if (!ok || !std::isfinite(d) || std::fabs(d) > 9.2e18)
            return false;
        i = qint64(std::llround(d));
    }
    // The narrower types refuse a value out of range instead of cutting it off; a big integer
    // needs no further check.
    if (f.type == ftSmallInt && (i < -32768 || i > 32767))
        return false;
    if (f.type == ftInteger && (i < INT32_MIN || i > INT32_MAX))
        return false;
    out = Variant(i);
    return true;
}

bool toCurrencyField(const Variant &v, Variant &out)
{
    if (v.type() == Variant::Currency) {
        out = v;
        return true;
    }
    // Currency is held as an integer scaled by 10000. Below 9e14 the product stays under 9e18 and
    // fits 64 bits; larger integers take the decimal path, where overflow is detected.
    if (v.type() == Variant::Int && std::llabs(v.toInt64()) < 900000000000000LL) {
        out = Variant::fromCurrencyScaled(v.toInt64() * 10000);
        return true;
    }
    if (v.type() == Variant::Double || v.type() == Variant::Date || v.type() == Variant::Bool) {
        const double d = v.toDouble();
        if (!std::isfinite(d) || std::fabs(d) > 9.0e14)
            return false;
        out = Variant::fromCurrency(d);
        return true;
    }
    const Variant dec = v.type() == Variant::Decimal ? v : Variant::fromDecimal(v.toString().trimmed());
    if (dec.type() != Variant::Decimal)
        return false;
    const Variant rounded = Variant::fromDecimal(dec.toString(), 4);
    if (rounded.type() != Variant::Decimal)
        return false;
    QString digits = rounded.toString();
    // Removing the point gives the scaled integer because the text was made with scale 4: 12.5000
    // becomes 125000. toLongLong then refuses what does not fit 64 bits.
    digits.remove(QLatin1Char('.'));
    bool ok = true;
    qint64 scaled = digits.toLongLong(&ok);
    if (!ok)
        return false;
    out = Variant::fromCurrencyScaled(scaled);
    return true;
}

bool toDecimalField(const FieldDef &f, const Variant &v, Variant &out)
{
    // A field without declared precision and scale keeps the value's own scale.
    const int scale = (f.precision == 0 && f.numericScale == 0) ? -1 : f.numericScale;
    if (v.type() == Variant::Double) {
        if (!std::isfinite(v.toDouble()))
            return false;
        out = Variant::fromDecimal(v.toDouble(), scale < 0 ? 15 : scale);
        if (scale < 0 && out.type() == Variant::Decimal) {
            QString t = out.toString();
            // Drops the zeros that the 15 decimals added, so 0.100000000000000 becomes 0.1.
            // Without a point nothing may be cut, or 100 would become 1.
            if (t.contains(QLatin1Char('.'))) {
                while (t.endsWith(QLatin1Char('0')))
                    t.chop(1);
                if (t.endsWith(QLatin1Char('.')))
                    t.chop(1);
            }
            out = Variant::fromDecimal(t);
        }
    } else if (v.type() == Variant::Bool) {
        out = Variant::fromDecimal(v.toBool() ? QStringLiteral("1") : QStringLiteral("0"), scale);
    } else if (v.type() == Variant::Date) {
        out = Variant::fromDecimal(v.toDouble(), scale < 0 ? 10 : scale);
    } else {
        out = Variant::fromDecimal(v.toString().trimmed(), scale);
    }
    // A text that is no number shows here as a result of another type, so this test covers all the
    // branches above.
    return out.type() == Variant::Decimal;
}

bool toDateField(const Variant &v, Variant &out)
{
    TDateTime t = 0;
    if (v.type() == Variant::String) {
        if (!parseDateText(v.toString(), t))
            return false;
    } else {
        bool ok = true;
        // Values other than text are taken as day counts and must lie in the date range.
        t = v.toDouble(&ok);
        if (!ok || !DateTimeInRange(t))
            return false;
    }
    out = Variant::fromDate(t);
    return true;
}

bool toBooleanField(const Variant &v, Variant &out)
{
    bool b = false;
    if (v.type() == Variant::String) {
        if (!textToBool(v.toString(), b))
            return false;
    } else {
        b = v.toDouble() != 0;
    }
    out = Variant(b);
    return true;
}

} // namespace

// Brings v to the type of field f, or returns false when the field cannot hold it; out is then not
// to be used. A missing value becomes null for every field type.
bool convertToField(const FieldDef &f, const Variant &v, Variant &out)
{
    if (v.isEmptyOrNull()) {
        out = Variant::null();
        return true;
    }
    // Text fields come before the blank test below, so a text of spaces stays as it is here but
    // becomes null in a numeric, date or boolean field.
    if (isTextType(f.type)) {
        out = v.type() == Variant::String ? v : Variant(v.toString());
        return isWritableText(out.toString());
    }
    if (f.type == ftLongVarBinary) {
        // Text is stored as its UTF-8 bytes; numbers, dates and other types are refused.
        if (v.type() == Variant::Bytes)
            out = v;
        else if (v.type() == Variant::String)
            out = Variant::fromBytes(v.toString().toUtf8());
        else
            return false;
        return true;
    }
    if (v.type() == Variant::String && v.toString().trimmed().isEmpty()) {
        out = Variant::null();
        return true;
    }
    // Refused here, so the conversions below never see bytes or arrays.
    if (v.type() == Variant::Bytes || v.type() == Variant::Array)
        return false;

    switch (f.type) {
    case ftSmallInt:
    case ftInteger:
    case ftBigInt:
        return toIntegerField(f, v, out);
    case ftDouble: {
        bool ok = true;
        const double d = v.toDouble(&ok);
        if (!ok)
            return false;
        out = Variant(d);
        return true;
    }
    case ftCurrency:
        return toCurrencyField(v, out);
    case ftDecimal:
    case ftNumeric:
        return toDecimalField(f, v, out);
    case ftDate:
    case ftDBTimeStamp:
        return toDateField(v, out);
    case ftBoolean:
        return toBooleanField(v, out);
    default:
        out = v;
        return true;
    }
}

// ---------------------------------------------------------------- comparison

int compareFieldValues(const Variant &a, const Variant &b, const QCollator &collator)
{
    const bool an = a.isEmptyOrNull(), bn = b.isEmptyOrNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    const Variant::Type ta = a.type(), tb = b.type();
    // Integers are compared as integers, because doubles could make two large neighbours equal.
    if (ta == Variant::Int && tb == Variant::Int) {
        const qint64 x = a.toInt64(), y = b.toInt64();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if ((ta == Variant::Double || ta == Variant::Date) && (tb == Variant::Double || tb == Variant::Date)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (ta == Variant::String && tb == Variant::String) {
        const QString x = a.toString(), y = b.toString();
        if (x == y)
            return 0;
        const int c = collator.compare(x, y);
        // Strings the collator ranks equal are ordered by their characters, so 0 means identical
        // text. Criterion::matches relies on this for = and <>.
        return c != 0 ? c : QString::compare(x, y);
    }
    if (ta == Variant::Bytes && tb == Variant::Bytes) {
        const QByteArray x = a.toBytes(), y = b.toBytes();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    return VarCompareValue(a, b);
}
