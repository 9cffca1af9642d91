/*
 * Checks that numbers and argument lists become display text by FormatFloat masks and Format
 * directives. The data slots pair a mask or template with input and expected text, and short test
 * slots make one call per row and compare. Doubles and exact Variants (decimal, currency) have
 * separate mask tables, because exact values must keep digits a double cannot hold. Both tables
 * and the %f rows expect halves to round away from zero and a value rounded to zero to lose its
 * minus. Format leaves a directive it cannot fill in the text instead of failing.
 */
#include <values/format.h>

#include <QTest>

class TestFormat : public QObject
{
    Q_OBJECT

private slots:
    void formatFloatFollowsTheDisplayMasks_data();
    void formatFloatFollowsTheDisplayMasks();
    void formatFloatOfAnExactValueKeepsItsDigits_data();
    void formatFloatOfAnExactValueKeepsItsDigits();
    void formatFillsDirectives_data();
    void formatFillsDirectives();
    void formatTakesBracedArguments();
};

// A mask has up to three sections split by semicolons: positive, negative, zero. In the decimals a
// 0 is a required digit and a # an optional one; a comma turns on grouping by thousands. Row names
// start with the mask, so a failure shows which one broke.
void TestFormat::formatFloatFollowsTheDisplayMasks_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("#,##0.######## grouped") << "#,##0.########" << 1234567.5 << "1,234,567.5";
    QTest::newRow("#,##0.######## eight decimals") << "#,##0.########" << 0.123456789 << "0.12345679";
    QTest::newRow("#,##0.######## negative") << "#,##0.########" << -1234.0 << "-1,234";
    QTest::newRow("#,##0.######## zero") << "#,##0.########" << 0.0 << "0";

    QTest::newRow(",0.00######;- positive") << ",0.00######;-,0.00######" << 1234.5 << "1,234.50";
    QTest::newRow(",0.00######;- negative") << ",0.00######;-,0.00######" << -1234.5 << "-1,234.50";
    QTest::newRow(",0.00######;- zero") << ",0.00######;-,0.00######" << 0.0 << "0.00";
    // At the mask's eight decimals -1e-9 rounds to zero, so the first section is used and no minus
    // appears. The section has to be chosen after rounding, not from the sign of the input.
    QTest::newRow(",0.00######;- tiny negative") << ",0.00######;-,0.00######" << -1e-9 << "0.00";

    // The double nearest 1.005 lies slightly below it, so rounding the binary value would give
    // 1.00. The expected 1.01 needs rounding on the decimal text; 2.675 below is the same case.
    QTest::newRow("#,##0.00 half 1.005") << "#,##0.00" << 1.005 << "1.01";
    QTest::newRow("#,##0.00 half 2.675") << "#,##0.00" << 2.675 << "2.68";
    QTest::newRow("#,##0.00 negative half") << "#,##0.00" << -2.675 << "-2.68";
    QTest::newRow("#,##0.00 millions") << "#,##0.00" << 1234567.891 << "1,234,567.89";
    QTest::newRow("#,##0.00 negative to zero") << "#,##0.00" << -0.004 << "0.00";
    QTest::newRow("#,##0.00 below one") << "#,##0.00" << 0.5 << "0.50";

    QTest::newRow("#,##0 half up") << "#,##0" << 1234.5 << "1,235";
    QTest::newRow("#,##0 negative half") << "#,##0" << -1234.5 << "-1,235";
    // Rounding 999.5 adds a digit, so the separators must be placed after rounding: 1000, then
    // 1,000.
    QTest::newRow("#,##0 carry to a new group") << "#,##0" << 999.5 << "1,000";
    QTest::newRow("#,##0 negative to zero") << "#,##0" << -0.4 << "0";

    QTest::newRow("#,##0.00## two required") << "#,##0.00##" << 1.2 << "1.20";
    // 1.23456 has more decimals than the mask's two required and two optional places, so it is
    // rounded at the fourth: 1.2346.
    QTest::newRow("#,##0.00## four at most") << "#,##0.00##" << 1.23456 << "1.2346";
    QTest::newRow("#,##0.00## zero") << "#,##0.00##" << 0.0 << "0.00";

    // With no required decimals and none left to show, the decimal point goes too: "2", not "2.".
    QTest::newRow("#,##0.#### no point left") << "#,##0.####" << 2.0 << "2";
    QTest::newRow("#,##0.#### half") << "#,##0.####" << 1.00005 << "1.0001";
    QTest::newRow("#,##0.#### negative") << "#,##0.####" << -1234.5 << "-1,234.5";

    QTest::newRow(",0.0000; positive") << ",0.0000;" << 1234.56789 << "1,234.5679";
    // An empty negative section counts as absent: the first section is used with a minus in front,
    // and four decimals are padded.
    QTest::newRow(",0.0000; empty negative section") << ",0.0000;" << -1234.5 << "-1,234.5000";
    QTest::newRow(",0.0000; zero") << ",0.0000;" << 0.0 << "0.0000";

    // The minus is part of the negative section, which formats the value without its sign. Adding
    // the sign again would give two.
    QTest::newRow("#,##0;-#,##0 negative") << "#,##0;-#,##0" << -1234.4 << "-1,234";
    QTest::newRow("#,##0;-#,##0 positive") << "#,##0;-#,##0" << 5.0 << "5";
    QTest::newRow("#,##0;-#,##0 negative to zero") << "#,##0;-#,##0" << -0.4 << "0";

    QTest::newRow(",0.########;- negative") << ",0.########;-,0.########" << -0.123 << "-0.123";
    QTest::newRow(",0.########;- million") << ",0.########;-,0.########" << 1000000.0 << "1,000,000";

    QTest::newRow(",0.00000000;- positive") << ",0.00000000;-,0.00000000" << 1.5 << "1.50000000";
    QTest::newRow(",0.00000000;- negative") << ",0.00000000;-,0.00000000" << -1234.5 << "-1,234.50000000";

    QTest::newRow(",0.00;-,0.00 negative half") << ",0.00;-,0.00" << -1234.565 << "-1,234.57";
    QTest::newRow(",0.00;-,0.00 zero") << ",0.00;-,0.00" << 0.0 << "0.00";

    QTest::newRow(",0.00##;- negative") << ",0.00##;-,0.00##" << -1.23456 << "-1.2346";
    QTest::newRow(",0.00##;- positive") << ",0.00##;-,0.00##" << 1.2 << "1.20";

    QTest::newRow(",0.00###### grouped") << ",0.00######" << 1234.5 << "1,234.50";
    // The value is 1.5 units of the eighth decimal, a tie that goes away from zero to 2 units, so
    // the minus stays.
    QTest::newRow(",0.00###### negative") << ",0.00######" << -0.000000015 << "-0.00000002";

    QTest::newRow("0.00 no grouping") << "0.00" << 1234.5 << "1234.50";
    QTest::newRow("0.00 negative half") << "0.00" << -0.125 << "-0.13";
    QTest::newRow("0.00 zero") << "0.00" << 0.0 << "0.00";

    // The negative section supplies parentheses instead of a minus: -5 becomes (5). The quoted "-"
    // of the zero section is literal text.
    QTest::newRow("literal negative and zero sections") << "#,##0;(#,##0);\"-\"" << -5.0 << "(5)";
    QTest::newRow("zero section") << "#,##0;(#,##0);\"-\"" << 0.0 << "-";
    // -0.2 is negative on input but zero at no decimals, so it takes the third section and not the
    // parentheses.
    QTest::newRow("rounding to zero takes the zero section") << "#,##0;(#,##0);\"-\"" << -0.2 << "-";
}

