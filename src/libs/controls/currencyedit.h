#pragma once

// The numeric edit box TCurrencyEdit: an exact decimal within its decimals
// and range, typed, read from a record field or a cell, or set by code.

#include "controlstyle.h"
#include "refusalmark.h"

#include <values/variant.h>

#include <QLineEdit>
#include <QRegularExpression>

// The numeric edit box (not a TEdit: the base dialog does not filter its
// characters and binds it by FieldValue).
//
// Rules:
//  - the value is an exact decimal with DecimalPlaces decimals (Decimal()):
//    the digits typed, a record field's or a cell's, or what code set;
//    Value() is its double, for comparisons, never for a request;
//  - a value code puts in (SetValue, SetDecimal, SetFieldValue) is clamped to
//    [MinValue, MaxValue] unless both are 0 (no range), then rounded to
//    DecimalPlaces with halves away from zero;
//  - zero shows an empty box;
//  - without the focus the box shows the value through DisplayFormat (with
//    thousands separators when the mask has them); with the focus it shows
//    the plain value, or the display text when FormatOnEditing is on;
//  - typed text becomes the value when it is one of the box: digits, one
//    point (none when DecimalPlaces is 0) with at most DecimalPlaces digits
//    after it, a leading minus when MinValue < 0 or there is no range,
//    within the range and below 10^16 either way (Capacity); thousands
//    separators are ignored, and a lone "-", "." or "-." reads as 0, as an
//    empty box does. Any other text is refused, whole: it stays as typed, in
//    red, the reason in the tip under the box (Refusal()); the value stays
//    what it was, Tab and a click elsewhere leave the focus in the box, and
//    the dialog's OK names it. The next keys never join the digits before a
//    refused one into another number;
//  - OnChange and valueChanged fire on every change of Value, by the user or
//    by code, and not when the value put in equals the current one.
class TCurrencyEdit : public QLineEdit, public LookProperties
{
    Q_OBJECT
    Q_PROPERTY(double Value READ Value WRITE SetValue NOTIFY valueChanged)
    Q_PROPERTY(int DecimalPlaces READ DecimalPlaces WRITE SetDecimalPlaces)
    Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)
    Q_PROPERTY(double MinValue READ MinValue WRITE SetMinValue)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE SetMaxValue)
    Q_PROPERTY(bool FormatOnEditing READ FormatOnEditing WRITE SetFormatOnEditing)
    Q_PROPERTY(int MaxLength READ maxLength WRITE setMaxLength)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(QFont Font READ font WRITE setFont)
    Q_PROPERTY(int FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(Variant FieldValue READ FieldValue WRITE SetFieldValue USER true)
public:
    // The integer digits a figure typed or read may have: every figure
    // column of the store holds 16 (24 digits, at most 8 of them decimals).
    static constexpr int Capacity = 16;

    explicit TCurrencyEdit(QWidget *parent = nullptr);
    ~TCurrencyEdit() override;

    double Value() const { return m_value; }
    // By the double's 15-digit decimal text (98765432.1 stays 98765432.1).
    void SetValue(double value);
    // The value exactly: a Decimal of DecimalPlaces scale.
    Variant Decimal() const { return m_exact; }
    // A Decimal, Currency, Int or Bool exactly, a Double by its 15-digit
    // text; any other value (and one of more than 38 digits) gives 0.
    void SetDecimal(const Variant &value);
    // What requests send: the value with at most DecimalPlaces decimals,
    // trailing zeros dropped, no thousands separators, "" for 0
    // (1234.5 -> "1234.5", 1e-8 with 8 decimals -> "0.00000001"); never an
    // exponent.
    QString Text() const;
    // The same, "0" for 0: what a request sends where it names zero.
    QString Number() const;
    // The value ÷ 100, exactly, as Number writes it: the fraction a percent
    // box stands for (12.5 -> "0.125").
    QString PercentFraction() const;
    // Why the text the box shows is no value of it ("只能输入整数",
    // "最多2位小数", "不能大于100", "不能小于0", "不能输入负数", "只能输入数字");
    // empty while it is one.
    QString Refusal() const { return m_mark.words(); }
    // The last refusal, as the box's tip showed it under the box; empty
    // before any.
    QString LastRefusal() const { return m_mark.last(); }
    // "不能大于N" / "不能小于N" when an exact value lies outside the box's
    // range or its capacity, N as written ("9999999999999999.99999999");
    // empty when it fits.
    QString OutOfRange(const Variant &value) const;
    // A record field's value: a number (decimal, currency, integer, bool)
    // exactly, a double by its 15-digit text; Null and any other kind give 0.
    Variant FieldValue() const { return m_exact; }
    void SetFieldValue(const Variant &value);
    // Equal to the value: a Decimal, Currency, Int or Bool field exactly;
    // any other as a number (Null and text that is no number: 0), allowing
    // only rounding noise.
    Q_INVOKABLE bool SameValue(const Variant &value) const;
    // What the box paints without the focus ("" for 0).
    QString DisplayText() const;

    int DecimalPlaces() const { return m_decimals; }
    void SetDecimalPlaces(int decimals);          // 0..15; re-rounds the value
    QString DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &mask);   // "" : ",0." followed by DecimalPlaces zeros
    double MinValue() const { return m_min.value.toDouble(); }
    void SetMinValue(double value);               // named as FloatToStr writes it
    double MaxValue() const { return m_max.value.toDouble(); }
    void SetMaxValue(double value);
    // A bound as written, exactly ("9999999999999999.99999999"); text that
    // is no number leaves the bound as it was.
    void SetMinValueText(const QString &written);
    void SetMaxValueText(const QString &written);
    bool HasRange() const;
    bool FormatOnEditing() const { return m_formatOnEditing; }
    void SetFormatOnEditing(bool on);

    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool on) { setReadOnly(on); }

    TNotifyEvent OnChange;

signals:
    void valueChanged(double value);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // A Tab does not leave a box that refuses its text.
    bool focusNextPrevChild(bool next) override;

private:
    struct Bound {
        Variant value;
        QString written;
    };
    Variant normalized(const Variant &value) const;   // clamped, then rounded
    void applyValue(const Variant &value, bool fromTyping);
    void takeTypedText(const QString &text);
    QString typedRefusal(const QString &plain, Variant &value) const;
    bool setBound(Bound &bound, const QString &written);
    void boundsChanged();
    void refreshText();                       // shows the text for the focus state
    QString editText() const;
    const Bound &low() const;
    const Bound &high() const;
    Variant capacity() const;                 // the largest value: 16 nines, DecimalPlaces after the point

    Variant m_exact;            // Decimal, scale m_decimals
    double m_value = 0.0;       // m_exact's double
    int m_decimals = 2;
    QString m_displayFormat;    // empty: the default mask for m_decimals
    Bound m_min, m_max;
    bool m_formatOnEditing = false;
    QRegularExpression m_number; // the typed shape: sign, digits, point, decimals
    RefusalMark m_mark;
};
