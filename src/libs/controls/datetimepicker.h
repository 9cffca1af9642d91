#pragma once

#include "controlstyle.h"
#include "refusalmark.h"

#include <values/variant.h>

#include <QCalendarWidget>
#include <QDateTimeEdit>

class QCheckBox;

enum TDateTimeKind { dtkDate, dtkTime };

// The drop-down calendar of the maker's date picker.
class TqvfCommonCalendar : public QCalendarWidget
{
    Q_OBJECT
public:
    explicit TqvfCommonCalendar(QWidget *parent = nullptr);
};

// The typing both date pickers share: a date is typed as it is written on
// paper. A click into the text (or a Tab into the box) selects it whole;
// typed digits then replace it and, at the eighth ("20191227"), set the date
// (separators "-", "/", "." may be typed between the parts, "2019-12-27";
// Enter, Tab or leaving the box takes such a date too). A day that does not
// exist, or text that is no date ("2025-1-520"), is refused: it stays as
// typed, in red, "日期格式不正确" in the tip under the box; the date stays
// what it was, Tab and a click elsewhere leave the focus in the box, and
// the dialog's OK names it. Typing on (Backspace, more digits, new digits
// over the whole text selected) mends it; Esc drops it. The box is one Tab
// stop (Tab never steps through its year, month and day); the calendar
// button still opens the calendar. Time boxes keep the sections' own
// typing.
class TDateBox : public QDateTimeEdit, public LookProperties
{
    Q_OBJECT
public:
    explicit TDateBox(QWidget *parent = nullptr);
    // The text being typed; "" when no date is being typed.
    QString TypedText() const { return m_typed; }
    // "日期格式不正确" while the text typed is refused; empty otherwise.
    QString Refusal() const { return m_mark.words(); }
    // Takes or refuses what is being typed, as leaving the box does.
    void FinishTyping() { endTyping(true); }

protected:
    // Whether the box takes a date typed whole (not a time of day).
    virtual bool typesDates() const { return true; }
    // A typed date: sets it (the time of day is kept).
    virtual void takeTypedDate(const QDate &date);
    // Shows the value again after typing ended.
    virtual void showValue();

    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool wholeTextSelected() const;
    void showTyped();
    void endTyping(bool take);     // take: read what was typed first
    QString m_typed;
    RefusalMark m_mark;
};

// The maker's date picker: a date (dtkDate, with the drop-down calendar) or
// a time of day (dtkTime), whose value may be Null (unset: an empty box).
//
// Value() is Null when unset, else a Variant::fromDate of the date-time.
// SetValue(v): Empty, Null, a value that is not a date-time and the zero
// date (0) make it Null; a text is read with qvStrToDateTime (text it cannot
// read gives Null); numbers and dates are day counts.
// VariantValue() is what the base dialog compares against in MarkChanges:
// Null when unset, else the text qvDateToStr(date) ("20191227") for the date
// kind or qvTimeToStr(time) ("10:30:00") for the time kind.
class TqvfDateTimePicker : public TDateBox
{
    Q_OBJECT
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(QFont Font READ font WRITE setFont)
    Q_PROPERTY(int FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(Variant Value READ Value WRITE SetValue USER true)
public:
    explicit TqvfDateTimePicker(QWidget *parent = nullptr);

    TDateTimeKind Kind() const { return m_kind; }
    void SetKind(TDateTimeKind kind);          // also resets the format to the kind's default
    void SetDate(TDateTime date);              // the date part; the time is kept
    void SetDateTime(TDateTime dateTime);
    TDateTime GetDate() const;                 // date kind: the date (no time); time kind: the time of day; 0 when unset
    TDateTime GetDateTime() const;             // 0 when unset
    // Unchecked is unset (Null); checking an unset picker sets today.
    bool Checked() const { return !IsNull(); }
    void SetChecked(bool on);
    // A Qt date-time format; "" gives the kind's default ("yyyy-MM-dd" or
    // "HH:mm:ss"); "'" shows an empty box while the value is kept.
    void SetFormat(const QString &format);
    QString Format() const { return m_format; }

    Variant Value() const;
    void SetValue(const Variant &value);
    Variant VariantValue() const;
    // A record field shows the same when, read as a date-time (0 is Null)
    // and written as VariantValue writes it, it compares equal to it.
    Q_INVOKABLE bool SameValue(const Variant &value) const;
    bool IsNull() const;
    QString DisplayText() const;               // "" when unset

    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool on) { setReadOnly(on); }

