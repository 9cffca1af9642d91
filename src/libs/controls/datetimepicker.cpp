/*
 * Converts between day-count date-times, Variants and the widgets' QDateTime, and runs the date
 * pickers and the month calendar. A key press in a date box goes into m_typed, apart from the
 * editor's own value, until endTyping parses it. A good date passes through the virtual
 * takeTypedDate to setDateTime, whose dateTimeChanged signal clears the typing state and then
 * reaches the picker's OnChange. A bad one stays in m_typed with the mark set, and the focus
 * handlers show it again whenever the spin box redraws its value. The QDateTime values built here
 * are UTC, so no daylight-saving shift can alter a wall-clock time.
 */
#include "datetimepicker.h"

#include <values/datetime.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStyle>
#include <cmath>

namespace {

// Time-zone free conversions: a TDateTime is a wall-clock date-time.
QDateTime toQDateTime(TDateTime t)
{
    const QDate date = DateTimeToDate(t);
    double frac = std::fabs(t - std::trunc(t));
    // The day fraction becomes milliseconds: 0.4375 gives 37800000, which is 10:30.
    qint64 ms = qint64(std::llround(frac * 86400000.0));
    // A fraction just below 1 can round up to a full day, which QTime cannot hold. It becomes
    // 23:59:59.999 of the same date, not midnight of the next.
    if (ms >= 86400000)
        ms = 86400000 - 1;
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::UTC);
}

TDateTime fromQDateTime(const QDateTime &dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    return EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

// The Null value of the maker's picker is shown as its minimum date-time.
const QDateTime &nullDateTime()
{
    // IsNull compares with this exact value, and the picker's minimum is set to it, so that the
    // special value text appears for it. Changing one use without the others would show Null as a
    // date.
    static const QDateTime sentinel(QDate(1752, 9, 14), QTime(0, 0), Qt::UTC);
    return sentinel;
}

// The date-time a Variant stands for; 0 for Null and anything unreadable.
TDateTime variantToDateTime(const Variant &value)
{
    // The result 0 doubles as "no date": the callers turn it into Null, so unreadable text ends as
    // an unset picker and not as an error.
    if (value.isEmptyOrNull())
        return 0;
    if (value.type() == Variant::String)
        return qvStrToDateTime(value.toString(), 0);
    if (value.isNumeric())
        return value.toDate();
    return 0;
}

// The date typed: eight digits ("20191227") or the parts with separators
// ("2019-12-5", "2019/12/5", "2019.12.5"); invalid for anything else.
QDate typedDate(const QString &typed)
{
    // Only text made of digits alone takes the eight-digit form. "2019-1227" also has eight digits
    // but goes on to the separator form and fails there; "2019.12.5" becomes "2019-12-5" and
    // parses.
    QString digits = typed;
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    if (digits.size() == 8 && digits == typed)
        return QDate::fromString(digits, QStringLiteral("yyyyMMdd"));
    return QDate::fromString(QString(typed).replace(QRegularExpression(QStringLiteral("[/.]")), QStringLiteral("-")),
                             QStringLiteral("yyyy-M-d"));
}

} // namespace

TDateBox::TDateBox(QWidget *parent)
    : QDateTimeEdit(parent), LookProperties(this, QPalette::Base, clWhite, false), m_mark(this, m_look)
{
    // Mouse events in the text go to the inner line edit, not to this widget, so eventFilter can
    // see them only through this filter.
    lineEdit()->installEventFilter(this);
    // A date set by code replaces a refused text.
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        // This slot is connected before those of the derived pickers and so runs first: an
        // OnChange handler finds no typing or refusal left over.
        m_typed.clear();
        m_mark.clear();
    });
}

bool TDateBox::focusNextPrevChild(bool next)
{
    // Typing is settled before the focus moves. Returning true for a refused text tells Qt that
    // the Tab was dealt with, so the focus stays here.
    endTyping(true);
    if (m_mark.refusing()) {
        m_mark.showTip();
        return true;
    }
    // Tab leaves the box: it never steps through the date's sections.
    return QWidget::focusNextPrevChild(next);
}

bool TDateBox::wholeTextSelected() const
{
    // A blank box counts as selected: an unset picker shows a single space, and a digit must be
    // able to start a date there without a selection.
    const QLineEdit *edit = lineEdit();
    return edit->text().trimmed().isEmpty() || edit->selectedText() == edit->text();
}

