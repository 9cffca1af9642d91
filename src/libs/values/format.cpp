// Delphi-style Format and the display masks of FormatFloat, over the decimal
// digits of numbertext_p.h.
#include "format.h"

#include "numbertext_p.h"

#include <QChar>
#include <QStringList>

#include <algorithm>
#include <cmath>

using namespace wssgq::values;

// ---- FormatFloat ----------------------------------------------------------

namespace {

// What one section of a mask asks for. "#,##0.00" reads as at least 1 whole digit, exactly 2
// decimals and thousands separators.
struct MaskSection {
    QString prefix;          // literal text before the first digit placeholder
    QString suffix;          // literal text after it
    int minIntDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool thousands = false;
    bool hasPlaceholder = false;
};

// A semicolon inside quotes does not split, and the quotes are kept because parseSection needs
// them to tell literal text from placeholders: 0;'a;b' gives 0 and 'a;b'. The list has at least
// one entry, even for an empty mask, which lets parsedMask read the first without a check.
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
    // Literal text goes to the prefix until the first placeholder or point, and to the suffix from
    // then on. Text standing between placeholders therefore shows after the number, not inside it.
    QString *literal = &m.prefix;
    for (qsizetype k = 0; k < sec.size(); ++k) {
        const QChar c = sec[k];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = sec.indexOf(c, k + 1);
            const qsizetype stop = end < 0 ? sec.size() : end;
            *literal += sec.mid(k + 1, stop - k - 1);
            // Leaves k on the closing quote, and the loop's ++k moves past it. An unclosed quote
            // takes the rest of the section as literal text.
            k = stop;
        } else if (c == u'0' || c == u'#') {
            m.hasPlaceholder = true;
            literal = &m.suffix;
            if (afterPoint) {
                ++m.maxDecimals;
                // A 0 makes every decimal place up to it compulsory: "0.0#" gives a minimum of 1
                // and a maximum of 2, while "0.#0" gives 2 and 2.
                if (c == u'0')
                    m.minDecimals = m.maxDecimals;
            } else if (c == u'0') {
                ++m.minIntDigits;
            }
        } else if (c == u'.' && !seenPoint) {
            // Only the first point divides the number; a later one falls through to literal text.
            seenPoint = true;
            afterPoint = true;
            m.hasPlaceholder = true;
            literal = &m.suffix;
        } else if (c == u',') {
            // A comma switches grouping on wherever it stands, and is not shown itself.
            m.thousands = true;
        } else {
            *literal += c;
        }
    }
    return m;
}

// t is a copy, so rounding it here leaves the caller's digits alone. The sign comes from minus and
// not from t, because a negative section may bring its own.
QString applySection(const MaskSection &m, DecimalText t, bool minus)
{
    // A section without placeholders is pure text: neither the number nor its minus appears.
    if (!m.hasPlaceholder)
        return m.prefix + m.suffix;
    roundDecimals(t, m.maxDecimals);
    // The decimals left after rounding are held between the mask's limits. With "0.0##", the value
    // 2.5 has 1 and shows 1, 2 is raised from 0 to 1, and 2.34567 is already rounded to 3.
    int decimals = std::max(0, int(t.digits.size()) - t.point);
    decimals = std::clamp(decimals, m.minDecimals, m.maxDecimals);
    const std::string digits = fixedDigits(t, decimals, m.minIntDigits, m.thousands);
    QString out = m.prefix;
    // The minus goes before the literal prefix, so "$0" shows -5 as "-$5".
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

// The reference points at the thread's single kept mask. The next call with another mask on that
// thread overwrites it, so it must not be held beyond the formatting of one value.
const ParsedMask &parsedMask(const QString &mask)
{
    thread_local ParsedMask last;
    thread_local bool valid = false;
    if (valid && last.mask == mask)
        return last;
    const QStringList sections = splitSections(mask);
    last.mask = mask;
    last.positive = parseSection(sections[0]);
    // A section that is present but empty counts as not given: in "0;;none" negatives use the
    // first section with a minus, and zero shows "none". Sections after the third are ignored.
    last.hasNegative = sections.size() > 1 && !sections[1].isEmpty();
    last.hasZero = sections.size() > 2 && !sections[2].isEmpty();
    last.negative = last.hasNegative ? parseSection(sections[1]) : MaskSection();
    last.zero = last.hasZero ? parseSection(sections[2]) : MaskSection();
    valid = true;
    return last;
}

} // namespace

