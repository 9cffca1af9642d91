#pragma once

#include "controlstyle.h"

#include <values/variant.h>

#include <QLineEdit>

// The numeric edit box (not a TEdit: the base dialog does not filter its
// characters and binds it by Value).
//
// Rules:
//  - a value put in (SetValue, or typed) is clamped to [MinValue, MaxValue]
//    unless both are 0 (no range), then rounded to DecimalPlaces with
//    halves away from zero; Value() gives that rounded value;
//  - zero shows an empty box;
//  - without the focus the box shows FormatFloat(DisplayFormat, Value) (with
//    thousands separators when the mask has them); with the focus it shows
//    the plain value, or the display text when FormatOnEditing is on;
//  - typing accepts digits, one decimal point (none when DecimalPlaces is
//    0) with at most DecimalPlaces digits after it, a leading minus when
//    MinValue < 0 or there is no range, and no text whose value exceeds
//    MaxValue (or lies below a negative MinValue); thousands separators
//    typed or shown are ignored; every edit takes the value from the typed
//    text;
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
    explicit TCurrencyEdit(QWidget *parent = nullptr);
    ~TCurrencyEdit() override;

    double Value() const { return m_value; }
    void SetValue(double value);
    // What requests send: the value with at most DecimalPlaces decimals,
    // trailing zeros dropped, no thousands separators, "" for 0
    // (1234.5 -> "1234.5", 1e-8 with 8 decimals -> "0.00000001").
    QString Text() const;
    // Why the last refused key was refused ("只能输入整数", "最多2位小数",
    // "不能大于100", "不能输入负数", "只能输入数字"), as the box's tip shows it
    // under the box; empty before any.
    QString LastRefusal() const { return m_refusal; }
    // "不能大于N" / "不能小于N" when a value put in lies outside the box's
    // range (and would be clamped); empty when it fits or there is no range.
    QString OutOfRange(double value) const;
    // A record field's value: a number (decimal, currency, integer, bool)
    // as it is; Null and any other kind give 0.
    Variant FieldValue() const { return Variant(m_value); }
    void SetFieldValue(const Variant &value);
    // Equal to the value as a number (Null and text that is no number: 0),
    // allowing only rounding noise.
    Q_INVOKABLE bool SameValue(const Variant &value) const;
    // What the box paints without the focus ("" for 0).
    QString DisplayText() const;

    int DecimalPlaces() const { return m_decimals; }
    void SetDecimalPlaces(int decimals);          // 0..15; re-rounds the value
    QString DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &mask);   // "" : ",0." followed by DecimalPlaces zeros
    double MinValue() const { return m_min; }
    void SetMinValue(double value);
    double MaxValue() const { return m_max; }
    void SetMaxValue(double value);
    bool HasRange() const { return m_min != 0.0 || m_max != 0.0; }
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

private:
    double normalized(double value) const;   // clamped, then rounded
    void applyValue(double value, bool fromTyping);
    void takeTypedText(const QString &text);
    void refreshText();                       // shows the text for the focus state
    QString editText() const;
    void updateValidator();

    double m_value = 0.0;
    int m_decimals = 2;
    QString m_refusal;
    QString m_displayFormat;    // empty: the default mask for m_decimals
    double m_min = 0.0;
    double m_max = 0.0;
    bool m_formatOnEditing = false;
};
