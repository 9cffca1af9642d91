/*
 * Converts between Qt dates and a day count in a double, whose whole part is the day and whose
 * fraction is the time of day. split takes such a number apart and combine builds it; they alone
 * hold the sign rule for days before the zero date. A date that cannot be used becomes 0 on the
 * way to a number, and a number out of range becomes an invalid date or empty text on the way
 * back.
 */
#include "datetime.h"

#include <QRegularExpression>

#include <cmath>

namespace {

constexpr qint64 MsPerDay = 86400000;

qint64 zeroJulianDay()
{
    static const qint64 jd = QDate(1899, 12, 30).toJulianDay();
    return jd;
}

double timeFraction(int hour, int minute, int second, int msec)
{
    // The sum is done in whole milliseconds and divided once: 06:00 is 21600000 / 86400000 = 0.25.
    return double(((hour * 60 + minute) * 60 + second) * 1000 + msec) / double(MsPerDay);
}

// The calendar day and the time of day in ms. Before the zero date the day
// counts down while the fraction still counts the time forward (-1.25 is
// 1899-12-29 06:00), as Delphi keeps it.
bool split(TDateTime t, qint64 &day, qint64 &ms)
{
    // Refuses NaN and infinity, and keeps the casts below in range; 3.0e6 lies beyond the day
    // number of 9999-12-31.
    if (!std::isfinite(t) || std::fabs(t) > 3.0e6)
        return false;
    const double whole = std::trunc(t);
    day = qint64(whole);
    ms = std::llround(std::fabs(t - whole) * double(MsPerDay));
    // Rounding can fill the day: 1.9999999999 gives day 1 with 86400000 ms, which becomes day 2 at
    // midnight. fromMSecsSinceStartOfDay needs a value below a full day.
    if (ms >= MsPerDay) {
        ms -= MsPerDay;
        ++day;
    }
    return true;
}

TDateTime combine(qint64 day, double fraction)
{
    // Day -1 at 06:00 must be -1.25. Adding the fraction would give -0.75, which split reads as
    // day 0 at 18:00.
    return day < 0 ? double(day) - fraction : double(day) + fraction;
}

} // namespace

TDateTime EncodeDate(int year, int month, int day)
{
    return DateToDateTime(QDate(year, month, day));
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    const QDate d(year, month, day);
    if (!d.isValid())
        return 0;
    return combine(d.toJulianDay() - zeroJulianDay(), timeFraction(hour, minute, second, msec));
}

TDateTime DateToDateTime(const QDate &d)
{
    // 0 is also the number of 1899-12-30, so a caller cannot tell an invalid date from that day by
    // the result.
    if (!d.isValid())
        return 0;
    return double(d.toJulianDay() - zeroJulianDay());
}

TDateTime QDateTimeToDateTime(const QDateTime &dt)
{
    if (!dt.isValid())
        return 0;
    const QTime t = dt.time();
    return combine(dt.date().toJulianDay() - zeroJulianDay(),
                   timeFraction(t.hour(), t.minute(), t.second(), t.msec()));
}

QDate DateTimeToDate(TDateTime t)
{
    qint64 day, ms;
    // Uses split rather than Trunc, so a time that rounds up to midnight gives the next day, the
    // same as DateTimeToQDateTime.
    if (!split(t, day, ms))
        return QDate();
    return QDate::fromJulianDay(zeroJulianDay() + day);
}

QDateTime DateTimeToQDateTime(TDateTime t)
{
    qint64 day, ms;
    if (!split(t, day, ms))
        return QDateTime();
    return QDateTime(QDate::fromJulianDay(zeroJulianDay() + day), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

bool DateTimeInRange(TDateTime t)
{
    // 0001-01-01 and 9999-12-31 as days since the zero date.
    constexpr qint64 FirstDay = -693593, LastDay = 2958465;
    qint64 day, ms;
    // The day is tested after the carry in split, so a time that rounds to the midnight after
    // 9999-12-31 is out of range.
    return split(t, day, ms) && day >= FirstDay && day <= LastDay;
}

TDateTime Now()
{
    return QDateTimeToDateTime(QDateTime::currentDateTime());
}

TDateTime Date()
{
    return DateToDateTime(QDate::currentDate());
}

int Trunc(TDateTime t)
{
    // Keeps the value inside int, since converting a larger double is undefined.
    if (!std::isfinite(t) || std::fabs(t) > 2.0e9)
        return 0;
    return int(std::trunc(t));
}

QString qvDateToStr(TDateTime d)
{
    const QDate date = DateTimeToDate(d);
    if (!date.isValid())
        return QString();
    return date.toString(u"yyyyMMdd");
}

TDateTime qvStrToDateTime(const QString &text, TDateTime defaultValue)
{
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    // \2 demands the same separator twice, so "2019-12/27" is not read. The time is optional but
    // needs hours and minutes together.
    static const QRegularExpression separated(QStringLiteral(
            "^(\\d{4})([-/])(\\d{1,2})\\2(\\d{1,2})"
            "(?:[ T](\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.(\\d{1,3}))?)?)?$"));
    const QString s = text.trimmed();
    int year, month, day, hour = 0, minute = 0, second = 0, msec = 0;
    QRegularExpressionMatch m = compact.match(s);
    if (m.hasMatch()) {
        year = m.captured(1).toInt();
        month = m.captured(2).toInt();
        day = m.captured(3).toInt();
    } else {
        m = separated.match(s);
        if (!m.hasMatch())
            return defaultValue;
        year = m.captured(1).toInt();
        month = m.captured(3).toInt();
        day = m.captured(4).toInt();
        if (m.hasCaptured(5)) {
            hour = m.captured(5).toInt();
            minute = m.captured(6).toInt();
            second = m.hasCaptured(7) ? m.captured(7).toInt() : 0;
            // The digits are a decimal fraction, so they are padded on the right: ".5" is 500 ms,
            // not 5.
            if (m.hasCaptured(8))
                msec = m.captured(8).leftJustified(3, u'0').toInt();
        }
    }
    // The patterns check digit counts only; 2019-02-30 or 24:00 is turned away here and gives
    // defaultValue.
    const QDate date(year, month, day);
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return defaultValue;
    return combine(date.toJulianDay() - zeroJulianDay(), timeFraction(hour, minute, second, msec));
}

TDateTime qvVarToDateTime(const Variant &v)
{
    switch (v.type()) {
    case Variant::Date:
        return v.toDate();
    case Variant::String:
        return qvStrToDateTime(v.toString(), 0);
    default:
        if (v.isNumeric())
            return v.toDouble();
        return 0;
    }
}

QString qvTimeToStr(TDateTime t)
{
    qint64 day, ms;
    if (!split(t, day, ms))
        return QString();
    // Milliseconds are cut, not rounded: 10:30:59.999 shows as 10:30:59.
    return QTime::fromMSecsSinceStartOfDay(int(ms)).toString(u"hh:mm:ss");
}
