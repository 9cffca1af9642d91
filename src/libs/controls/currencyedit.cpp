#include "currencyedit.h"

#include <values/format.h>

#include <QApplication>
#include <QFocusEvent>
#include <QRegularExpression>
#include <QToolTip>
#include <QValidator>
#include <algorithm>
#include <cmath>

namespace {

// "不能大于N" / "不能小于N" for a value outside [low, high]; empty inside.
QString rangeProblem(double value, double low, double high)
{
    if (value > high)
        return QStringLiteral("不能大于") + FloatToStr(high);
    if (value < low)
        return QStringLiteral("不能小于") + FloatToStr(low);
    return QString();
}

// Digits, at most one point with at most `decimals` digits after it, and a
// leading minus when allowed; thousands separators are ignored. A text whose
// value lies beyond the box's range is refused as typed, so the box never
// shows a number other than the one it holds; the refusal says why
// (refusal()), for the box to tell the user.
class CurrencyValidator : public QValidator
{
public:
    // The expression is built once: the box validates on every change of
    // its text, an import's every row.
    CurrencyValidator(int decimals, bool allowMinus, bool ranged, double min, double max, QObject *parent)
        : QValidator(parent), m_decimals(decimals), m_allowMinus(allowMinus), m_ranged(ranged), m_min(qMin(min, max)),
          m_max(qMax(min, max)),
          m_number(QStringLiteral("^%1\\d*%2$")
                       .arg(allowMinus ? QStringLiteral("-?") : QString(),
                            decimals > 0 ? QStringLiteral("(\\.\\d{0,%1})?").arg(decimals) : QString()))
    {
        m_number.optimize();
    }
    State validate(QString &input, int &) const override
    {
        QString plain = input;
        plain.remove(QLatin1Char(','));
        if (plain.isEmpty())
            return Acceptable;
        if (!m_number.match(plain).hasMatch()) {
            m_refusal = notANumber(plain);
            return Invalid;
        }
        bool isNumber = false;
        const double value = plain.toDouble(&isNumber);
        // Only a value past the limit on its own side: a value short of a
        // positive minimum may still be on its way ("1" towards "15").
        if (m_ranged && isNumber) {
            m_refusal = rangeProblem(value, qMin(m_min, 0.0), m_max);
            if (!m_refusal.isEmpty())
                return Invalid;
        }
        return Acceptable;
    }
    // Why the last text was refused.
    QString refusal() const { return m_refusal; }

private:
    QString notANumber(const QString &plain) const
    {
        const qsizetype point = plain.indexOf(QLatin1Char('.'));
        for (qsizetype i = 0; i < plain.size(); ++i) {
            const QChar ch = plain.at(i);
            if (ch == QLatin1Char('-') && i == 0 && !m_allowMinus)
                return QStringLiteral("不能输入负数");
            if (!ch.isDigit() && ch != QLatin1Char('.') && !(ch == QLatin1Char('-') && i == 0))
                return QStringLiteral("只能输入数字");
            if (ch == QLatin1Char('.') && i != point)
                return QStringLiteral("只能输入数字");
        }
        if (point >= 0 && m_decimals == 0)
            return QStringLiteral("只能输入整数");
        return QStringLiteral("最多%1位小数").arg(m_decimals);
    }

    int m_decimals;
    bool m_allowMinus;
    bool m_ranged;
    double m_min, m_max;
    QRegularExpression m_number;
    mutable QString m_refusal;
};

} // namespace

TCurrencyEdit::TCurrencyEdit(QWidget *parent)
    : QLineEdit(parent), LookProperties(this, QPalette::Base, clWhite, false)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layOutTextOnlyWhenShown(this);
    updateValidator();
    connect(this, &QLineEdit::textEdited, this, &TCurrencyEdit::takeTypedText);
    // A refused key is not dropped without a word: "只能输入整数" under a
    // quantity typed as 1.5 stops it from being taken for 15.
    connect(this, &QLineEdit::inputRejected, this, [this] {
        if (const auto *v = dynamic_cast<const CurrencyValidator *>(validator()))
            m_refusal = v->refusal();
        QApplication::beep();
        QToolTip::showText(mapToGlobal(QPoint(0, height())), m_refusal, this);
    });
}

TCurrencyEdit::~TCurrencyEdit() = default;