void TDateBox::showTyped()
{
    // The spin box reads every change of its text as an edit of a section:
    // what is typed is shown without it seeing it.
    const QSignalBlocker block(lineEdit());
    lineEdit()->setText(m_typed);
    lineEdit()->setCursorPosition(int(m_typed.size()));
}

void TDateBox::endTyping(bool take)
{
    // A refused text stays refused until it is typed on.
    if (m_typed.isEmpty() || (take && m_mark.refusing()))
        return;
    // Without take the date stays invalid, which skips both the refusal and takeTypedDate below:
    // the typed text is dropped and the old value shown.
    const QDate date = take ? typedDate(m_typed) : QDate();
    // A real date outside the widget's range is refused as well, since setDateTime could not store
    // it as typed.
    if (take && !(date.isValid() && date >= minimumDate() && date <= maximumDate())) {
        m_mark.refuse(QStringLiteral("日期格式不正确"));
        showTyped();
        return;
    }
    // Cleared before the date is set, and not left to dateTimeChanged: typing the date already
    // held emits no signal.
    m_typed.clear();
    m_mark.clear();
    if (date.isValid())
        takeTypedDate(date);
    // Needed even after a date was taken: TqvfDateTimePicker::SetDate returns early for an
    // unchanged date, and the box would go on showing "20191227" as typed.
    showValue();
}

void TDateBox::takeTypedDate(const QDate &date)
{
    setDateTime(QDateTime(date, dateTime().time(), Qt::UTC));
}

void TDateBox::showValue()
{
    lineEdit()->setText(textFromDateTime(dateTime()));
}

void TDateBox::keyPressEvent(QKeyEvent *event)
{
    if (!typesDates() || isReadOnly()) {
        QDateTimeEdit::keyPressEvent(event);
        return;
    }
    const QString text = event->text();
    const QChar ch = text.size() == 1 ? text.at(0) : QChar();
    // QChar::isDigit also accepts the digits of other scripts, which typedDate does not read,
    // hence the ASCII limit.
    const bool digit = ch.isDigit() && ch.unicode() < 128;
    const bool separator = !ch.isNull() && QStringLiteral("-/.").contains(ch);
    // A digit over a refused text selected whole starts again.
    if (digit && m_mark.refusing() && lineEdit()->selectedText() == lineEdit()->text())
        m_typed.clear();
    // Read after the clearing above, so a digit over a selected refused text counts as the first
    // of a new date.
    const bool typing = !m_typed.isEmpty();
    // Typing can start only with a digit and only over the whole text; otherwise the key goes to
    // Qt's section editing. Once started, it goes on wherever the cursor is, and separators are
    // accepted too.
    if ((digit || (separator && typing)) && (typing || wholeTextSelected())
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // Past "2019-12-27" a key is kept too, so that the text is refused
        // rather than cut to a date.
        if (m_typed.size() < 20)
            m_typed += ch;
        // The mark must go before endTyping is called below, which returns at once while a text is
        // refused and would never read the new one.
        m_mark.clear();
        showTyped();
        QString digits = m_typed;
        digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
        // Eight plain digits are complete and are taken at once. "2019-12-27" has eight digits too
        // but waits for Enter, Tab or the loss of focus, as a text with separators has no fixed
        // length.
        if (digits.size() == 8 && digits == m_typed)
            endTyping(true);
        event->accept();
        return;
    }
    if (typing) {
        switch (event->key()) {
        // Removes the last character typed, wherever the cursor stands. With nothing left, typing
        // is over and the current value returns.
        case Qt::Key_Backspace:
            m_typed.chop(1);
            m_mark.clear();
            if (m_typed.isEmpty())
                showValue();
            else
                showTyped();
            event->accept();
            return;
        case Qt::Key_Escape:
            endTyping(false);
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            endTyping(true);
            // The spin box would show its value again.
            if (m_mark.refusing()) {
                event->accept();
                return;
            }
            // The date was taken and m_typed is empty, so the key goes on to the base class as if
            // nothing had been typed.
            break;
        default:
            event->accept();    // nothing else is typed into a date
            return;
        }
    }
    QDateTimeEdit::keyPressEvent(event);
}

void TDateBox::focusInEvent(QFocusEvent *event)
{
    QDateTimeEdit::focusInEvent(event);
    if (m_mark.refusing())
        showTyped();
    // The selection makes wholeTextSelected true, so the next digit starts a new date instead of
    // editing a section.
    if (typesDates())
        lineEdit()->selectAll();
}

