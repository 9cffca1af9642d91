/*
 * Checks the conversions of TDateTime to and from text, Qt's date types and Variant. The value is
 * a count of days from 1899-12-30, with the time of day as its fraction. Before that day the sign
 * applies to the day alone and the fraction still runs forward: -1.25 is 06:00 on 1899-12-29.
 * Several rows rest on this, and on what unreadable input and NaN turn into.
 */
#include <values/datetime.h>

#include <QTest>

class TestDateTime : public QObject
{
    Q_OBJECT

private slots:
    void strToDateTimeReadsTheHostForms_data();
    void strToDateTimeReadsTheHostForms();
    void dateToStrWritesEightDigits_data();
    void dateToStrWritesEightDigits();
    void timeToStrWritesTheTimeOfDay_data();
    void timeToStrWritesTheTimeOfDay();
    void datesBeforeTheZeroDateKeepTheTimeForward();
    void truncGivesTheDayNumber_data();
    void truncGivesTheDayNumber();
    void varToDateTimeTakesEveryKind_data();
    void varToDateTimeTakesEveryKind();
    void qDateTimeRoundTrips();
};

// Serves as the base for most rows: adding 0.5 gives noon of that day.
static const TDateTime Dec27 = 43826; // 2019-12-27

void TestDateTime::strToDateTimeReadsTheHostForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    // The same number that the test passes as the fallback; the two must be changed together. No
    // readable row comes near it.
    const double unread = -999;
    QTest::newRow("compact") << "20191227" << Dec27;
    QTest::newRow("dashes") << "2019-12-27" << Dec27;
    QTest::newRow("slashes") << "2019/12/27" << Dec27;
    // Half past ten is 10.5 of 24 hours, a fraction of 0.4375.
    QTest::newRow("slashes with time") << "2019/12/27 10:30:00" << Dec27 + 10.5 / 24;
    QTest::newRow("iso with T") << "2019-12-27T00:00:00" << Dec27;
    QTest::newRow("time without seconds") << "2019-12-27 10:30" << Dec27 + 10.5 / 24;
    QTest::newRow("one-digit month and day") << "2020-1-5" << 43835.0;
    QTest::newRow("blanks around") << "  20191227 " << Dec27;
    QTest::newRow("zero date") << "18991230" << 0.0;
    QTest::newRow("leap day") << "2020-02-29" << 43890.0;
    QTest::newRow("month 13") << "20191332" << unread;
    // Day 30 would pass a plain check for 1 to 31; the date has to exist in its month, and for the
    // 29th in its year.
    QTest::newRow("february 30") << "2019-02-30" << unread;
    QTest::newRow("no leap day") << "2019-02-29" << unread;
    QTest::newRow("hour 25") << "2019-12-27 25:00:00" << unread;
    QTest::newRow("mixed separators") << "2019/12-27" << unread;
    QTest::newRow("words") << "yesterday" << unread;
    QTest::newRow("empty") << "" << unread;
    // Without separators one-digit parts are ambiguous: this could be 27 January or 7 December.
    QTest::newRow("seven digits") << "2019127" << unread;
    QTest::newRow("day first") << "27/12/2019" << unread;
}

void TestDateTime::strToDateTimeReadsTheHostForms()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(qvStrToDateTime(text, -999), expected);
}

void TestDateTime::dateToStrWritesEightDigits_data()
{
    QTest::addColumn<double>("date");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero date") << 0.0 << "18991230";
    QTest::newRow("ordinary") << Dec27 << "20191227";
    QTest::newRow("time ignored") << Dec27 + 0.75 << "20191227";
    QTest::newRow("first of 1900") << 2.0 << "19000101";
    // The day comes from cutting the fraction off towards zero, which gives -1. Rounding down
    // would give -2 and so 18991228.
    QTest::newRow("before the zero date") << -1.25 << "18991229";
}

