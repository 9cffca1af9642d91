/*
 * Turns the text of a request into checked column values and compares such values. A column's text
 * is trimmed, tested for emptiness, converted by the column's type into one canonical form, and
 * then held against the column's declared rules, which rely on that form. Decimals stay text
 * throughout: they are split into sign, whole digits and fraction and compared digit by digit, so
 * no binary rounding comes in. Failures put a message for the user in error.
 */
#include "storevalues.h"

#include "storedeclaration.h"
#include "storeparams.h"
#include <recordset/recordset.h>
#include <values/variant.h>

#include <QDate>
#include <QRegularExpression>

#include <cstdio>


namespace {

constexpr int kShownCharacters = 32;

bool isDecimalType(int type)
{
    return type == ftNumeric || type == ftDecimal;
}

// sign, whole digits without leading zeros, fraction without trailing zeros
struct DecimalParts
{
    bool negative = false;
    QString whole;
    QString fraction;
};

// Brings a number to one form, so that equal values have equal parts: "-007.50" gives negative,
// "7" and "5", while "0.00" gives two empty strings. Exponents and thousands separators do not
// match.
bool splitDecimal(const QString &text, DecimalParts &parts)
{
    static const QRegularExpression number(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = number.match(text.trimmed());
    // Both digit groups may be empty in the pattern, so it also matches "", "+" and "."; a number
    // needs a digit on at least one side of the point.
    if (!m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0))
        return false;
    parts.whole = m.captured(2);
    while (parts.whole.startsWith(QLatin1Char('0')))
        parts.whole.remove(0, 1);
    parts.fraction = m.captured(3);
    while (parts.fraction.endsWith(QLatin1Char('0')))
        parts.fraction.chop(1);
    // Zero carries no sign. Otherwise "-0" would differ from "0" in compareDecimal, which decides
    // by sign first.
    parts.negative = m.captured(1) == QLatin1String("-") && !(parts.whole.isEmpty() && parts.fraction.isEmpty());
    return true;
}

} // namespace

QString shortValue(const QString &text)
{
    if (text.size() <= kShownCharacters)
        return text;
    return text.left(kShownCharacters) + QStringLiteral("…");
}

bool parseDate(const QString &text, QString &iso)
{
    // Read by hand: QDate::fromString with a format was a tenth of an add.
    const QString t = text.trimmed();
    // The dashes are checked here, by position, so the digit loop can step over them without
    // looking.
    const bool dashed = t.size() == 10 && t.at(4) == QLatin1Char('-') && t.at(7) == QLatin1Char('-');
    if (t.size() != 8 && !dashed)
        return false;
    int parts[3] = {0, 0, 0};
    const int widths[3] = {4, 2, 2};
    qsizetype k = 0;
    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < widths[p]; ++i, ++k) {
            const char16_t c = t.at(k).unicode();
            if (c < u'0' || c > u'9')
                return false;
            parts[p] = parts[p] * 10 + (c - u'0');
        }
        // Steps over the dash after the year and after the month; the day has none behind it.
        if (dashed && p < 2)
            ++k;
    }
    const QDate d(parts[0], parts[1], parts[2]);
    // The digits alone do not make a date: "20230229" gets this far and is refused because 2023
    // has no 29 February.
    if (!d.isValid() || parts[0] < 1)
        return false;
    char out[40];
    const int n = std::snprintf(out, sizeof out, "%04d-%02d-%02d", parts[0], parts[1], parts[2]);
    // Written on success only, so a refused text leaves the caller's iso as it was.
    iso = QString::fromLatin1(out, n);
    return true;
}

bool parseDecimal(const QString &text, int precision, int scale, QString &canonical)
{
    DecimalParts parts;
    if (!splitDecimal(text, parts))
        return false;
    // Leading and trailing zeros are already gone and do not count. With precision 4 and scale 2,
    // "0012.500" fits as 12 and 5, but "123" fails: only 4 - 2 = 2 whole digits are allowed.
    if (parts.fraction.size() > scale || parts.whole.size() > precision - scale)
        return false;
    const QString t = text.trimmed();
    canonical = Variant::fromDecimal(t.startsWith(QLatin1Char('.')) ? QLatin1Char('0') + t : t, scale).toString();
    return !canonical.isEmpty();
}

