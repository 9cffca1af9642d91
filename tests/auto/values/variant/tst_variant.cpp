/*
 * Checks the Variant value type: its kinds, its conversions to text, int and double, and its two
 * ways of comparing. Data slots build Variants through constructors and the from... functions, and
 * the test slots check the text, scale, success flag or order that comes out. Equality with ==
 * respects the kind, while VarCompareValue orders across kinds by value, and both are pinned here
 * because they differ on purpose. Decimals get the most rows: they keep their scale, hold at most
 * 38 digits and round halves away from zero.
 */
#include <values/variant.h>

#include <QTest>
#include <QVariant>

class TestVariant : public QObject
{
    Q_OBJECT

private slots:
    void staysSmall();
    void emptyAndNullAreDistinct();
    void toStringOfEveryKind_data();
    void toStringOfEveryKind();
    void decimalKeepsItsScale();
    void fromDecimalRoundsOrPads_data();
    void fromDecimalRoundsOrPads();
    void fromDecimalUtf8AgreesWithText_data();
    void fromDecimalUtf8AgreesWithText();
    void currencyRoundsToFourDecimals();
    void toIntRoundsHalfAwayAndRefusesFractionText_data();
    void toIntRoundsHalfAwayAndRefusesFractionText();
    void toDoubleReadsTextInFull_data();
    void toDoubleReadsTextInFull();
    void equalityNeedsTheSameKind();
    void varCompareValueOrders_data();
    void varCompareValueOrders();
    void arraysHoldKeys();
    void travelsInQVariant();
};

// The size covers the object alone, not text or arrays it may point to. At 32 bytes a million
// values take 32 MB before such contents.
void TestVariant::staysSmall()
{
    // A 100,000-row by 10-field recordset is a million of these.
    QVERIFY(sizeof(Variant) <= 32);
}

// The two kinds convert alike, to empty text and 0, but != and type() must still tell them apart.
void TestVariant::emptyAndNullAreDistinct()
{
    const Variant empty;
    const Variant null = Variant::null();
    QCOMPARE(empty.type(), Variant::Empty);
    QCOMPARE(null.type(), Variant::Null);
    QVERIFY(empty != null);
    QVERIFY(empty.isEmptyOrNull() && null.isEmptyOrNull());
    QCOMPARE(null.toString(), QString());
    QCOMPARE(null.toInt(), 0);
}

void TestVariant::toStringOfEveryKind_data()
{
    QTest::addColumn<Variant>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("int") << Variant(123) << "123";
    QTest::newRow("size") << Variant(QStringList{"a", "b"}.size()) << "2";
    // This is -(2^53 + 1), the first whole number a double cannot hold, so a detour through double
    // would change the last digit.
    QTest::newRow("int64") << Variant(qint64(-9007199254740993)) << "-9007199254740993";
    QTest::newRow("double") << Variant(0.1) << "0.1";
    QTest::newRow("double integral") << Variant(20191227.0) << "20191227";
    // A currency prints without trailing zeros, whereas a decimal keeps those of its scale, as
    // 12.3400 does below.
    QTest::newRow("currency") << Variant::fromCurrency(12.5) << "12.5";
    QTest::newRow("currency whole") << Variant::fromCurrencyScaled(1230000) << "123";
    // The whole part is zero and carries no sign, so the minus has to be taken from the scaled
    // value: -5 is -0.0005.
    QTest::newRow("currency negative") << Variant::fromCurrencyScaled(-5) << "-0.0005";
    QTest::newRow("decimal keeps trailing zeros") << Variant::fromDecimal("12.3400") << "12.3400";
    QTest::newRow("decimal below one") << Variant::fromDecimal("-0.05") << "-0.05";
    QTest::newRow("decimal 38 digits")
            << Variant::fromDecimal("1234567890123456789012345678.9012345678")
            << "1234567890123456789012345678.9012345678";
    QTest::newRow("bool true") << Variant(true) << "True";
    QTest::newRow("bool false") << Variant(false) << "False";
    // Dates are day numbers with the time as a fraction. Day 43826 is 2019-12-27, and 10.5 / 24 of
    // a day adds 10:30; without a fraction no time is printed.
    QTest::newRow("date") << Variant::fromDate(43826) << "2019-12-27";
    QTest::newRow("date with time") << Variant::fromDate(43826 + 10.5 / 24) << "2019-12-27 10:30:00";
    QTest::newRow("text") << Variant("基金") << "基金";
    // The byte E9 alone is not valid UTF-8, so the expected text holds only if bytes are read as
    // Latin-1, one character per byte.
    QTest::newRow("bytes latin1") << Variant::fromBytes(QByteArray("ab\xe9", 3)) << QString::fromLatin1("ab\xe9");
    // Fields are joined by commas and Null prints as nothing, which leaves the comma at the end.
    QTest::newRow("array") << Variant{1, "a", Variant::null()} << "1,a,";
    QTest::newRow("empty") << Variant() << "";
}