void TestDateTime::dateToStrWritesEightDigits()
{
    QFETCH(double, date);
    QFETCH(QString, expected);
    QCOMPARE(qvDateToStr(date), expected);
}

void TestDateTime::timeToStrWritesTheTimeOfDay_data()
{
    QTest::addColumn<double>("time");
    QTest::addColumn<QString>("expected");
    QTest::newRow("midnight") << 0.0 << "00:00:00";
    QTest::newRow("noon") << 0.5 << "12:00:00";
    QTest::newRow("with a date") << Dec27 + 10.5 / 24 << "10:30:00";
    // A double cannot hold this fraction exactly once the day is added. Cutting the seconds off
    // instead of rounding them could show 23:59:58.
    QTest::newRow("one second before midnight") << Dec27 + 86399.0 / 86400 << "23:59:59";
    // The fraction counts without its sign: 0.25 of a day is six hours after midnight, not before
    // it.
    QTest::newRow("before the zero date") << -1.25 << "06:00:00";
}

void TestDateTime::timeToStrWritesTheTimeOfDay()
{
    QFETCH(double, time);
    QFETCH(QString, expected);
    QCOMPARE(qvTimeToStr(time), expected);
}

void TestDateTime::datesBeforeTheZeroDateKeepTheTimeForward()
{
    QCOMPARE(EncodeDateTime(1899, 12, 29, 6, 0, 0), -1.25);
    QCOMPARE(DateTimeToQDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    // -0.5 is noon of the zero date, the same moment as 0.5, so the date is not the day before.
    QCOMPARE(DateTimeToDate(-0.5), QDate(1899, 12, 30));
    QCOMPARE(EncodeDate(1899, 12, 30), 0.0);
}

void TestDateTime::truncGivesTheDayNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("with time") << Dec27 + 0.9 << 43826;
    QTest::newRow("before the zero date") << -1.25 << -1;
    // Converting NaN to an integer is undefined in C++, so 0 has to come from a check made
    // beforehand.
    QTest::newRow("not a number") << qQNaN() << 0;
}

void TestDateTime::truncGivesTheDayNumber()
{
    QFETCH(double, value);
    QFETCH(int, expected);
    QCOMPARE(Trunc(value), expected);
}

void TestDateTime::varToDateTimeTakesEveryKind_data()
{
    QTest::addColumn<Variant>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("date") << Variant::fromDate(Dec27 + 0.5) << Dec27 + 0.5;
    QTest::newRow("text") << Variant("2019-12-27") << Dec27;
    // Unreadable text, Null and Empty give 0.0, which is also the zero date; a caller cannot tell
    // them apart by the result.
    QTest::newRow("unreadable text") << Variant("junk") << 0.0;
    QTest::newRow("integer day count") << Variant(43826) << Dec27;
    QTest::newRow("double") << Variant(43826.25) << Dec27 + 0.25;
    QTest::newRow("Null") << Variant::null() << 0.0;
    QTest::newRow("Empty") << Variant() << 0.0;
}

void TestDateTime::varToDateTimeTakesEveryKind()
{
    QFETCH(Variant, value);
    QFETCH(double, expected);
    QCOMPARE(qvVarToDateTime(value), expected);
}

void TestDateTime::qDateTimeRoundTrips()
{
    // Half a second at the end of a leap day: the fraction is inexact as a double, so the way back
    // must round to the millisecond to return the same time.
    const QDateTime dt(QDate(2024, 2, 29), QTime(23, 59, 59, 500));
    QCOMPARE(DateTimeToQDateTime(QDateTimeToDateTime(dt)), dt);
    QCOMPARE(DateTimeToDate(EncodeDate(2019, 12, 27)), QDate(2019, 12, 27));
    // NaN is no day at all and gives an invalid QDate, not the zero date.
    QCOMPARE(DateTimeToDate(qQNaN()), QDate());
}

// Plain value conversions need no application object, so none is created.
QTEST_APPLESS_MAIN(TestDateTime)
#include "tst_datetime.moc"