// Callers may use only the sign of the result, as its size has no meaning. If either text is no
// decimal, both are compared as plain text.
int compareDecimal(const QString &a, const QString &b)
{
    DecimalParts x, y;
    if (!splitDecimal(a, x) || !splitDecimal(b, y))
        return QString::compare(a, b);
    if (x.negative != y.negative)
        return x.negative ? -1 : 1;
    const int sign = x.negative ? -1 : 1;
    // Without leading zeros the longer whole part is the larger: 100 beats 99 by length alone. For
    // two negatives, sign turns the answer round, so -100 comes before -99.
    if (x.whole.size() != y.whole.size())
        return sign * (x.whole.size() < y.whole.size() ? -1 : 1);
    if (const int c = QString::compare(x.whole, y.whole))
        return sign * c;
    // Fractions are filled with zeros to one length and then compare as text: 0.5 against 0.45
    // becomes "50" against "45".
    const qsizetype n = std::max(x.fraction.size(), y.fraction.size());
    const int c = QString::compare(x.fraction.leftJustified(n, QLatin1Char('0')),
                                   y.fraction.leftJustified(n, QLatin1Char('0')));
    return sign * c;
}

static bool toInt(const QString &text, int &value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok); // out of int range is not ok
    return ok;
}

// Tells a parameter that is absent from one whose text is no int; a present but empty one gets the
// second message. On unreadable text value has been set to 0, so it may be used only after a true
// result.
bool requestInt(const ParamDoc &p, const QString &name, int &value, QString &error)
{
    if (!p.has(name)) {
        error = QStringLiteral("缺少参数%1").arg(name);
        return false;
    }
    const QString t = p.text(name);
    if (!toInt(t, value)) {
        error = QStringLiteral("参数%1不是有效的整数：%2").arg(name, shortValue(t));
        return false;
    }
    return true;
}

QVariant nullValue(const CategoryColumn &c)
{
    switch (c.fieldType) {
    case ftInteger:
    case ftSmallInt:
    case ftBigInt:
        return QVariant(QMetaType(QMetaType::Int));
    default:
        return QVariant(QMetaType(QMetaType::QString));
    }
}

// A character that shows nothing or turns the text around it (zero-width
// spaces and joiners, direction marks, embeddings and overrides, word
// joiners, invisible operators, the byte order mark).
static bool isInvisible(char16_t u)
{
    return (u >= 0x200B && u <= 0x200F) || (u >= 0x202A && u <= 0x202E) || (u >= 0x2060 && u <= 0x2064) || u == 0xFEFF;
}

