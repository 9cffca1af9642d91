#pragma once

#include "variant.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// Days since 1899-12-30 <-> Qt dates. The zero date is 1899-12-30.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec = 0);
TDateTime DateToDateTime(const QDate &d);
TDateTime QDateTimeToDateTime(const QDateTime &dt);
QDate DateTimeToDate(TDateTime t);
QDateTime DateTimeToQDateTime(TDateTime t);
// Whether t names a moment of the years 1 to 9999 (after its time of day is
// rounded to the millisecond): a date written as yyyy-MM-dd can hold it.
bool DateTimeInRange(TDateTime t);
TDateTime Now();
TDateTime Date();               // today, no time
int Trunc(TDateTime t);         // the day number (toward zero)

// Eight digits year, month, day: the zero date gives "18991230".
QString qvDateToStr(TDateTime d);
// Reads "20191227", "2019-12-27", "2019/12/27", "2019/12/27 10:30:00",
// "2019-12-27T00:00:00" (and the same with one-digit month or day);
// text it cannot read gives defaultValue.
TDateTime qvStrToDateTime(const QString &text, TDateTime defaultValue);
// A date variant as it is; a number as a day count; text through
// qvStrToDateTime with default 0; Empty and Null give 0.
TDateTime qvVarToDateTime(const Variant &v);
// "hh:mm:ss" of the time of day.
QString qvTimeToStr(TDateTime t);