void TDateBox::focusOutEvent(QFocusEvent *event)
{
    endTyping(true);
    QDateTimeEdit::focusOutEvent(event);
    // The spin box shows its value again on the way out.
    if (m_mark.refusing()) {
        showTyped();
        m_mark.focusLost(event);
    }
}

bool TDateBox::eventFilter(QObject *watched, QEvent *event)
{
    // A click into the text selects it whole, so that typing replaces it
    // (a drag still selects a part).
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease && typesDates()
        && !lineEdit()->hasSelectedText() && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        const bool handled = QDateTimeEdit::eventFilter(watched, event);
        lineEdit()->selectAll();
        return handled;
    }
    return QDateTimeEdit::eventFilter(watched, event);
}

TqvfCommonCalendar::TqvfCommonCalendar(QWidget *parent) : QCalendarWidget(parent)
{
    setGridVisible(true);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
}

TqvfDateTimePicker::TqvfDateTimePicker(QWidget *parent)
    : TDateBox(parent)
{
    setTimeSpec(Qt::UTC);
    setMinimumDateTime(nullDateTime());
    // Qt shows this text at the minimum date-time. It is a space because an empty string would
    // turn the feature off.
    setSpecialValueText(QStringLiteral(" "));
    setCalendarPopup(true);
    m_calendar = new TqvfCommonCalendar(this);
    setCalendarWidget(m_calendar);
    applyFormat();
    // Starts at today, not Null, and is set before OnChange is connected.
    setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0), Qt::UTC));
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (OnChange)
            OnChange(this);
    });
}

void TqvfDateTimePicker::applyFormat()
{
    QString format = m_format;
    // "'" shows an empty box, as on the standard picker.
    if (format.isEmpty() || format == QLatin1String("'"))
        format = m_kind == dtkTime ? QStringLiteral("HH:mm:ss") : QStringLiteral("yyyy-MM-dd");
    if (displayFormat() != format)
        setDisplayFormat(format);
    // Set by hand because changing between "'" and "" leaves Qt's display format as it was, and Qt
    // would not redraw the text.
    lineEdit()->setText(IsNull() ? specialValueText() : textFromDateTime(dateTime()));
}

QString TqvfDateTimePicker::textFromDateTime(const QDateTime &dateTime) const
{
    if (m_format == QLatin1String("'"))
        return QString();
    return QDateTimeEdit::textFromDateTime(dateTime);
}

void TqvfDateTimePicker::SetKind(TDateTimeKind kind)
{
    // Kind and format are set first, since applyFormat picks the default mask from them.
    m_kind = kind;
    m_format.clear();
    setCalendarPopup(kind == dtkDate);
    applyFormat();
}

void TqvfDateTimePicker::SetFormat(const QString &format)
{
    m_format = format;
    applyFormat();
}

bool TqvfDateTimePicker::IsNull() const
{
    return dateTime() == nullDateTime();
}

void TqvfDateTimePicker::setNull()
{
    setDateTime(nullDateTime());
}

void TqvfDateTimePicker::SetDateTime(TDateTime value)
{
    if (value == 0) {
        setNull();
        return;
    }
    setDateTime(toQDateTime(value));
}

void TqvfDateTimePicker::SetDate(TDateTime value)
{
    // An unset picker has no time worth keeping, so it gets midnight. A value of 0 means Null only
    // when the kept time is midnight; with 10:30 kept it is day 0 at 10:30.
    const QTime time = IsNull() ? QTime(0, 0) : dateTime().time();
    const QDate date = DateTimeToDate(value);
    if (value == 0 && time == QTime(0, 0)) {
        setNull();
        return;
    }
    const QDateTime next(date, time, Qt::UTC);
    // The same date again (an import's rows of one day) changes nothing,
    // and laying the box's text out again costs.
    if (!IsNull() && dateTime() == next)
        return;
    setDateTime(next);
}

TDateTime TqvfDateTimePicker::GetDateTime() const
{
    return IsNull() ? 0 : fromQDateTime(dateTime());
}

TDateTime TqvfDateTimePicker::GetDate() const
{
    const TDateTime t = GetDateTime();
    // For 43826.4375 the time kind returns 0.4375 and the date kind 43826.
    if (m_kind == dtkTime)
        return t - std::trunc(t);
    return std::trunc(t);
}