void TestVariant::toStringOfEveryKind()
{
    QFETCH(Variant, value);
    QFETCH(QString, expected);
    QCOMPARE(value.toString(), expected);
}

void TestVariant::decimalKeepsItsScale()
{
    const Variant original = Variant::fromDecimal("12.3400");
    QCOMPARE(original.decimalScale(), 4);
    Variant copy(original);
    Variant assigned;
    // The assignment has to come before the move in the next statement, since copy is not to be
    // relied on afterwards.
    assigned = copy;
    Variant moved(std::move(copy));
    // Braces build an array with one element, not a copy of the decimal, hence at(0) below. Use
    // parentheses where a copy is meant.
    const Variant inArray{original};
    for (const Variant &v : {assigned, moved, inArray.at(0)}) {
        QCOMPARE(v.type(), Variant::Decimal);
        QCOMPARE(v.decimalScale(), 4);
        QCOMPARE(v.toString(), QStringLiteral("12.3400"));
    }
    QCOMPARE(original.toDouble(), 12.34);
    // Scale is kept for printing but does not count in equality: 12.34 equals 12.3400.
    QVERIFY(Variant::fromDecimal("12.34") == original);
}

// A scale of -1 keeps the decimals of the text; a scale of 0 or more rounds or pads to it.
// "<null>" stands for a refused text.
void TestVariant::fromDecimalRoundsOrPads_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("round half away") << "1.005" << 2 << "1.01";
    QTest::newRow("negative half away") << "-2.675" << 2 << "-2.68";
    QTest::newRow("pad") << "-12.3" << 4 << "-12.3000";
    QTest::newRow("blanks and plus") << " +7 " << -1 << "7";
    // At two decimals -0.004 is zero, and the sign goes with it, but the scale still prints as
    // 0.00.
    QTest::newRow("rounds to zero") << "-0.004" << 2 << "0.00";
    QTest::newRow("not a number") << "abc" << -1 << "<null>";
    QTest::newRow("thousands separator") << "1,000" << -1 << "<null>";
    QTest::newRow("empty") << "" << -1 << "<null>";
    QTest::newRow("39 digits") << "123456789012345678901234567890123456789" << -1 << "<null>";
    // The 35 digits fit by themselves, but four decimals of padding make 39, past the limit of 38,
    // so the result is Null.
    QTest::newRow("padding past 38 digits") << "12345678901234567890123456789012345" << 4 << "<null>";
}

void TestVariant::fromDecimalRoundsOrPads()
{
    QFETCH(QString, text);
    QFETCH(int, scale);
    QFETCH(QString, expected);
    const Variant v = Variant::fromDecimal(text, scale);
    QCOMPARE(v.isNull() ? QStringLiteral("<null>") : v.toString(), expected);
    // With -1 there is no fixed scale to compare; the text comparison above already covers the
    // decimals.
    if (!v.isNull() && scale >= 0)
        QCOMPARE(v.decimalScale(), scale);
}