namespace {

// The digits t through the mask's sections; mask is not empty.
QString maskedText(const QString &mask, const DecimalText &t)
{
    const ParsedMask &parsed = parsedMask(mask);
    const MaskSection &positive = parsed.positive;
    const bool hasNegative = parsed.hasNegative;

    // Without a zero section, zero is formatted by the positive one, even when the value came in
    // as a tiny negative.
    auto zeroText = [&] {
        return applySection(parsed.hasZero ? parsed.zero : positive, DecimalText(), false);
    };

    if (t.isZero())
        return zeroText();
    // A negative section replaces the minus: "0.0;(0.0)" shows -2.5 as "(2.5)", while "0.0" alone
    // shows "-2.5".
    const MaskSection &sec = t.neg && hasNegative ? parsed.negative : positive;
    // A trial rounding on a copy, to see whether anything is left to show. With "0.00", -0.004
    // rounds to nothing and prints "0.00", not "-0.00".
    DecimalText rounded = t;
    roundDecimals(rounded, sec.maxDecimals);
    // A value that shows as zero at the mask's decimals takes the zero section
    // and never a lone minus.
    if (rounded.isZero())
        return zeroText();
    DecimalText magnitude = t;
    magnitude.neg = false;
    return applySection(sec, magnitude, t.neg && !hasNegative);
}

} // namespace

// NaN and the infinities have no digits to put in a mask, so they take the plain text of
// FloatToStr, as does any value with an empty mask.
QString FormatFloat(const QString &mask, double value)
{
    if (std::isnan(value) || std::isinf(value) || mask.isEmpty())
        return FloatToStr(value);
    return maskedText(mask, decimalFromDouble(value));
}

// Decimal and Currency values are formatted from their stored digits; the other kinds go through a
// double.
QString FormatFloat(const QString &mask, const Variant &value)
{
    const Variant::Type type = value.type();
    if (type != Variant::Decimal && type != Variant::Currency)
        return FormatFloat(mask, value.toDouble());
    const DecimalText t =
        decimalFromMantissa(type == Variant::Decimal ? value.decimalMantissa() : value.currencyScaled(), value.decimalScale());
    if (!mask.isEmpty())
        return maskedText(mask, t);
    // With an empty mask, the value shows as many decimals as its digits hold, without grouping.
    return fixedText(t, std::max(0, int(t.digits.size()) - t.point), false);
}

// ---- Format ---------------------------------------------------------------

static QString pad(const QString &text, int width, bool left)
{
    // The width is a minimum: longer text is never cut.
    if (width <= text.size())
        return text;
    const QString fill(width - text.size(), u' ');
    return left ? text + fill : fill + text;
}

