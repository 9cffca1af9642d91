/*
 * Checks the conversions between doubles, integers and their text: shortest printing, rounding by
 * decimal digits and strict parsing. Values flow from the data slots into one test slot per
 * function group, and no state is shared between tests. The parsing test runs the Try and the Def
 * functions on the same row, so the two families must agree on what counts as a number.
 */
#include <values/numbertext.h>

#include <QTest>

class TestNumberText : public QObject
{
    Q_OBJECT

private slots:
    void floatToStrGivesShortestPlainText_data();
    void floatToStrGivesShortestPlainText();
    void roundHalfAwayRoundsTheDecimalText_data();
    void roundHalfAwayRoundsTheDecimalText();
    void numberParsingUsesTheCLocaleInFull_data();
    void numberParsingUsesTheCLocaleInFull();
    void notANumberMessageNamesTheText();
};

// Expected texts carry at most 15 significant digits, with no trailing zeros and no plus sign.
void TestNumberText::floatToStrGivesShortestPlainText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one and a half") << 1.5 << "1.5";
    QTest::newRow("date-like integer") << 20191227.0 << "20191227";
    QTest::newRow("tenth without noise") << 0.1 << "0.1";
    // The sum is stored as about 0.30000000000000004; cut to 15 significant digits it is 0.3.
    QTest::newRow("sum with binary noise") << 0.1 + 0.2 << "0.3";
    QTest::newRow("hundred") << 100.0 << "100";
    QTest::newRow("negative half") << -0.5 << "-0.5";
    // Nine integer digits leave six of the fifteen for decimals, so .12345678 rounds to .123457.
    QTest::newRow("fifteen significant digits") << 123456789.12345678 << "123456789.123457";
    QTest::newRow("small without exponent") << 1e-5 << "0.00001";
    QTest::newRow("negative small") << -0.00012345 << "-0.00012345";
    QTest::newRow("zero") << 0.0 << "0";
    // A negative zero compares equal to zero but carries a sign bit, which must not reach the
    // text.
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("fifteen integer digits") << 999999999999999.0 << "999999999999999";
    // 1e15 needs 16 integer digits, one more than are printed plainly, so the exponent form begins
    // here: a capital E and no plus.
    QTest::newRow("sixteen integer digits") << 1e15 << "1E15";
    QTest::newRow("large") << 1.5e20 << "1.5E20";
    QTest::newRow("tiny") << 1e-20 << "1E-20";
    QTest::newRow("rounding carries") << 0.99999999999999999 << "1";
}

void TestNumberText::floatToStrGivesShortestPlainText()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(FloatToStr(value), expected);
}

void TestNumberText::roundHalfAwayRoundsTheDecimalText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("expected");
    // Neither 2.675 nor 1.005 has an exact double, and both are stored slightly low. The results
    // 2.68 and 1.01 come only from rounding the short decimal text.
    QTest::newRow("2.675 at 2") << 2.675 << 2 << 2.68;
    QTest::newRow("1.005 at 2") << 1.005 << 2 << 1.01;
    QTest::newRow("-2.5 at 0") << -2.5 << 0 << -3.0;
    QTest::newRow("2.5 at 0") << 2.5 << 0 << 3.0;
    QTest::newRow("0.125 at 2") << 0.125 << 2 << 0.13;
    // The digits are rounded once: 1.2344999 at 3 is 1.234. Going through four decimals first
    // would give 1.2345 and then 1.235.
    QTest::newRow("below half stays") << 1.2344999 << 3 << 1.234;
    // Negative decimals round to the left of the point; -2 means hundreds, so 1234.5678 becomes
    // 1200.
    QTest::newRow("tens") << 1234.5678 << -2 << 1200.0;
    QTest::newRow("negative to zero") << -0.004 << 2 << 0.0;
    QTest::newRow("more decimals than held") << 0.1 << 6 << 0.1;
}

void TestNumberText::roundHalfAwayRoundsTheDecimalText()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(double, expected);
    QCOMPARE(RoundHalfAway(value, decimals), expected);
}

// The float and integer columns are independent: "12.7" and "1.5e3" are numbers but not integers.
// The value beside a false flag is a filler that is not compared.
void TestNumberText::numberParsingUsesTheCLocaleInFull_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isFloat");
    QTest::addColumn<double>("floatValue");
    QTest::addColumn<bool>("isInt");
    QTest::addColumn<qint64>("intValue");
    QTest::newRow("integer") << "42" << true << 42.0 << true << qint64(42);
    QTest::newRow("blanks around") << "  -7\t" << true << -7.0 << true << qint64(-7);
    QTest::newRow("plus sign") << "+3" << true << 3.0 << true << qint64(3);
    QTest::newRow("fraction") << "12.7" << true << 12.7 << false << qint64(0);
    QTest::newRow("leading point") << ".5" << true << 0.5 << false << qint64(0);
    QTest::newRow("exponent") << "1.5e3" << true << 1500.0 << false << qint64(0);
    QTest::newRow("thousands separator") << "1,000" << false << 0.0 << false << qint64(0);
    QTest::newRow("decimal comma") << "1,5" << false << 0.0 << false << qint64(0);
    QTest::newRow("empty") << "" << false << 0.0 << false << qint64(0);
    QTest::newRow("blank") << "   " << false << 0.0 << false << qint64(0);
    QTest::newRow("letters") << "abc" << false << 0.0 << false << qint64(0);
    QTest::newRow("trailing letters") << "12abc" << false << 0.0 << false << qint64(0);
    QTest::newRow("inner blank") << "1 2" << false << 0.0 << false << qint64(0);
    QTest::newRow("lone point") << "." << false << 0.0 << false << qint64(0);
    QTest::newRow("infinity word") << "inf" << false << 0.0 << false << qint64(0);
    // Twenty nines exceed a qint64, so the integer parse fails, while the float parse gives the
    // nearest double, 1e20.
    QTest::newRow("int overflow") << "99999999999999999999" << true << 1e20 << false << qint64(0);
}

void TestNumberText::numberParsingUsesTheCLocaleInFull()
{
    QFETCH(QString, text);
    QFETCH(bool, isFloat);
    QFETCH(double, floatValue);
    QFETCH(bool, isInt);
    QFETCH(qint64, intValue);
    double f = -1;
    QCOMPARE(TryStrToFloat(text, f), isFloat);
    if (isFloat)
        QCOMPARE(f, floatValue);
    // The default is -1, a number that no row holds, so a fallback cannot be mistaken for a parsed
    // value.
    QCOMPARE(StrToFloatDef(text, -1), isFloat ? floatValue : -1.0);
    qint64 n = -1;
    QCOMPARE(TryStrToInt(text, n), isInt);
    if (isInt)
        QCOMPARE(n, intValue);
    QCOMPARE(StrToIntDef(text, -1), isInt ? intValue : qint64(-1));
}

void TestNumberText::notANumberMessageNamesTheText()
{
    // The text is quoted inside the message, so a user can see which input was refused.
    QCOMPARE(NotANumberMessage(QStringLiteral("abc")), QStringLiteral("'abc' 不是有效的数值"));
}

QTEST_APPLESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