void TestVariant::fromDecimalUtf8AgreesWithText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("scale");
    // The texts sit at the edges of the grammar and the limits: signs without digits, doubled
    // points, 38 and 39 digits, long leading zeros, ties far behind the point, and blanks and
    // digits outside ASCII. No expected result is listed, because fromDecimal supplies it.
    const char *const texts[] = {"0", "-0", "-0.00", "+.5", "5.", ".", "-", "", " ", "\t12.5\n", "1 2", "1..2", "1e5",
                                 "007.1200", "0.005", "0.0049", "-0.5", "9.995", "99.99999", "0.00000000000000000000000000005",
                                 "0.000000000000000000000000000049999999999", "123456789012345678901234567890123456789",
                                 "99999999999999999999999999999999999999", "99999999999999999999999999999999999999.5",
                                 "0000000000000000000000000000000000000000001.25", "1234567890123456789012345678.9012345678",
                                 "12345678901234567890123456789012345", "1.0000000000000000000000000000000000000001",
                                 "\u00a012.5\u3000", "１２", "12.5\u00e9"};
    // The scales run from "keep" through rounding to padding, and 40 asks for more decimals than
    // 38 digits can hold.
    const int scales[] = {-1, 0, 2, 8, 28, 40};
    // Crossing texts with scales means that a new text is tried at six scales without further
    // rows.
    for (const char *t : texts)
        for (const int scale : scales)
            QTest::addRow("\"%s\" scale %d", t, scale) << QString::fromUtf8(t) << scale;
}

// Uses fromDecimal as the reference for fromDecimalUtf8, so a change to the accepted text or the
// rounding of one must be made in the other too.
void TestVariant::fromDecimalUtf8AgreesWithText()
{
    QFETCH(QString, text);
    QFETCH(int, scale);
    const QByteArray utf8 = text.toUtf8();
    const Variant fast = Variant::fromDecimalUtf8(utf8.constData(), utf8.size(), scale);
    const Variant slow = Variant::fromDecimal(text, scale);
    // Comparing the kind first separates a Null from a decimal; the text alone would not say why
    // two results differ.
    QCOMPARE(fast.type(), slow.type());
    QCOMPARE(fast.toString(), slow.toString());
    QCOMPARE(fast.decimalScale(), slow.decimalScale());
}

void TestVariant::currencyRoundsToFourDecimals()
{
    // 1.23455 is 12345.5 ten-thousandths, a tie, and goes away from zero to 12346; the negative
    // one mirrors it.
    QCOMPARE(Variant::fromCurrency(1.23455).currencyScaled(), qint64(12346));
    QCOMPARE(Variant::fromCurrency(-1.23455).currencyScaled(), qint64(-12346));
    // This overload takes a double; 2.68 shows that it rounds 2.675 as written and not its
    // slightly smaller binary value.
    QCOMPARE(Variant::fromDecimal(2.675, 2).toString(), QStringLiteral("2.68"));
    QCOMPARE(Variant::fromCurrency(12.5).toDouble(), 12.5);
}