    TNotifyEvent OnChange;

protected:
    QString textFromDateTime(const QDateTime &dateTime) const override;
    bool typesDates() const override { return m_kind == dtkDate; }
    void takeTypedDate(const QDate &date) override;
    void showValue() override { applyFormat(); }

private:
    void setNull();
    void applyFormat();
    TDateTimeKind m_kind = dtkDate;
    QString m_format;
    TqvfCommonCalendar *m_calendar; // Owned by the picker (Qt reparents the popup).
};

// The maker's month calendar with a Variant value: Null until a date is set
// or picked; Value() a Variant::fromDate of the selected date otherwise.
class TMonthCalendar : public QCalendarWidget, public LookProperties
{
    Q_OBJECT
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(QFont Font READ font WRITE setFont)
    Q_PROPERTY(int FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(Variant Value READ Value WRITE SetValue USER true)
public:
    explicit TMonthCalendar(QWidget *parent = nullptr);
    Variant Value() const;
    void SetValue(const Variant &value);       // as TqvfDateTimePicker::SetValue
    // A record field's date 0 (or Null) counts as the same; else the dates compare.
    Q_INVOKABLE bool SameValue(const Variant &value) const;
    TDateTime GetDate() const;                 // 0 when Null
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on);

    TNotifyEvent OnChange;

private:
    bool m_null = true;
    bool m_readOnly = false;
    bool m_setting = false;
};

// The standard date-time picker.
// Format: a Qt date-time format; "" is the default short date "yyyy-MM-dd";
// "'" (a single apostrophe) shows an empty box while DateTime keeps its value.
// ShowCheckbox puts a check box in the box; Checked is its state (always
// true without a check box). OnChange fires when the user or code changes
// DateTime or Checked; it is empty until assigned: the base dialog tests it
// and installs its own handler.
class TDateTimePicker : public TDateBox
{
    Q_OBJECT
    Q_PROPERTY(double DateTime READ DateTime WRITE SetDateTime)
    Q_PROPERTY(bool ShowCheckbox READ ShowCheckbox WRITE SetShowCheckbox)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(QString Format READ Format WRITE SetFormat)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(QFont Font READ font WRITE setFont)
    Q_PROPERTY(int FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(Variant FieldValue READ FieldValue WRITE SetFieldValue USER true)
public:
    explicit TDateTimePicker(QWidget *parent = nullptr);

    TDateTime DateTime() const;
    void SetDateTime(TDateTime value);
    bool ShowCheckbox() const { return m_checkBox != nullptr; }
    void SetShowCheckbox(bool on);
    bool Checked() const;
    void SetChecked(bool on);
    QString Format() const { return m_format; }
    void SetFormat(const QString &format);
    QString DisplayText() const;               // what the box shows ("" for the format "'")

    // A record field's value: Null unchecks the box (when it has one) and
    // shows it empty (format "'"); a date sets DateTime, checks the box and
    // shows the date (format ""). Without a change handler of its own the
    // picker gets one that keeps the empty look in step with the check box.
    // FieldValue() is Null while unchecked, else the date-time.
    Variant FieldValue() const;
    void SetFieldValue(const Variant &value);
    // Null: same when there is no check box or it is unchecked; a date:
    // same when DateTime equals it exactly.
    Q_INVOKABLE bool SameValue(const Variant &value) const;

    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool on);

    TNotifyEvent OnChange;

protected:
    QString textFromDateTime(const QDateTime &dateTime) const override;
    void resizeEvent(QResizeEvent *event) override;
    // A typed date also checks the box.
    void takeTypedDate(const QDate &date) override;
    void showValue() override { SetFormat(m_format); }

private:
    void fireChange();
    QString m_format;
    QCheckBox *m_checkBox = nullptr; // Owned (child widget) while ShowCheckbox.
    bool m_checked = true;
};
