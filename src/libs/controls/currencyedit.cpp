// The numeric edit box: its exact value, the typed text it takes or
// refuses, and what it shows.
#include "currencyedit.h"

#include <values/decimalmath.h>
#include <values/format.h>

#include <QFocusEvent>
#include <algorithm>
#include <cmath>

namespace {

Variant zeroAt(int scale)
{
    return Variant::fromDecimalScaled(0, scale);
}

bool isZero(const Variant &value)
{
    // Tests the mantissa alone, so 0 and 0.00 are both zero.
    return value.decimalMantissa() == 0;
}

// The digits of an exact value without trailing zeros after the point.
QString shortText(const Variant &value)
{
    QString s = value.toString();
    // Only digits after a point may go: "12.50" becomes "12.5" and "3.00" becomes "3", but "100"
    // must stay whole.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

// Why typed text (thousands separators removed) has not the shape of a
// number of the box: the first character that cannot stand where it does,
// else the point or the decimals.
QString notANumber(const QString &plain, bool allowMinus, int decimals)
{
    // Called once the pattern has failed. If each character is acceptable where it stands, the
    // point or the number of decimals is left as the cause: with 2 decimals, "1.234" passes the
    // loop and gets the last message.
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const QChar ch = plain.at(i);
        if (ch == QLatin1Char('-') && i == 0 && !allowMinus)
            return QStringLiteral("不能输入负数");
        if (!ch.isDigit() && ch != QLatin1Char('.') && !(ch == QLatin1Char('-') && i == 0))
            return QStringLiteral("只能输入数字");
        if (ch == QLatin1Char('.') && i != point)
            return QStringLiteral("只能输入数字");
    }
    if (point >= 0 && decimals == 0)
        return QStringLiteral("只能输入整数");
    return QStringLiteral("最多%1位小数").arg(decimals);
}

} // namespace

TCurrencyEdit::TCurrencyEdit(QWidget *parent)
    : QLineEdit(parent), LookProperties(this, QPalette::Base, clWhite, false), m_exact(zeroAt(2)),
      m_min{zeroAt(0), QStringLiteral("0")}, m_max{zeroAt(0), QStringLiteral("0")}, m_mark(this, m_look)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layOutTextOnlyWhenShown(this);
    // Builds the typing pattern, which has to exist before the first edit is checked.
    boundsChanged();
    // textEdited comes from the user's edits only, so the setText calls in refreshText are not
    // taken for typing.
    connect(this, &QLineEdit::textEdited, this, &TCurrencyEdit::takeTypedText);
}

TCurrencyEdit::~TCurrencyEdit() = default;

bool TCurrencyEdit::HasRange() const
{
    // Two zero bounds mean no range, so a range of 0 to 0 cannot be expressed. One bound other
    // than zero is enough: 0 and 100 make a range.
    return !isZero(m_min.value) || !isZero(m_max.value);
}

// The bounds in order, whichever way they were set.
const TCurrencyEdit::Bound &TCurrencyEdit::low() const
{
    return VarCompareValue(m_min.value, m_max.value) <= 0 ? m_min : m_max;
}

const TCurrencyEdit::Bound &TCurrencyEdit::high() const
{
    return VarCompareValue(m_min.value, m_max.value) <= 0 ? m_max : m_min;
}

// The largest number that may be typed, written as nines: Capacity of them before the point and
// m_decimals after it.
Variant TCurrencyEdit::capacity() const
{
    QString nines(Capacity, QLatin1Char('9'));
    if (m_decimals > 0)
        nines += QLatin1Char('.') + QString(m_decimals, QLatin1Char('9'));
    return Variant::fromDecimal(nines);
}

// Prepares a value set by code for storing. Unlike typed text it is not refused but moved to the
// nearer bound: in a range of 1 to 100, 150 becomes 100. Types that are not numbers become zero.
Variant TCurrencyEdit::normalized(const Variant &value) const
{
    Variant v = value;
    if (v.type() == Variant::Double)
        v = Variant::fromDecimal(v.toDouble(), -1);
    else if (v.type() == Variant::Bool)
        v = Variant(v.toInt64());
    if (v.type() != Variant::Decimal && v.type() != Variant::Currency && v.type() != Variant::Int)
        return zeroAt(m_decimals);
    if (HasRange()) {
        if (VarCompareValue(v, high().value) > 0)
            v = high().value;
        else if (VarCompareValue(v, low().value) < 0)
            v = low().value;
    }
    const Variant rounded = Variant::fromDecimal(v.toString(), m_decimals);
    // A failed conversion gives zero, so m_exact does not turn null here.
    return rounded.isNull() ? zeroAt(m_decimals) : rounded;
}