// Numbers round but text does not: 12.5 gives 13, while the text "12.7" fails with 0. Null counts
// as a successful 0.
void TestVariant::toIntRoundsHalfAwayAndRefusesFractionText_data()
{
    QTest::addColumn<Variant>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("expected");
    QTest::newRow("double half") << Variant(12.5) << true << 13;
    QTest::newRow("double negative half") << Variant(-12.5) << true << -13;
    QTest::newRow("double below half") << Variant(12.4) << true << 12;
    QTest::newRow("decimal half") << Variant::fromDecimal("2.5") << true << 3;
    QTest::newRow("decimal negative half") << Variant::fromDecimal("-2.5") << true << -3;
    QTest::newRow("currency half") << Variant::fromCurrencyScaled(25000) << true << 3;
    QTest::newRow("integer text") << Variant(" 42 ") << true << 42;
    QTest::newRow("fraction text") << Variant("12.7") << false << 0;
    QTest::newRow("words") << Variant("abc") << false << 0;
    // 2^40 does not fit an int; the conversion reports failure and gives 0 instead of the low
    // bits.
    QTest::newRow("too large for int") << Variant(qint64(1) << 40) << false << 0;
    QTest::newRow("not a number") << Variant(qQNaN()) << false << 0;
    QTest::newRow("bool") << Variant(true) << true << 1;
    QTest::newRow("Null") << Variant::null() << true << 0;
}

void TestVariant::toIntRoundsHalfAwayAndRefusesFractionText()
{
    QFETCH(Variant, value);
    QFETCH(bool, ok);
    QFETCH(int, expected);
    // Starts as the opposite of the expected flag, so the test fails if toInt leaves it unwritten.
    bool converted = !ok;
    QCOMPARE(value.toInt(&converted), expected);
    QCOMPARE(converted, ok);
}

void TestVariant::toDoubleReadsTextInFull_data()
{
    QTest::addColumn<Variant>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("expected");
    QTest::newRow("text with blanks") << Variant(" 1.5 ") << true << 1.5;
    QTest::newRow("thousands separator") << Variant("1,000") << false << 0.0;
    QTest::newRow("decimal") << Variant::fromDecimal("-12.3400") << true << -12.34;
    QTest::newRow("currency") << Variant::fromCurrencyScaled(1) << true << 0.0001;
    // Bytes are not parsed as text, even when they hold a digit.
    QTest::newRow("bytes") << Variant::fromBytes("1") << false << 0.0;
}

void TestVariant::toDoubleReadsTextInFull()
{
    QFETCH(Variant, value);
    QFETCH(bool, ok);
    QFETCH(double, expected);
    bool converted = !ok;
    QCOMPARE(value.toDouble(&converted), expected);
    QCOMPARE(converted, ok);
}

void TestVariant::equalityNeedsTheSameKind()
{
    // VarCompareValue treats this pair as equal, so == must not replace it where values of mixed
    // kinds are matched.
    QVERIFY(Variant(1) != Variant(1.0));
    QVERIFY(Variant("1") != Variant(1));
    QVERIFY(Variant::fromDecimal("1.50") == Variant::fromDecimal("1.5"));
    QVERIFY((Variant{1, "a"}) == (Variant{1, "a"}));
    // Arrays compare field by field under the same rule, so Empty and Null differ inside them too.
    QVERIFY((Variant{1, Variant()}) != (Variant{1, Variant::null()}));
}