void TestFormat::formatFloatFollowsTheDisplayMasks()
{
    QFETCH(QString, mask);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(FormatFloat(mask, value), expected);
}

// The values go in as Variants, so the overload that takes a Variant is tested with decimals, a
// currency and one double.
void TestFormat::formatFloatOfAnExactValueKeepsItsDigits_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<Variant>("value");
    QTest::addColumn<QString>("expected");
    const auto d = [](const char *t) { return Variant::fromDecimal(QString::fromLatin1(t)); };
    const QString m8 = QStringLiteral(",0.00000000;-,0.00000000");
    QTest::newRow("sixteen digits") << m8 << d("12345678.12345678") << "12,345,678.12345678";
    // Sixteen integer digits and eight decimals make 24 digits, well past a double, so the text
    // must not pass through one.
    QTest::newRow("the largest price") << m8 << d("9999999999999999.99999999") << "9,999,999,999,999,999.99999999";
    QTest::newRow("negative section") << m8 << d("-0.00000001") << "-0.00000001";
    QTest::newRow("rounded halves away at the mask") << QStringLiteral("#,##0.00") << d("2.675") << "2.68";
    // 0.000 is zero whatever its scale and takes the third section, whose unquoted non-ASCII
    // character is copied as it stands.
    QTest::newRow("zero section") << QStringLiteral("0.00;-0.00;零") << d("0.000") << "零";
    // 123456789 ten-thousandths are 12345.6789, and the mask's four decimals show them in full.
    QTest::newRow("a currency") << QStringLiteral("#,##0.0000") << Variant::fromCurrencyScaled(123456789) << "12,345.6789";
    // Without a mask there is no grouping and no padding: the stored scale of eight shrinks to the
    // six decimals in use.
    QTest::newRow("no mask: the digits without trailing zeros") << QString() << d("12345678.12345600") << "12345678.123456";
    QTest::newRow("a double as ever") << m8 << Variant(98765432.1) << "98,765,432.10000000";
}