void TqvfDateTimePicker::SetChecked(bool on)
{
    // Checking a picker that already has a value keeps that value.
    if (on == Checked())
        return;
    if (on)
        setDateTime(QDateTime(QDate::currentDate(), m_kind == dtkTime ? QTime::currentTime() : QTime(0, 0), Qt::UTC));
    else
        setNull();
}

Variant TqvfDateTimePicker::Value() const
{
    if (IsNull())
        return Variant::null();
    return Variant::fromDate(GetDateTime());
}

void TqvfDateTimePicker::SetValue(const Variant &value)
{
    SetDateTime(variantToDateTime(value));
}

Variant TqvfDateTimePicker::VariantValue() const
{
    if (IsNull())
        return Variant::null();
    const TDateTime t = GetDateTime();
    return Variant(m_kind == dtkTime ? qvTimeToStr(t) : qvDateToStr(t));
}

void TqvfDateTimePicker::takeTypedDate(const QDate &date)
{
    SetDate(EncodeDate(date.year(), date.month(), date.day()));
}

bool TqvfDateTimePicker::SameValue(const Variant &value) const
{
    const TDateTime t = qvVarToDateTime(value);
    Variant stored;
    if (t == 0)
        stored = Variant::null();
    else
        stored = m_kind == dtkTime ? qvTimeToStr(t) : qvDateToStr(t);
    // Both sides are compared as text, so what the text omits does not count: for the date kind, a
    // field at 10:30 equals the same day at midnight.
    return VarCompareValue(stored, VariantValue()) == 0;
}

QString TqvfDateTimePicker::DisplayText() const
{
    return IsNull() ? QString() : textFromDateTime(dateTime());
}


TMonthCalendar::TMonthCalendar(QWidget *parent)
    : QCalendarWidget(parent), LookProperties(this, QPalette::Base, clWhite, false)
{
    setGridVisible(true);
    connect(this, &QCalendarWidget::selectionChanged, this, [this] {
        // setSelectedDate emits this signal too. SetValue holds m_setting meanwhile and reports
        // the change itself, once.
        if (m_setting)
            return;
        m_null = false;
        if (OnChange)
            OnChange(this);
    });
}

Variant TMonthCalendar::Value() const
{
    if (m_null)
        return Variant::null();
    return Variant::fromDate(GetDate());
}

TDateTime TMonthCalendar::GetDate() const
{
    if (m_null)
        return 0;
    const QDate d = selectedDate();
    return EncodeDate(d.year(), d.month(), d.day());
}

void TMonthCalendar::SetValue(const Variant &value)
{
    const TDateTime t = variantToDateTime(value);
    const bool wasNull = m_null;
    // Taken before m_null changes, because GetDate depends on it.
    const TDateTime before = GetDate();
    m_setting = true;
    m_null = t == 0;
    if (!m_null)
        setSelectedDate(DateTimeToDate(t));
    m_setting = false;
    // Fires after both the null state and the date are in place. GetDate has no time of day, so
    // the same day at another hour is no change.
    if ((wasNull != m_null || before != GetDate()) && OnChange)
        OnChange(this);
}

bool TMonthCalendar::SameValue(const Variant &value) const
{
    const TDateTime t = qvVarToDateTime(value);
    return t == 0 || VarCompareValue(Variant::fromDate(t), Value()) == 0;
}

void TMonthCalendar::SetReadOnly(bool on)
{
    m_readOnly = on;
    // The calendar has no read-only mode of its own: a disabled calendar
    // still shows its selection.
    setEnabled(!on);
}

TDateTimePicker::TDateTimePicker(QWidget *parent)
    : TDateBox(parent)
{
    // Unlike TqvfDateTimePicker, no date stands for Null here: an unchecked box and the format "'"
    // express it.
    setTimeSpec(Qt::UTC);
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0), Qt::UTC));
    connect(this, &QDateTimeEdit::dateTimeChanged, this, &TDateTimePicker::fireChange);
}

void TDateTimePicker::fireChange()
{
    if (OnChange)
        OnChange(this);
}

TDateTime TDateTimePicker::DateTime() const
{
    return fromQDateTime(dateTime());
}

void TDateTimePicker::SetDateTime(TDateTime value)
{
    setDateTime(toQDateTime(value));
}