// Names the column by its caption, or by the request's attribute if it has none, and shows the
// character as a code point, since it could not be seen in the message: a zero-width space is
// reported as U+200B.
static bool checkCode(const CategoryColumn &c, const QString &attribute, const QString &text, QString &error)
{
    for (const QChar ch : text)
        if (isInvisible(ch.unicode())) {
            error = (c.caption ? QString::fromUtf8(c.caption) : attribute) + QStringLiteral("含有不可见的字符或文字方向控制符U+")
                + QString::number(ch.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'));
            return false;
        }
    return true;
}

QString codeKey(const QString &code)
{
    // Normalising joins width variants and folding joins cases, so full-width "ＡＢ１" and "ab1" get
    // the same key.
    return code.normalized(QString::NormalizationForm_KC).toCaseFolded();
}

// Stops at the first broken rule and answers with that rule's own message, so the order in which a
// column declares its rules decides what the user reads. The text must already be canonical: dates
// dashed, integers without sign or zeros in front.
static bool checkRules(const CategoryColumn &c, const QString &canonical, QString &error)
{
    for (const ValueRule &r : c.rules) {
        bool broken = false;
        switch (r.kind) {
        case ValueRule::NotZero:
            broken = compareDecimal(canonical, QStringLiteral("0")) == 0;
            break;
        case ValueRule::Positive:
            broken = compareDecimal(canonical, QStringLiteral("0")) <= 0;
            break;
        case ValueRule::AtMost:
            broken = compareDecimal(canonical, QString::fromLatin1(r.limit)) > 0;
            break;
        case ValueRule::AtLeast:
            broken = compareDecimal(canonical, QString::fromLatin1(r.limit)) < 0;
            break;
        case ValueRule::OneOf:
            // An exact match against a comma-separated list: with the limit "1,2", the text "2"
            // passes and "02" does not.
            broken = !QString::fromLatin1(r.limit).split(QLatin1Char(',')).contains(canonical);
            break;
        case ValueRule::Length:
            broken = canonical.size() != QString::fromLatin1(r.limit).toInt();
            break;
        case ValueRule::AsciiAlnum:
            for (const QChar ch : canonical)
                broken = broken || !(ch.unicode() < 128 && ch.isLetterOrNumber());
            break;
        case ValueRule::NotBefore: // 'yyyy-MM-dd' texts compare as the days they name
            broken = canonical < QLatin1String(r.limit);
            break;
        }
        if (broken) {
            error = QString::fromUtf8(r.message);
            return false;
        }
    }
    return true;
}

bool checkShownDate(const CategoryColumn &c, const QVariant &value, QString &error)
{
    // A text comparison, so the value must be in the dashed form parseDate gives. Null and empty
    // dates pass here; whether a column may be empty is settled in parseColumnValue.
    if (c.fieldType != ftDate || value.isNull() || value.toString().isEmpty()
        || value.toString() >= QLatin1String(kFirstShownDate))
        return true;
    error = (c.caption ? QString::fromUtf8(c.caption) : QStringLiteral("日期")) + QStringLiteral("格式不正确");
    return false;
}

// The rules run after out is assigned, so a value that breaks a rule may already be in out when
// the result is false. Callers must go by the result, not by out.
bool parseColumnValue(const CategoryColumn &c, const QString &attribute, const QString &text, QVariant &out,
                      QString &error)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        // A column with its own text for emptiness refuses an empty value even if it is also
        // marked optional.
        if (c.emptyText) {
            error = QString::fromUtf8(c.emptyText);
            return false;
        }
        if (c.optional) {
            // A key column keeps '' (a primary key holds no NULL).
            out = c.key ? QVariant(QStringLiteral("")) : nullValue(c);
            return true;
        }
        error = QStringLiteral("参数%1不能为空").arg(attribute);
        return false;
    }
    switch (c.fieldType) {
    case ftInteger:
    case ftSmallInt:
    case ftBigInt: {
        int v = 0;
        if (!toInt(t, v)) {
            error = QStringLiteral("参数%1不是有效的整数：%2").arg(attribute, shortValue(t));
            return false;
        }
        out = v;
        return checkRules(c, QString::number(v), error);
    }
    case ftDate: {
        QString iso;
        if (!parseDate(t, iso)) {
            error = QStringLiteral("参数%1不是有效的日期：%2").arg(attribute, shortValue(t));
            return false;
        }
        out = iso;
        return checkRules(c, iso, error);
    }
    case ftNumeric:
    case ftDecimal: {
        // A number above the column's largest value says so in the rule's
        // words, not as too many digits.
        DecimalParts parts;
        if (splitDecimal(t, parts))
            for (const ValueRule &r : c.rules)
                if (r.kind == ValueRule::AtMost && compareDecimal(t, QString::fromLatin1(r.limit)) > 0) {
                    error = QString::fromUtf8(r.message);
                    return false;
                }
        // Held to the box's decimals, stored with the column's scale.
        const int decimals = c.decimals >= 0 && c.decimals < c.scale ? c.decimals : c.scale;
        QString canonical;
        // With size 10, scale 4 and decimals 2, the first call allows 10 - 4 + 2 = 8 digits, 2 of
        // them decimals, which keeps the same 6 whole digits. "1.234" fails there; "1.23" passes,
        // and the second call then sets canonical at scale 4.
        if (!(decimals == c.scale || parseDecimal(t, c.size - c.scale + decimals, decimals, canonical))
            || !parseDecimal(t, c.size, c.scale, canonical)) {
            error = decimals == 0 ? QStringLiteral("参数%1不是有效的整数：%2").arg(attribute, shortValue(t))
                                  : QStringLiteral("参数%1不是有效的数值（最多%2位整数、%3位小数）：%4")
                                        .arg(attribute).arg(c.size - c.scale).arg(decimals).arg(shortValue(t));
            return false;
        }
        out = canonical;
        return checkRules(c, canonical, error);
    }
    default:
        // A size of 0 or less means no length limit. The length is that of the trimmed text, in
        // UTF-16 units.
        if (c.size > 0 && t.size() > c.size) {
            error = QStringLiteral("参数%1超过%2个字符：%3").arg(attribute).arg(c.size).arg(shortValue(t));
            return false;
        }
        if (c.code && !checkCode(c, attribute, t, error))
            return false;
        out = t;
        return checkRules(c, t, error);
    }
}

// Decimals are compared by value, so "1.5" and "1.50" are the same. Dates and other texts must
// match character for character, and a NULL differs from an empty text.
bool sameColumnValue(const CategoryColumn &c, const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    switch (c.fieldType) {
    case ftInteger:
    case ftSmallInt:
    case ftBigInt:
        return a.toLongLong() == b.toLongLong();
    default:
        if (isDecimalType(c.fieldType))
            return compareDecimal(a.toString(), b.toString()) == 0;
        return a.toString() == b.toString();
    }
}