// Reduces a comparison result to -1, 0 or 1, so the tests do not depend on how large a number
// VarCompareValue returns.
static int sign(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

void TestVariant::varCompareValueOrders_data()
{
    QTest::addColumn<Variant>("a");
    QTest::addColumn<Variant>("b");
    QTest::addColumn<int>("expected");
    // Empty sorts before Null, and Null before real values such as 0; Empty also comes before an
    // empty text.
    QTest::newRow("Empty before Null") << Variant() << Variant::null() << -1;
    QTest::newRow("Null after Empty") << Variant::null() << Variant() << 1;
    QTest::newRow("Null before zero") << Variant::null() << Variant(0) << -1;
    QTest::newRow("Empty before text") << Variant() << Variant("") << -1;
    QTest::newRow("Empty equals Empty") << Variant() << Variant() << 0;
    QTest::newRow("Null equals Null") << Variant::null() << Variant::null() << 0;
    QTest::newRow("int and double") << Variant(1) << Variant(1.0) << 0;
    QTest::newRow("numbers not text") << Variant(10) << Variant(9) << 1;
    QTest::newRow("int and decimal") << Variant(2) << Variant::fromDecimal("1.99") << 1;
    QTest::newRow("decimal scales") << Variant::fromDecimal("1.50") << Variant::fromDecimal("1.5") << 0;
    // At a common scale of two these are -50 and -25. Comparing the unscaled digits -5 and -25
    // would reverse the order.
    QTest::newRow("decimal negative fractions") << Variant::fromDecimal("-0.5") << Variant::fromDecimal("-0.25") << -1;
    // The numbers differ in the last of 38 digits, so comparing them as doubles would call them
    // equal.
    QTest::newRow("big decimals")
            << Variant::fromDecimal("99999999999999999999999999999999999998")
            << Variant::fromDecimal("99999999999999999999999999999999999999") << -1;
    // Bringing both to one scale would take far more than 38 digits, so the comparison must cope
    // without an aligned value that fits a Decimal.
    QTest::newRow("big decimal and small scale")
            << Variant::fromDecimal("9999999999999999999999999999999999.9999")
            << Variant::fromDecimal("0.0000000000000000000000000001") << 1;
    QTest::newRow("currency and double") << Variant::fromCurrency(1.5) << Variant(1.5) << 0;
    QTest::newRow("bool and int") << Variant(true) << Variant(1) << 0;
    // Dates compare by day number, so midnight of day 43826 comes before 43826.5.
    QTest::newRow("date and double") << Variant::fromDate(43826) << Variant(43826.5) << -1;
    QTest::newRow("text") << Variant("a") << Variant("b") << -1;
    QTest::newRow("text case-sensitive") << Variant("a") << Variant("A") << 1;
    // Two texts compare as text even when both look numeric: "1" sorts before "9", so "10" comes
    // first.
    QTest::newRow("numeric text as text") << Variant("10") << Variant("9") << -1;
    QTest::newRow("keys field by field") << Variant{1, "a"} << Variant{1, "b"} << -1;
    QTest::newRow("keys numeric field") << Variant{10, "a"} << Variant{9, "b"} << 1;
    QTest::newRow("keys Null after Empty") << Variant{1, Variant::null()} << Variant{1, Variant()} << 1;
    // When the shared fields are equal, the shorter array comes first.
    QTest::newRow("shorter key first") << Variant{1} << Variant{1, 2} << -1;
}

void TestVariant::varCompareValueOrders()
{
    QFETCH(Variant, a);
    QFETCH(Variant, b);
    QFETCH(int, expected);
    QCOMPARE(sign(VarCompareValue(a, b)), expected);
    // The swapped call must give the opposite sign; a sort that relies on the comparison breaks if
    // the two directions disagree.
    QCOMPARE(sign(VarCompareValue(b, a)), -expected);
}

void TestVariant::arraysHoldKeys()
{
    Variant key;
    // Writing through an index turns an Empty value into an array and grows it to reach that
    // index, so field 0 appears as Empty.
    key[1] = "B";
    QCOMPARE(key.type(), Variant::Array);
    QCOMPARE(key.count(), 2);
    QVERIFY(key.at(0).isEmpty());
    QCOMPARE(key.at(1).toString(), QStringLiteral("B"));
    // Reading past the end gives Empty instead of failing.
    QVERIFY(key.at(5).isEmpty());
    // A value that is not an array has a count of 0, not 1.
    QCOMPARE(Variant(3).count(), 0);
}

void TestVariant::travelsInQVariant()
{
    const Variant v = Variant::fromDecimal("1.230");
    // The round trip keeps the kind and the scale: 1.230 comes back with its last zero, which a
    // conversion to double would lose.
    const QVariant carried = QVariant::fromValue(v);
    QCOMPARE(carried.value<Variant>().toString(), QStringLiteral("1.230"));
}

// No application object is created, so tests added here cannot use what depends on one.
QTEST_APPLESS_MAIN(TestVariant)
#include "tst_variant.moc"