QString TCurrencyEdit::OutOfRange(const Variant &value) const
{
    // The range comes before the capacity so that the message quotes the bound as it was written.
    // An empty result means the value is allowed.
    if (HasRange()) {
        if (VarCompareValue(value, high().value) > 0)
            return QStringLiteral("不能大于") + high().written;
        if (VarCompareValue(value, low().value) < 0)
            return QStringLiteral("不能小于") + low().written;
    }
    const Variant largest = capacity();
    if (VarCompareValue(value, largest) > 0)
        return QStringLiteral("不能大于") + largest.toString();
    const Variant smallest = DecimalProduct(largest, Variant(-1), m_decimals);
    if (VarCompareValue(value, smallest) < 0)
        return QStringLiteral("不能小于") + smallest.toString();
    return QString();
}

void TCurrencyEdit::SetValue(double value)
{
    // NaN and the infinities have no decimal form and are taken as 0.
    SetDecimal(Variant(std::isfinite(value) ? value : 0.0));
}

void TCurrencyEdit::SetDecimal(const Variant &value)
{
    applyValue(normalized(value), false);
}

// Stores the value and notifies only when it differs. With fromTyping the text is left alone,
// since rewriting it would disturb the user's cursor and half-typed digits.
void TCurrencyEdit::applyValue(const Variant &value, bool fromTyping)
{
    // Has to come before refreshText, which does nothing while a refusal stands.
    if (!fromTyping)
        m_mark.clear();
    const bool same = VarCompareValue(value, m_exact) == 0;
    m_exact = value;   // the same value may come at a new scale
    // 5 and 5.00 are equal, so a change of scale may alter the shown text but is not announced.
    if (same) {
        if (!fromTyping)
            refreshText();
        return;
    }
    // Both forms of the value are up to date before the signal and OnChange run, so listeners can
    // read either.
    m_value = m_exact.toDouble();
    if (!fromTyping)
        refreshText();
    emit valueChanged(m_value);
    if (OnChange)
        OnChange(this);
}

// Returns the message for refused text, or "" when it is accepted; value is meant for use only in
// the latter case.
QString TCurrencyEdit::typedRefusal(const QString &plain, Variant &value) const
{
    const bool allowMinus = !HasRange() || VarCompareValue(m_min.value, Variant(0)) < 0;
    if (!m_number.match(plain).hasMatch())
        return notANumber(plain, allowMinus, m_decimals);
    // An empty box, a lone "-" or a lone "." counts as zero, so starting a number is not refused
    // for its shape.
    const bool noDigit = std::none_of(plain.begin(), plain.end(), [](QChar ch) { return ch.isDigit(); });
    value = noDigit ? zeroAt(m_decimals) : Variant::fromDecimal(plain, m_decimals);
    // Twice the capacity with the typed sign is passed instead, so OutOfRange words the message
    // for the correct end.
    if (value.isNull()) // more than 38 digits: far past the capacity
        return OutOfRange(DecimalProduct(capacity(), Variant(plain.startsWith(QLatin1Char('-')) ? -2 : 2), 0));
    return OutOfRange(value);
}

void TCurrencyEdit::takeTypedText(const QString &text)
{
    QString plain = text;
    plain.remove(QLatin1Char(','));
    Variant value;
    const QString refusal = typedRefusal(plain, value);
    if (!refusal.isEmpty()) {
        // The last accepted value stays. With a range of 0 to 100, typing 1, 2, 3 leaves the text
        // "123" marked and the value at 12.
        m_mark.refuse(refusal);
        return;
    }
    m_mark.clear();
    applyValue(value, true);
}

QString TCurrencyEdit::Text() const
{
    return isZero(m_exact) ? QString() : shortText(m_exact);
}

QString TCurrencyEdit::Number() const
{
    return isZero(m_exact) ? QStringLiteral("0") : shortText(m_exact);
}

QString TCurrencyEdit::PercentFraction() const
{
    // Two more decimals keep the division by 100 exact: 12.34 gives 0.1234.
    const Variant fraction = DecimalQuotient(m_exact, Variant(100), m_decimals + 2);
    return isZero(fraction) ? QStringLiteral("0") : shortText(fraction);
}

QString TCurrencyEdit::DisplayText() const
{
    if (isZero(m_exact))
        return QString();
    QString mask = m_displayFormat;
    // With 2 decimals the default mask is ",0.00", which shows 1234.5 as 1,234.50.
    if (mask.isEmpty())
        mask = m_decimals > 0 ? QStringLiteral(",0.") + QString(m_decimals, QLatin1Char('0')) : QStringLiteral(",0");
    return FormatFloat(mask, m_exact);
}

