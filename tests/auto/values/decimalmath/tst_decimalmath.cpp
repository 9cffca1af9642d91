// Exact decimals: a number's text read exactly, products and quotients
// rounded halves away from zero, the decimals a value needs.
#include <values/decimalmath.h>

#include <QTest>

// Qt Test runs the private slots in declaration order and calls a slot named like a test plus
// _data first, to fill its table. Renaming one of a pair without the other leaves the test without
// its rows, so QFETCH fails.
class TestDecimalMath : public QObject
{
    Q_OBJECT

private slots:
    void numberTextIsReadExactly_data();
    void numberTextIsReadExactly();
    void productsAndQuotientsRoundHalvesAwayFromZero_data();
    void productsAndQuotientsRoundHalvesAwayFromZero();
    void decimalsNeededIgnoreTrailingZeros_data();
    void decimalsNeededIgnoreTrailingZeros();
};

// An empty value column means the text must be refused; a row that expects a number gives the
// digits and decimals as toString() must print them.
void TestDecimalMath::numberTextIsReadExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");   // the Decimal's text; "" when refused
    QTest::newRow("plain") << "12.50" << "12.50";
    QTest::newRow("blanks and a plus") << "  +7 " << "7";
    QTest::newRow("sixteen digits") << "12345678.12345678" << "12345678.12345678";
    QTest::newRow("an exponent") << "1E20" << "100000000000000000000";
    QTest::newRow("an exponent with a sign") << "1.5E+3" << "1500";
    // One decimal in the mantissa and five more from the exponent give six decimals: -2.5e-5 is
    // -0.000025.
    QTest::newRow("a negative exponent") << "-2.5e-5" << "-0.000025";
    QTest::newRow("a point at the end") << "5." << "5";
    QTest::newRow("a point at the start") << ".5" << "0.5";
    QTest::newRow("leading zeros") << "007.10" << "7.10";
    // A zero is accepted whatever its exponent; with a nonzero digit an exponent of 999 would pass
    // the 38-digit limit.
    QTest::newRow("zero with an exponent") << "0E999" << "0";
    // Too small a number is not refused: it becomes a zero that keeps its decimals, unlike the too
    // large one in the next row.
    QTest::newRow("below the smallest scale") << "1E-40" << "0.0000000000000000000000000000";
    // 1E38 is a 1 with 38 zeros, so 39 digits, one more than fits. The row after it holds 38
    // nines, the largest whole number accepted.
    QTest::newRow("past 38 digits") << "1E38" << "";
    QTest::newRow("38 digits") << "99999999999999999999999999999999999999" << "99999999999999999999999999999999999999";
    QTest::newRow("no digits") << "." << "";
    QTest::newRow("an exponent without digits") << "1E" << "";
    QTest::newRow("grouped digits") << "1,234" << "";
    QTest::newRow("text") << "abc" << "";
    QTest::newRow("empty") << "" << "";
}

void TestDecimalMath::numberTextIsReadExactly()
{
    QFETCH(QString, text);
    QFETCH(QString, value);
    Variant v;
    const bool read = TryStrToDecimal(text, v);
    // The expected outcome of the call is derived from the value column, so a refused row needs no
    // flag of its own.
    QCOMPARE(read, !value.isEmpty());
    if (read) {
        QCOMPARE(v.type(), Variant::Decimal);
        QCOMPARE(v.toString(), value);
    }
}

void TestDecimalMath::productsAndQuotientsRoundHalvesAwayFromZero_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<Variant>("a");
    QTest::addColumn<Variant>("b");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("result");   // "null" for Null
    // Operands are built from text, not from a double literal, so no binary rounding happens
    // before the arithmetic under test.
    const auto d = [](const char *t) { return Variant::fromDecimal(QString::fromLatin1(t)); };
    // The product has 16 significant digits, while a double guarantees 15.
    QTest::newRow("product past a double's digits") << "*" << d("9999999.99") << Variant(1000001) << 2 << "10000009989999.99";
    QTest::newRow("product rounded up at a half") << "*" << d("0.125") << Variant(1) << 2 << "0.13";
    QTest::newRow("negative product rounded away") << "*" << d("-0.125") << Variant(1) << 2 << "-0.13";
    QTest::newRow("product padded") << "*" << d("1.5") << d("2") << 4 << "3.0000";
    // A scaled currency counts ten-thousandths: 15000 is 1.5, and times 3 at two decimals gives
    // 4.50.
    QTest::newRow("product of a currency") << "*" << Variant::fromCurrencyScaled(15000) << Variant(3) << 2 << "4.50";
    // Half of 24691357802469.13 is 12345678901234.565, a tie at two decimals, which goes up to
    // .57.
    QTest::newRow("quotient at a half") << "/" << d("24691357802469.13") << Variant(2) << 2 << "12345678901234.57";
    QTest::newRow("quotient below a half") << "/" << d("0.04") << Variant(3) << 2 << "0.01";
    QTest::newRow("negative quotient at a half") << "/" << d("-1") << Variant(8) << 2 << "-0.13";
    // 1 / -8 is -0.125. Away from zero means -0.13 here too, so the rounding has to follow the
    // sign of the quotient, not that of the dividend.
    QTest::newRow("quotient by a negative") << "/" << d("1") << Variant(-8) << 2 << "-0.13";
    QTest::newRow("quotient of a percent") << "/" << d("12.5") << Variant(100) << 4 << "0.1250";
    QTest::newRow("quotient by 0") << "/" << d("1") << Variant(0) << 2 << "null";
    // Text is not converted, even when it reads as a number; the result is Null.
    QTest::newRow("quotient of no number") << "/" << Variant("1") << Variant(2) << 2 << "null";
    // Twenty nines squared is just under 1E40, a 40-digit number, so the result is Null rather
    // than a shortened value.
    QTest::newRow("product past 38 digits") << "*" << d("99999999999999999999") << d("99999999999999999999") << 0 << "null";
}

void TestDecimalMath::productsAndQuotientsRoundHalvesAwayFromZero()
{
    QFETCH(QString, op);
    QFETCH(Variant, a);
    QFETCH(Variant, b);
    QFETCH(int, scale);
    QFETCH(QString, result);
    // Any op other than "*" is taken as a division, so a row for a new operation needs a branch
    // here.
    const Variant r = op == QLatin1String("*") ? DecimalProduct(a, b, scale) : DecimalQuotient(a, b, scale);
    QCOMPARE(r.isNull() ? QStringLiteral("null") : r.toString(), result);
}

void TestDecimalMath::decimalsNeededIgnoreTrailingZeros_data()
{
    QTest::addColumn<Variant>("value");
    QTest::addColumn<int>("decimals");
    QTest::newRow("a half") << Variant::fromDecimal(QStringLiteral("2.50")) << 1;
    QTest::newRow("whole with zeros") << Variant::fromDecimal(QStringLiteral("3.000")) << 0;
    QTest::newRow("eight") << Variant::fromDecimal(QStringLiteral("0.00000001")) << 8;
    // 12500 ten-thousandths are 1.25, so two of the four currency decimals are needed.
    QTest::newRow("a currency") << Variant::fromCurrencyScaled(12500) << 2;
    QTest::newRow("an integer") << Variant(12) << 0;
}

void TestDecimalMath::decimalsNeededIgnoreTrailingZeros()
{
    QFETCH(Variant, value);
    // QTEST compares with the named column of the current row, so "decimals" must match the
    // addColumn name.
    QTEST(DecimalsNeeded(value), "decimals");
}

QTEST_MAIN(TestDecimalMath)
#include "tst_decimalmath.moc"