double TCurrencyEdit::normalized(double value) const
{
    if (!std::isfinite(value))
        value = 0.0;
    if (HasRange())
        value = qBound(qMin(m_min, m_max), value, qMax(m_min, m_max));
    value = RoundHalfAway(value, m_decimals);
    if (value == 0.0)
        value = 0.0;   // no negative zero
    return value;
}

QString TCurrencyEdit::OutOfRange(double value) const
{
    return HasRange() ? rangeProblem(value, qMin(m_min, m_max), qMax(m_min, m_max)) : QString();
}

void TCurrencyEdit::SetValue(double value)
{
    applyValue(normalized(value), false);
}

void TCurrencyEdit::applyValue(double value, bool fromTyping)
{
    if (value == m_value) {
        if (!fromTyping)
            refreshText();
        return;
    }
    m_value = value;
    if (!fromTyping)
        refreshText();
    emit valueChanged(m_value);
    if (OnChange)
        OnChange(this);
}

void TCurrencyEdit::takeTypedText(const QString &text)
{
    QString plain = text;
    plain.remove(QLatin1Char(','));
    double parsed = 0.0;
    if (!plain.isEmpty() && plain != QLatin1String("-") && plain != QLatin1String(".")
        && plain != QLatin1String("-."))
        parsed = plain.toDouble();
    applyValue(normalized(parsed), true);
}

QString TCurrencyEdit::Text() const
{
    if (m_value == 0.0)
        return QString();
    QString s = QString::number(m_value, 'f', m_decimals);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

QString TCurrencyEdit::DisplayText() const
{
    if (m_value == 0.0)
        return QString();
    QString mask = m_displayFormat;
    if (mask.isEmpty())
        mask = m_decimals > 0 ? QStringLiteral(",0.") + QString(m_decimals, QLatin1Char('0')) : QStringLiteral(",0");
    return FormatFloat(mask, m_value);
}

QString TCurrencyEdit::editText() const
{
    return m_formatOnEditing ? DisplayText() : Text();
}

void TCurrencyEdit::refreshText()
{
    const QString shown = hasFocus() ? editText() : DisplayText();
    if (shown != QLineEdit::text())
        setText(shown);
}

void TCurrencyEdit::SetDecimalPlaces(int decimals)
{
    m_decimals = qBound(0, decimals, 15);
    updateValidator();
    applyValue(normalized(m_value), false);
}

void TCurrencyEdit::SetDisplayFormat(const QString &mask)
{
    m_displayFormat = mask;
    refreshText();
}

void TCurrencyEdit::SetMinValue(double value)
{
    m_min = value;
    updateValidator();
    applyValue(normalized(m_value), false);
}

void TCurrencyEdit::SetMaxValue(double value)
{
    m_max = value;
    updateValidator();
    applyValue(normalized(m_value), false);
}

void TCurrencyEdit::SetFormatOnEditing(bool on)
{
    m_formatOnEditing = on;
    refreshText();
}

void TCurrencyEdit::updateValidator()
{
    const bool allowMinus = !HasRange() || m_min < 0;
    delete validator();
    setValidator(new CurrencyValidator(m_decimals, allowMinus, HasRange(), m_min, m_max, this));
}

void TCurrencyEdit::focusInEvent(QFocusEvent *event)
{
    const QString shown = editText();
    if (shown != QLineEdit::text())
        setText(shown);
    QLineEdit::focusInEvent(event);
}

void TCurrencyEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // A popup (a context menu) takes the focus only for a moment.
    if (event->reason() != Qt::PopupFocusReason)
        refreshText();
}

void TCurrencyEdit::SetFieldValue(const Variant &value)
{
    switch (value.type()) {
    case Variant::Int:
    case Variant::Double:
    case Variant::Currency:
    case Variant::Decimal:
    case Variant::Bool:
        SetValue(value.toDouble());
        break;
    default:
        SetValue(0.0);
        break;
    }
}

bool TCurrencyEdit::SameValue(const Variant &value) const
{
    bool ok = false;
    double v = value.isEmptyOrNull() ? 0.0 : value.toDouble(&ok);
    if (!ok)
        v = 0.0;
    return std::abs(m_value - v) <= 1e-16 * std::max(std::abs(m_value), std::abs(v));
}