void TestFormat::formatFloatOfAnExactValueKeepsItsDigits()
{
    QFETCH(QString, mask);
    QFETCH(Variant, value);
    QTEST(FormatFloat(mask, value), "expected");
}

// Rows cover width, precision, conversion of the argument, argument indexes and directives that
// cannot be filled.
void TestFormat::formatFillsDirectives_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVector<Variant>>("args");
    QTest::addColumn<QString>("expected");

    QTest::newRow("request template")
            << "<Param FundID=\"%d\" Param=\"%s\"/>" << QVector<Variant>{0, "JCSZ_WSSGQSFFH"}
            << "<Param FundID=\"0\" Param=\"JCSZ_WSSGQSFFH\"/>";
    QTest::newRow("width right and left") << "%5d|%-5d|" << QVector<Variant>{42, 42} << "   42|42   |";
    // For %d the precision is a minimum count of digits, padded with zeros. The minus is not
    // counted, so -7 becomes -007 in the next row.
    QTest::newRow("%d precision pads zeros") << "%.3d" << QVector<Variant>{7} << "007";
    QTest::newRow("%d negative precision") << "%.3d" << QVector<Variant>{-7} << "-007";
    QTest::newRow("%d of an integral double") << "%d" << QVector<Variant>{12.0} << "12";
    // A fraction is neither rounded nor cut by %d; 12.5 is printed as it is, while 12.0 above
    // loses its empty decimals.
    QTest::newRow("%d of a fraction keeps it") << "%d" << QVector<Variant>{12.5} << "12.5";
    QTest::newRow("%d of integer text") << "%d" << QVector<Variant>{" 15"} << "15";
    QTest::newRow("%d of Null") << "%d" << QVector<Variant>{Variant::null()} << "0";
    QTest::newRow("%d of whole decimal") << "%d" << QVector<Variant>{Variant::fromDecimal("120.00")} << "120";
    QTest::newRow("%f two decimals by default") << "%f" << QVector<Variant>{1.005} << "1.01";
    QTest::newRow("%f precision") << "%.4f" << QVector<Variant>{2.5} << "2.5000";
    QTest::newRow("%f no decimals rounds half away") << "%.0f" << QVector<Variant>{2.5} << "3";
    QTest::newRow("%f negative to zero") << "%f" << QVector<Variant>{-0.001} << "0.00";
    // The 20 integer digits would be lost in a double. The tie .125 goes up to .13 on the decimal
    // digits themselves.
    QTest::newRow("%f of a decimal is exact")
            << "%.2f" << QVector<Variant>{Variant::fromDecimal("12345678901234567890.125")}
            << "12345678901234567890.13";
    // -1234565 ten-thousandths are -123.4565; at three decimals the tie goes away from zero to
    // -123.457.
    QTest::newRow("%f of a currency is exact") << "%.3f" << QVector<Variant>{Variant::fromCurrencyScaled(-1234565)} << "-123.457";
    QTest::newRow("%n of a currency groups") << "%n" << QVector<Variant>{Variant::fromCurrencyScaled(123456789012345)} << "12,345,678,901.23";
    // -0.04 rounds to zero at one decimal and must not print as -0.0.
    QTest::newRow("%f of a negative decimal to zero") << "%.1f" << QVector<Variant>{Variant::fromDecimal("-0.04")} << "0.0";
    QTest::newRow("%f of a decimal pads its scale") << "%.4f" << QVector<Variant>{Variant::fromDecimal("0.5")} << "0.5000";
    QTest::newRow("%f of numeric text") << "%f" << QVector<Variant>{"3.14159"} << "3.14";
    QTest::newRow("%n groups thousands") << "%n" << QVector<Variant>{1234567.891} << "1,234,567.89";
    QTest::newRow("%s of a bool") << "%s" << QVector<Variant>{true} << "True";
    QTest::newRow("%s of Null") << "[%s]" << QVector<Variant>{Variant::null()} << "[]";
    QTest::newRow("%s precision truncates") << "%.2s" << QVector<Variant>{"abcdef"} << "ab";
    QTest::newRow("%s of a double") << "%s" << QVector<Variant>{0.1} << "0.1";
    // An explicit index also moves the position for what follows: after %0:s the plain %s takes
    // argument 1, hence "b" and not "a".
    QTest::newRow("index repeats") << "%0:s-%0:s-%s" << QVector<Variant>{"a", "b"} << "a-a-b";
    QTest::newRow("index reorders") << "%1:s %0:s" << QVector<Variant>{"x", "y"} << "y x";
    QTest::newRow("escaped percent") << "100%% of %s" << QVector<Variant>{"NAV"} << "100% of NAV";
    // A directive without an argument stays in the output as written, so a short list shows up in
    // the text instead of raising an error.
    QTest::newRow("missing argument stays") << "%s and %s" << QVector<Variant>{"a"} << "a and %s";
    QTest::newRow("missing indexed argument stays") << "%3:d" << QVector<Variant>{1} << "%3:d";
    QTest::newRow("trailing percent stays") << "50%" << QVector<Variant>{} << "50%";
    // An unknown directive is copied and uses up no argument: the following %s still gets "a".
    QTest::newRow("unknown directive stays") << "%q%s" << QVector<Variant>{"a"} << "%qa";
    QTest::newRow("chinese text") << "基金%s已复核" << QVector<Variant>{"甲"} << "基金甲已复核";
}

void TestFormat::formatFillsDirectives()
{
    QFETCH(QString, format);
    QFETCH(QVector<Variant>, args);
    QFETCH(QString, expected);
    QCOMPARE(Format(format, args), expected);
}

// The calls pass a braced list directly, which checks that such a list, mixed or empty, compiles
// as the argument parameter. The table above cannot show this, since it passes a QVector variable.
void TestFormat::formatTakesBracedArguments()
{
    QCOMPARE(Format("<Param FundID=\"%d\" Param=\"%s\"/>", {0, "JCSZ_WSSGQSFFH"}),
             QStringLiteral("<Param FundID=\"0\" Param=\"JCSZ_WSSGQSFFH\"/>"));
    QCOMPARE(Format("%s", {"a"}), QStringLiteral("a"));
    // With no arguments %s stays as it is, but %% still turns into one percent sign.
    QCOMPARE(Format("%s%%", {}), QStringLiteral("%s%"));
}

// The tests need no event loop or application object, so the main made here creates none.
QTEST_APPLESS_MAIN(TestFormat)
#include "tst_format.moc"