void TDateTimePicker::SetShowCheckbox(bool on)
{
    if (on == ShowCheckbox())
        return;
    if (on) {
        m_checkBox = new QCheckBox(this);
        // Keeps the picker a single Tab stop, and a click on the check box does not take the focus
        // from the text.
        m_checkBox->setFocusPolicy(Qt::NoFocus);
        // Set before toggled is connected, so showing the check box fires no OnChange.
        m_checkBox->setChecked(m_checked);
        m_checkBox->setEnabled(!isReadOnly());
        m_checkBox->show();
        connect(m_checkBox, &QCheckBox::toggled, this, [this](bool checked) {
            if (checked == m_checked)
                return;
            // Stored before firing, because a handler may read Checked(), as the one installed by
            // SetFieldValue does.
            m_checked = checked;
            fireChange();
        });
        const int w = m_checkBox->sizeHint().width();
        lineEdit()->setTextMargins(w + 2, 0, 0, 0);
        // Places the new check box at once; the null event makes resizeEvent skip the base class.
        resizeEvent(nullptr);
    } else {
        delete m_checkBox;
        m_checkBox = nullptr;
        lineEdit()->setTextMargins(0, 0, 0, 0);
        // Without a check box the picker counts as checked, and one added later starts checked.
        // This reset fires nothing.
        m_checked = true;
    }
}

bool TDateTimePicker::Checked() const
{
    return m_checkBox ? m_checked : true;
}

void TDateTimePicker::SetChecked(bool on)
{
    if (!m_checkBox || on == m_checked)
        return;
    // m_checked is left to the toggled handler: setting it here would make that handler see no
    // change and skip OnChange.
    m_checkBox->setChecked(on);   // fires through toggled
}

void TDateTimePicker::SetFormat(const QString &format)
{
    m_format = format;
    const QString qtFormat = (format.isEmpty() || format == QLatin1String("'")) ? QStringLiteral("yyyy-MM-dd") : format;
    if (displayFormat() != qtFormat)
        setDisplayFormat(qtFormat);
    // The same Qt format keeps the old text: redraw it for "'" and back.
    lineEdit()->setText(textFromDateTime(dateTime()));
}

void TDateTimePicker::takeTypedDate(const QDate &date)
{
    TDateBox::takeTypedDate(date);
    // Typing into an unchecked picker can fire OnChange twice, first for the date and then for the
    // check.
    SetChecked(true);
}

Variant TDateTimePicker::FieldValue() const
{
    if (!Checked())
        return Variant::null();
    return Variant::fromDate(DateTime());
}

void TDateTimePicker::SetFieldValue(const Variant &value)
{
    const bool null = value.isEmptyOrNull();
    if (!null)
        SetDateTime(value.toDate());
    if (ShowCheckbox())
        SetChecked(!null);
    // Set directly, because the calls above may change nothing and so fire nothing. On Null,
    // DateTime keeps its former value behind the empty look.
    SetFormat(null ? QStringLiteral("'") : QString());
    // Installed last, so the first load does not run it, and only when no handler exists. Without
    // a check box Checked() is true, so a date typed into a box emptied by Null becomes visible.
    if (!OnChange)
        OnChange = [this](QObject *) { SetFormat(Checked() ? QString() : QStringLiteral("'")); };
}

bool TDateTimePicker::SameValue(const Variant &value) const
{
    if (value.isEmptyOrNull())
        return !ShowCheckbox() || !Checked();
    return DateTime() == value.toDate();
}

QString TDateTimePicker::DisplayText() const
{
    return lineEdit()->text();
}

QString TDateTimePicker::textFromDateTime(const QDateTime &dateTime) const
{
    if (m_format == QLatin1String("'"))
        return QString();
    return QDateTimeEdit::textFromDateTime(dateTime);
}

void TDateTimePicker::SetReadOnly(bool on)
{
    setReadOnly(on);
    // The check box is a widget of its own, which the editor's read-only state does not reach.
    if (m_checkBox)
        m_checkBox->setEnabled(!on);
}

void TDateTimePicker::resizeEvent(QResizeEvent *event)
{
    if (event)
        QDateTimeEdit::resizeEvent(event);
    if (m_checkBox) {
        const QSize hint = m_checkBox->sizeHint();
        // Centred vertically: in a box 24 high, a check box 16 high sits at 4.
        m_checkBox->setGeometry(3, (height() - hint.height()) / 2, hint.width(), hint.height());
    }
}