QString TCurrencyEdit::editText() const
{
    return m_formatOnEditing ? DisplayText() : Text();
}

void TCurrencyEdit::refreshText()
{
    // A refused text stays as typed until it is mended or replaced.
    if (m_mark.refusing())
        return;
    const QString shown = hasFocus() ? editText() : DisplayText();
    // setText moves the cursor to the end and drops the undo history, so it is skipped when
    // nothing changes.
    if (shown != QLineEdit::text())
        setText(shown);
}

void TCurrencyEdit::SetDecimalPlaces(int decimals)
{
    m_decimals = qBound(0, decimals, 15);
    boundsChanged();
}

void TCurrencyEdit::SetDisplayFormat(const QString &mask)
{
    m_displayFormat = mask;
    refreshText();
}

void TCurrencyEdit::SetMinValue(double value)
{
    // The text form is what a refusal message quotes later.
    setBound(m_min, FloatToStr(value));
}

void TCurrencyEdit::SetMaxValue(double value)
{
    setBound(m_max, FloatToStr(value));
}

void TCurrencyEdit::SetMinValueText(const QString &written)
{
    setBound(m_min, written);
}

void TCurrencyEdit::SetMaxValueText(const QString &written)
{
    setBound(m_max, written);
}

// Text that is no number leaves the old bound untouched. Each bound takes effect at once: with the
// minimum set to 10 and the maximum still 0, the range is 0 to 10 and a value of 50 is cut to 10.
// Set both bounds before the value.
bool TCurrencyEdit::setBound(Bound &bound, const QString &written)
{
    Variant value;
    if (!TryStrToDecimal(written, value))
        return false;
    bound = {value, written.trimmed()};
    boundsChanged();
    return true;
}

// The typed shape and the value follow the decimals and the range.
void TCurrencyEdit::boundsChanged()
{
    const bool allowMinus = !HasRange() || VarCompareValue(m_min.value, Variant(0)) < 0;
    // With a minus allowed and 2 decimals this accepts "-1.5", "12." and an empty text, but not
    // "1.234".
    m_number = QRegularExpression(
        QStringLiteral("^%1\\d*%2$")
            .arg(allowMinus ? QStringLiteral("-?") : QString(),
                 m_decimals > 0 ? QStringLiteral("(\\.\\d{0,%1})?").arg(m_decimals) : QString()));
    m_number.optimize();
    // The current value is fitted to the new limits, which may change it and fire OnChange.
    // Decimals cut off here do not return when the count is raised again.
    applyValue(normalized(m_exact), false);
}

void TCurrencyEdit::SetFormatOnEditing(bool on)
{
    m_formatOnEditing = on;
    refreshText();
}

void TCurrencyEdit::focusInEvent(QFocusEvent *event)
{
    const QString shown = editText();
    // The text is switched before the base handler runs, so that its select-all on Tab covers the
    // new text.
    if (!m_mark.refusing() && shown != QLineEdit::text())
        setText(shown);
    QLineEdit::focusInEvent(event);
}

void TCurrencyEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    m_mark.focusLost(event);
    // A popup (a context menu) takes the focus only for a moment.
    if (event->reason() != Qt::PopupFocusReason)
        refreshText();
}

bool TCurrencyEdit::focusNextPrevChild(bool next)
{
    if (m_mark.refusing()) {
        m_mark.showTip();
        // Reporting the Tab as handled keeps the focus in the box until the refused text is
        // mended.
        return true;
    }
    return QLineEdit::focusNextPrevChild(next);
}

void TCurrencyEdit::SetFieldValue(const Variant &value)
{
    switch (value.type()) {
    case Variant::Int:
    case Variant::Double:
    case Variant::Currency:
    case Variant::Decimal:
    case Variant::Bool:
        SetDecimal(value);
        break;
    default:
        SetDecimal(Variant(0));
        break;
    }
}

bool TCurrencyEdit::SameValue(const Variant &value) const
{
    switch (value.type()) {
    case Variant::Int:
    case Variant::Bool:
    case Variant::Currency:
    case Variant::Decimal:
        // These types compare exactly with m_exact whatever their scale; a Bool is first made 0 or
        // 1.
        return VarCompareValue(value.type() == Variant::Bool ? Variant(value.toInt64()) : value, m_exact) == 0;
    default:
        break;
    }
    bool ok = false;
    double v = value.isEmptyOrNull() ? 0.0 : value.toDouble(&ok);
    // Empty, null and unreadable values all leave ok false and compare as 0.
    if (!ok)
        v = 0.0;
    // The tolerance is 0 when both sides are 0, so the comparison needs <= for zero to equal zero.
    return std::abs(m_value - v) <= 1e-16 * std::max(std::abs(m_value), std::abs(v));
}