// Gives the integer text of a value that has no fraction, and false for the rest, so that the
// caller can print those another way: a Double 3.0 gives "3", 2.5 gives false. Empty and Null
// count as 0.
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
        // The bound lies just under 2^63, about 9.22e18. Converting a larger double to qint64
        // would be undefined.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18) {
            out = QString::number(qint64(d));
            return true;
        }
        return false;
    }
    case Variant::Currency:
        // Currency is held in ten-thousandths: 30000 is 3 and passes, 25000 is 2.5 and leaves a
        // remainder of 5000.
        if (v.currencyScaled() % 10000 == 0) {
            out = QString::number(v.currencyScaled() / 10000);
            return true;
        }
        return false;
    case Variant::Decimal: {
        // Worked on as text because a Decimal can have more digits than a qint64 holds. "12.00"
        // becomes "12", and "-0.00" loses its sign.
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

static QString fixedArgumentText(const Variant &v, int decimals, bool thousands)
{
    DecimalText t;
    if (v.type() == Variant::Decimal || v.type() == Variant::Currency) {
        // Exact: round the stored digits, not a double near them.
        t = decimalFromMantissa(v.type() == Variant::Decimal ? v.decimalMantissa() : v.currencyScaled(), v.decimalScale());
    } else {
        bool isNumber = true;
        // Text that is no number is printed as it stands instead of as 0.
        const double d = v.toDouble(&isNumber);
        if (!isNumber)
            return v.toString();
        if (!std::isfinite(d))
            return FloatToStr(d);
        t = decimalFromDouble(d);
    }
    return fixedText(t, decimals, thousands);
}

namespace {

// One directive as written: %[index:][-][width][.precision]type.
struct Directive
{
    int index = -1;     // -1: the argument after the previous directive's
    bool left = false;
    int width = 0;
    int precision = -1; // -1: none given
    char16_t type = 0;  // lower case
};

// The directive whose '%' is just before format[k]; k is left after its type
// letter. False when the format ends before one.
bool readDirective(const QString &format, qsizetype &k, Directive &dir)
{
    const qsizetype n = format.size();
    auto readNumber = [&](int &value) {
        const qsizetype from = k;
        qint64 acc = 0;
        while (k < n && format[k].isDigit() && format[k].unicode() < 128) {
            // The cap keeps a long run of digits from overflowing. The digits are still consumed,
            // so a width of 999999999 reads as 100000 and parsing goes on after it.
            acc = std::min<qint64>(acc * 10 + (format[k].unicode() - '0'), 100000);
            ++k;
        }
        value = int(acc);
        return k > from;
    };
    int number = 0;
    // Leading digits are an index only if a colon follows. In "%2:5d" they are index 2; in "%5d" k
    // goes back and the same digit is read again as the width.
    const qsizetype beforeIndex = k;
    if (readNumber(number) && k < n && format[k] == u':')
        dir.index = number, ++k;
    else
        k = beforeIndex;
    if (k < n && format[k] == u'-') {
        dir.left = true;
        ++k;
    }
    readNumber(dir.width);
    if (k < n && format[k] == u'.') {
        ++k;
        // A point without digits means precision 0, which differs from -1: "%.f" shows no
        // decimals, "%f" shows two.
        if (!readNumber(dir.precision))
            dir.precision = 0;
    }
    if (k >= n)
        return false;
    dir.type = format[k].toLower().unicode();
    ++k;
    return true;
}

// Must stay in step with the switch in argumentText: a letter accepted here but not handled there
// would print as nothing.
bool knownType(char16_t type)
{
    return type == u's' || type == u'd' || type == u'f' || type == u'n' || type == u'u' || type == u'x' || type == u'g'
        || type == u'e' || type == u'm';
}

// The text of arg for a directive of a known type, before its width.
QString argumentText(const Directive &dir, const Variant &arg)
{
    const int precision = dir.precision;
    switch (dir.type) {
    case u's': {
        QString text = arg.toString();
        if (precision >= 0 && text.size() > precision)
            text.truncate(precision);
        return text;
    }
    case u'd':
    case u'u': {
        // An integral value prints as an integer; anything else prints as
        // %s would, rather than losing its fraction silently.
        QString text;
        if (!integralText(arg, text))
            return arg.toString();
        // Precision is a minimum number of digits, and the zeros go after the sign: -42 under
        // "%.5d" becomes "-00042".
        if (precision > 0) {
            const bool neg = text.startsWith(u'-');
            QString digits = neg ? text.mid(1) : text;
            if (digits.size() < precision)
                digits = QString(precision - digits.size(), u'0') + digits;
            text = neg ? u'-' + digits : digits;
        }
        return text;
    }
    case u'x': {
        QString dec;
        if (!integralText(arg, dec))
            return arg.toString();
        QString text = QString::number(dec.toLongLong(), 16).toUpper();
        if (precision > 0 && text.size() < precision)
            text = QString(precision - text.size(), u'0') + text;
        return text;
    }
    case u'f':
    case u'n':
    case u'm':
        // Two decimals unless the directive says otherwise; n and m group thousands, f does not.
        return fixedArgumentText(arg, precision < 0 ? 2 : precision, dir.type != u'f');
    case u'g':
    case u'e': {
        bool ok = true;
        const double d = arg.toDouble(&ok);
        return ok ? FloatToStr(d) : arg.toString();
    }
    }
    return QString();
}

} // namespace

// Copies plain text and replaces directives from left to right. What cannot be filled stays in the
// output as written, so a wrong format shows up in the text instead of failing.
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
        Directive dir;
        // The format ended inside a directive; the piece is copied from its % on, and there is
        // nothing further to read.
        if (!readDirective(format, k, dir)) {
            out += format.mid(start);
            break;
        }
        const bool known = knownType(dir.type);
        // An index also moves the running position: with arguments a, b, c, "%1:s %s" takes b and
        // then c.
        const int argIndex = dir.index >= 0 ? dir.index : next;
        // A known directive without an argument still uses up its position, whereas an unknown
        // letter does not, so the directives after it keep their arguments.
        if (!known || argIndex >= args.size()) {
            out += format.mid(start, k - start);
            if (known)
                next = argIndex + 1;
            continue;
        }
        next = argIndex + 1;
        out += pad(argumentText(dir, args[argIndex]), dir.width, dir.left);
    }
    return out;
}

QString Format(const QString &format, std::initializer_list<Variant> args)
{
    return Format(format, QVector<Variant>(args));
}
