/*
 * Drives the currency edit box TCurrencyEdit from outside: numbers go in through code, key clicks
 * and record fields, and come back as plain text, display text, a percent fraction or a refusal.
 * The table-driven checks pair a _data method, which lists the rows, with a method that runs once
 * per row on a fresh box. Each sets decimals and range before any value goes in, and attaches
 * handlers only after the set-up, so that their counts cover the step under test alone. The focus
 * checks use a shown window instead, because the text painted depends on which widget has the
 * focus.
 */
#include <controls/currencyedit.h>

#include <QToolTip>
#include <QtTest>

class tst_CurrencyEdit : public QObject
{
    Q_OBJECT
private slots:
    void valuePutInFollowsTheBoxRules_data();
    void valuePutInFollowsTheBoxRules();
    void typingTakesANumberOrRefusesTheText_data();
    void typingTakesANumberOrRefusesTheText();
    void mendingARefusedTextTakesItsValue();
    void figuresAreKeptAsWritten_data();
    void figuresAreKeptAsWritten();
    void numberAndPercentFractionAreExact_data();
    void numberAndPercentFractionAreExact();
    void sameValueComparesExactly();
    void rangeBoundsAreNamedAsWritten_data();
    void rangeBoundsAreNamedAsWritten();
    void aRefusingBoxKeepsTheFocus();
    void focusShowsThePlainValueOrTheDisplayFormat();
};

// The column "before" is the value set ahead of the handlers and "input" the one put in after
// them. The last four columns are what the box must then hold and whether that second step counts
// as a change.
void tst_CurrencyEdit::valuePutInFollowsTheBoxRules_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<double>("minValue");
    QTest::addColumn<double>("maxValue");
    QTest::addColumn<double>("before");
    QTest::addColumn<double>("input");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("display");
    QTest::addColumn<bool>("changeFired");

    // In these masks the leading comma turns on thousands separators, a 0 is a place that is shown
    // in any case and a # one shown only when it has a digit. So m2 displays 1234.5 as 1,234.50,
    // while the plain text stays 1234.5.
    const QString m8 = QStringLiteral(",0.00000000;-,0.00000000");
    const QString m2 = QStringLiteral(",0.00##;-,0.00##");
    QTest::newRow("plain value, trailing zeros dropped") << 2 << m2 << 0.0 << 0.0 << 0.0 << 1234.5 << 1234.5 << "1234.5" << "1,234.50" << true;
    // The double written 2.675 lies slightly below that figure, so rounding its binary value would
    // give 2.67. The box has to round the decimal digits to reach 2.68; the next row asks the same
    // of -1.005.
    QTest::newRow("half rounds away from zero") << 2 << m2 << 0.0 << 0.0 << 0.0 << 2.675 << 2.68 << "2.68" << "2.68" << true;
    QTest::newRow("negative half rounds away from zero") << 2 << m2 << 0.0 << 0.0 << 0.0 << -1.005 << -1.01 << "-1.01" << "-1.01" << true;
    QTest::newRow("zero decimals") << 0 << QStringLiteral(",0.########;-,0.########") << 0.0 << 0.0 << 0.0 << 12345.5 << 12346.0 << "12346" << "12,346" << true;
    // The smallest step of an eight-decimal box. Text in exponent form, such as 1e-08, would fail
    // here.
    QTest::newRow("eight decimals, tiny value") << 8 << m8 << 0.0 << 0.0 << 0.0 << 1e-8 << 1e-8 << "0.00000001" << "0.00000001" << true;
    QTest::newRow("eight decimals, large value") << 8 << m8 << 0.0 << 0.0 << 0.0 << 1234567.125 << 1234567.125 << "1234567.125" << "1,234,567.12500000" << true;
    // Zero is shown as an empty box, in both the plain and the display text. Here 0.004 rounds to
    // 0 at two decimals and the box already held 0, so no change is reported.
    QTest::newRow("below half a unit becomes zero: empty box") << 2 << m2 << 0.0 << 0.0 << 0.0 << 0.004 << 0.0 << "" << "" << false;
    QTest::newRow("zero after a value: empty box, change") << 2 << m2 << 0.0 << 0.0 << 5.0 << 0.0 << 0.0 << "" << "" << true;
    QTest::newRow("same value again: no change") << 2 << m2 << 0.0 << 0.0 << 5.0 << 5.0 << 5.0 << "5" << "5.00" << false;
    // The comparison for a change comes after rounding: 5.001 becomes 5, which equals the value
    // already there.
    QTest::newRow("rounds to the current value: no change") << 2 << m2 << 0.0 << 0.0 << 5.0 << 5.001 << 5.0 << "5" << "5.00" << false;
    // A value set by code is pulled to the nearest bound without a refusal, 250 becoming 100 here.
    // Typing past a bound is refused instead, as the typing rows further down show.
    QTest::newRow("above range is clamped") << 2 << m2 << 1.0 << 100.0 << 0.0 << 250.0 << 100.0 << "100" << "100.00" << true;
    QTest::newRow("below range is clamped") << 2 << m2 << -10.0 << 10.0 << 0.0 << -99.0 << -10.0 << "-10" << "-10.00" << true;
    // A minimum and a maximum that are both 0 switch the range off, so -99 stays -99. A 0 on one
    // side only is a real bound, as the 0 to 100 rows of the typing table rely on.
    QTest::newRow("min and max 0: no range") << 2 << m2 << 0.0 << 0.0 << 0.0 << -99.0 << -99.0 << "-99" << "-99.00" << true;
    // Without a mask the display has as many decimals as the box: 9876.5432 rounds to 9876.543 at
    // three and shows as 9,876.543.
    QTest::newRow("default mask follows the decimals") << 3 << QString() << 0.0 << 0.0 << 0.0 << 9876.5432 << 9876.543 << "9876.543" << "9,876.543" << true;
}

void tst_CurrencyEdit::valuePutInFollowsTheBoxRules()
{
    QFETCH(int, decimals);
    QFETCH(QString, mask);
    QFETCH(double, minValue);
    QFETCH(double, maxValue);
    QFETCH(double, before);
    QFETCH(double, input);

    TCurrencyEdit edit;
    edit.SetDecimalPlaces(decimals);
    edit.SetDisplayFormat(mask);
    edit.SetMinValue(minValue);
    edit.SetMaxValue(maxValue);
    // The starting value goes in before the handlers are attached; otherwise its own change would
    // be counted along with that of the input.
    edit.SetValue(before);
    int fired = 0;
    int signalled = 0;
    edit.OnChange = [&](QObject *sender) {
        // A failing QCOMPARE returns from the lambda only, not from the test. The count then stays
        // at 0, and the comparison of fired below fails as well.
        QCOMPARE(sender, &edit);
        ++fired;
    };
    connect(&edit, &TCurrencyEdit::valueChanged, this, [&] { ++signalled; });

    edit.SetValue(input);

    // QTEST compares with the column of that name in the current row. The value is checked in
    // three forms: the number, the plain text and the masked text.
    QTEST(edit.Value(), "value");
    QTEST(edit.Text(), "text");
    QTEST(edit.DisplayText(), "display");
    QTEST(edit.QLineEdit::text(), "display");   // no focus: the box paints the display format
    QFETCH(bool, changeFired);
    QCOMPARE(fired, changeFired ? 1 : 0);
    // The callback and the Qt signal have to report the same changes, so a listener may use either
    // of them.
    QCOMPARE(signalled, fired);
}

// Each row is typed key by key into an empty box. The values column lists only keys that changed
// the value: in "1.2345" the point changes nothing, so 1 is followed directly by 1.2, and the
// digits after 1.23 are refused.
void tst_CurrencyEdit::typingTakesANumberOrRefusesTheText_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("minValue");
    QTest::addColumn<double>("maxValue");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("values");    // the value after each change, "|" between
    QTest::addColumn<QString>("refusal");   // why the text shown is refused; "" when it is the value
    QTest::addColumn<QString>("text");      // what a request sends

    // A refused key leaves the value as it was, and the keys after it never
    // join the digits before it into another number.
    QTest::newRow("a letter is refused with what follows") << 2 << 0.0 << 0.0 << "12a.3.4" << "1|12" << "只能输入数字" << "12";
    QTest::newRow("a decimal past the box's") << 2 << 0.0 << 0.0 << "1.2345" << "1|1.2|1.23" << "最多2位小数" << "1.23";
    QTest::newRow("a point in an integer box") << 0 << 0.0 << 0.0 << "1234.5" << "1|12|123|1234" << "只能输入整数" << "1234";
    QTest::newRow("leading minus without range") << 2 << 0.0 << 0.0 << "-7" << "-7" << "" << "-7";
    // The maximum of 100 makes the range count, so its minimum of 0 rules out negative numbers.
    // The box then holds no value at all, and the 7 after the minus is not taken as 7.
    QTest::newRow("minus refused when the range is not negative") << 2 << 0.0 << 100.0 << "-7" << "" << "不能输入负数" << "";
    QTest::newRow("minus only in front") << 2 << 0.0 << 0.0 << "7-1" << "7" << "只能输入数字" << "7";
    QTest::newRow("a digit past the maximum") << 8 << 0.0 << 100.0 << "1000" << "1|10|100" << "不能大于100" << "100";
    // The point itself is no refusal, since "100." still reads as 100. Only the 5 after it takes
    // the number past the maximum.
    QTest::newRow("past the maximum by a decimal") << 2 << 0.0 << 100.0 << "100.5" << "1|10|100" << "不能大于100" << "100";
    QTest::newRow("150 in a 0-100 box stays 15") << 0 << 0.0 << 100.0 << "150" << "1|15" << "不能大于100" << "15";
    // Separators are skipped wherever they stand, not only at every third digit: "9,9" reads as
    // 99. The last key would make 99999, so the value stays at 9999.
    QTest::newRow("thousands separators count") << 0 << 0.0 << 9999.0 << "9,9999" << "9|99|999|9999" << "不能大于9999" << "9999";
    QTest::newRow("below a negative minimum") << 2 << -10.0 << 10.0 << "-15" << "-1" << "不能小于-10" << "-1";
    // The first key is already refused, so the 1 after it is not picked out as a number and no
    // change is reported.
    QTest::newRow("characters the dialog filters elsewhere") << 2 << 0.0 << 0.0 << "<1&'\"" << "" << "只能输入数字" << "";
    // Past 16 integer digits, where no figure of the store goes, in the
    // box's words and never in exponent form.
    QTest::newRow("past the capacity") << 2 << 0.0 << 0.0 << "100000000000000000000"
                                       << "1|10|100|1000|10000|100000|1000000|10000000|100000000|1000000000|10000000000"
                                          "|100000000000|1000000000000|10000000000000|100000000000000|1000000000000000"
                                       << "不能大于9999999999999999.99" << "1000000000000000";
    // The box's own limit is sixteen integer digits plus its decimals, in both directions. The
    // last value taken is the one with sixteen digits; the seventeenth digit brings the refusal,
    // which writes out all eight decimals of the limit.
    QTest::newRow("the capacity named as written") << 8 << 0.0 << 0.0 << "-10000000000000000"
                                                   << "-1|-10|-100|-1000|-10000|-100000|-1000000|-10000000|-100000000"
                                                      "|-1000000000|-10000000000|-100000000000|-1000000000000"
                                                      "|-10000000000000|-100000000000000|-1000000000000000"
                                                   << "不能小于-9999999999999999.99999999" << "-1000000000000000";
}

void tst_CurrencyEdit::typingTakesANumberOrRefusesTheText()
{
    QFETCH(int, decimals);
    QFETCH(double, minValue);
    QFETCH(double, maxValue);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);

    TCurrencyEdit edit;
    edit.SetDecimalPlaces(decimals);
    edit.SetMinValue(minValue);
    edit.SetMaxValue(maxValue);
    QStringList seen;
    // Text() is read inside the handler, so the box must have stored the new value before it
    // reports the change. Keys that leave the value alone add nothing to the list.
    edit.OnChange = [&](QObject *) { seen << edit.Text(); };
    QTest::keyClicks(&edit, typed);

    QCOMPARE(edit.QLineEdit::text(), typed);   // the box shows what was typed, nothing else
    QTEST(seen.join(QLatin1Char('|')), "values");
    QTEST(edit.Refusal(), "refusal");
    QTEST(edit.Text(), "text");
    // With a single stretch of typing, the refusal remembered last and the one in force are the
    // same. They part once the text is mended, as the next check shows.
    QCOMPARE(edit.LastRefusal(), refusal);
    // Refused text is red; a value keeps the box's own colour.
    QCOMPARE(edit.palette().color(QPalette::Text), refusal.isEmpty() ? QColor(Qt::black) : TColorToQColor(clRed));
}

// Follows one box through refusal and repair: "100.5" keeps the value 100, "100." is still
// refused, and "100" is accepted again. Refusal() tells about the text shown now, while
// LastRefusal() keeps the last reason after the text has been mended.
void tst_CurrencyEdit::mendingARefusedTextTakesItsValue()
{
    TCurrencyEdit edit;
    edit.SetDecimalPlaces(0);
    QTest::keyClicks(&edit, QStringLiteral("100.5"));
    QCOMPARE(edit.Refusal(), QStringLiteral("只能输入整数"));
    QCOMPARE(edit.Value(), 100.0);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.Refusal(), QStringLiteral("只能输入整数"));   // "100." is no integer either
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.Refusal(), QString());
    QCOMPARE(edit.Text(), QStringLiteral("100"));
    QCOMPARE(edit.LastRefusal(), QStringLiteral("只能输入整数"));
    QCOMPARE(edit.palette().color(QPalette::Text), QColor(Qt::black));

    // A value set by code replaces a refused text.
    QTest::keyClicks(&edit, QStringLiteral("x"));
    // The letter went in behind the existing digits, so the box reads "100x" at this point.
    QCOMPARE(edit.Refusal(), QStringLiteral("只能输入数字"));
    edit.SetValue(7);
    QCOMPARE(edit.Refusal(), QString());
    QCOMPARE(edit.QLineEdit::text(), QStringLiteral("7"));
}

// The value is the decimal typed or given, not the double nearest it.
void tst_CurrencyEdit::figuresAreKeptAsWritten_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("how");       // "typed", or the kind of record field
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("display");

    const QString m8 = QStringLiteral(",0.00000000;-,0.00000000");
    const QString m2 = QStringLiteral(",0.00##;-,0.00##");
    // The same four figures run twice, once typed and once from a decimal field, because both ways
    // in have to keep every digit.
    for (const char *how : {"typed", "decimal field"}) {
        const QString h = QString::fromLatin1(how);
        QTest::addRow("%s: nine digits", how) << 8 << m8 << h << "98765432.1" << "98765432.1" << "98,765,432.10000000";
        QTest::addRow("%s: sixteen digits", how) << 8 << m8 << h << "12345678.12345678" << "12345678.12345678"
                                                 << "12,345,678.12345678";
        // Doubles of this size lie about 0.000000015 apart, wider than one step in the eighth
        // decimal. A box that kept its value as a double could not tell this figure from
        // 100000000.
        QTest::addRow("%s: eight nines after eight", how) << 8 << m8 << h << "99999999.99999999" << "99999999.99999999"
                                                          << "99,999,999.99999999";
        // Near this size doubles are 0.25 apart, and the nearest one ends in .75. The .78 survives
        // only if the decimal digits themselves are stored.
        QTest::addRow("%s: a price of sixteen integer digits", how) << 2 << m2 << h << "1234567890123456.78"
                                                                    << "1234567890123456.78" << "1,234,567,890,123,456.78";
    }
    QTest::newRow("decimal field: more decimals than the box, halves away") << 2 << m2 << "decimal field" << "2.675"
                                                                            << "2.68" << "2.68";
    QTest::newRow("decimal field: a quantity rounds to the box") << 0 << QString() << "decimal field" << "100.5000"
                                                                 << "101" << "101";
    QTest::newRow("decimal field: trailing zeros") << 8 << m8 << "decimal field" << "3.50000000" << "3.5" << "3.50000000";
    QTest::newRow("currency field") << 4 << QString() << "currency field" << "922337203685.4775" << "922337203685.4775"
                                    << "922,337,203,685.4775";
    // This is 2 to the power of 53 plus 1, the first whole number a double cannot hold. A detour
    // through double would turn the final 3 into a 2.
    QTest::newRow("integer field") << 0 << QString() << "integer field" << "9007199254740993" << "9007199254740993"
                                   << "9,007,199,254,740,993";
    // The nearest double is about 98765432.099999994, which rounded straight to eight decimals
    // would show .09999999. Taking its first fifteen digits gives back 98765432.1.
    QTest::newRow("double field: its fifteen digits") << 8 << m8 << "double field" << "98765432.1" << "98765432.1"
                                                      << "98,765,432.10000000";
    // A text value is not read as a number, even when it looks like one: the box stays empty.
    QTest::newRow("text field: none") << 2 << m2 << "text field" << "12.5" << "" << "";
}

void tst_CurrencyEdit::figuresAreKeptAsWritten()
{
    QFETCH(int, decimals);
    QFETCH(QString, mask);
    QFETCH(QString, how);
    QFETCH(QString, written);

    TCurrencyEdit edit;
    edit.SetDecimalPlaces(decimals);
    edit.SetDisplayFormat(mask);
    if (how == QLatin1String("typed")) {
        QTest::keyClicks(&edit, written);
        QCOMPARE(edit.Refusal(), QString());
    } else if (how == QLatin1String("decimal field")) {
        edit.SetFieldValue(Variant::fromDecimal(written));
    } else if (how == QLatin1String("currency field")) {
        // A currency value travels as a whole number of ten-thousandths. The figure
        // 922337203685.4775 is therefore passed as 9223372036854775, with no double in between.
        edit.SetFieldValue(Variant::fromCurrencyScaled(Variant::fromDecimal(written, 4).decimalMantissa()));
    } else if (how == QLatin1String("integer field")) {
        edit.SetFieldValue(Variant(written.toLongLong()));
    } else if (how == QLatin1String("double field")) {
        edit.SetFieldValue(Variant(written.toDouble()));
    } else {
        edit.SetFieldValue(Variant(written));
    }
    QTEST(edit.Text(), "text");
    QTEST(edit.DisplayText(), "display");
    // The box must see its own text as unchanged. A field of 2.675 is kept as 2.68, and 2.68 then
    // has to count as the same value.
    if (how == QLatin1String("decimal field"))
        QVERIFY(edit.SameValue(Variant::fromDecimal(edit.Text().isEmpty() ? QStringLiteral("0") : edit.Text())));
}

// What the trades, the instruments and the contracts send: "0" for zero, a
// percent box's fraction exactly.
void tst_CurrencyEdit::numberAndPercentFractionAreExact_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("fraction");

    // Unlike Text(), which is empty for zero, Number() and PercentFraction() give "0", so a
    // receiver gets a figure in any case.
    QTest::newRow("zero") << 2 << "" << "0" << "0";
    QTest::newRow("an ordinary rate") << 2 << "12.5" << "12.5" << "0.125";
    QTest::newRow("the largest rate") << 2 << "9999.99" << "9999.99" << "99.9999";
    QTest::newRow("a hundredth of a percent") << 2 << "0.01" << "0.01" << "0.0001";
    // Dividing by 100 only moves the point two places. The fraction gets ten decimals here, more
    // than the eight the box itself allows, and none may be rounded off.
    QTest::newRow("sixteen digits") << 8 << "12345678.12345678" << "12345678.12345678" << "123456.7812345678";
}

void tst_CurrencyEdit::numberAndPercentFractionAreExact()
{
    QFETCH(int, decimals);
    QFETCH(QString, typed);

    TCurrencyEdit edit;
    edit.SetDecimalPlaces(decimals);
    QTest::keyClicks(&edit, typed);
    QTEST(edit.Number(), "number");
    QTEST(edit.PercentFraction(), "fraction");
}

// A record field differing past the double's digits is a change to mark.
void tst_CurrencyEdit::sameValueComparesExactly()
{
    TCurrencyEdit edit;
    edit.SetDecimalPlaces(8);
    edit.SetFieldValue(Variant::fromDecimal(QStringLiteral("12345678.12345678")));
    // Trailing zeros make no difference, but one unit in the eighth decimal does. With a double on
    // the other side the box accepts the closest figure that type can hold.
    QVERIFY(edit.SameValue(Variant::fromDecimal(QStringLiteral("12345678.1234567800"))));
    QVERIFY(!edit.SameValue(Variant::fromDecimal(QStringLiteral("12345678.12345679"))));
    QVERIFY(edit.SameValue(Variant(12345678.12345678)));   // a double: as near as it holds
    edit.SetValue(0);
    // An empty box matches both a null field and a zero, so opening a record with no figure does
    // not mark it as changed.
    QVERIFY(edit.SameValue(Variant::null()));
    QVERIFY(edit.SameValue(Variant(0)));
}

void tst_CurrencyEdit::rangeBoundsAreNamedAsWritten_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("maxWritten");   // "": none
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("problem");

    // Read as a double, this bound would become 10000000000000000 and let the value pass. Given as
    // text, it keeps its decimals and the refusal names it exactly.
    QTest::newRow("a bound given as text") << 8 << "9999999999999999.99999999" << "10000000000000000"
                                           << "不能大于9999999999999999.99999999";
    QTest::newRow("the capacity of an eight-decimal box") << 8 << "" << "10000000000000000"
                                                          << "不能大于9999999999999999.99999999";
    QTest::newRow("the capacity's last value fits") << 8 << "" << "9999999999999999.99999999" << "";
    QTest::newRow("a bound given as a double") << 4 << "999.9999" << "1000" << "不能大于999.9999";
    QTest::newRow("within the bound") << 2 << "999999999999.99" << "999999999999.99" << "";
    // With zero decimals the limit is written without a point, sixteen nines and nothing more.
    QTest::newRow("below the capacity's negative end") << 0 << "" << "-10000000000000000" << "不能小于-9999999999999999";
}

void tst_CurrencyEdit::rangeBoundsAreNamedAsWritten()
{
    QFETCH(int, decimals);
    QFETCH(QString, maxWritten);
    QFETCH(QString, value);

    TCurrencyEdit edit;
    edit.SetDecimalPlaces(decimals);
    // Rows with no written maximum set no range at all and so meet the box's own limit.
    if (!maxWritten.isEmpty()) {
        edit.SetMinValue(0);
        edit.SetMaxValueText(maxWritten);
    }
    // OutOfRange() returns the reason as text, and empty text means that the value fits.
    QTEST(edit.OutOfRange(Variant::fromDecimal(value)), "problem");
}

// A box that refuses its text keeps the focus: Tab and a click elsewhere
// bring it back, with the tip; the refused text stays as typed.
void tst_CurrencyEdit::aRefusingBoxKeepsTheFocus()
{
    QWidget window;
    auto *edit = new TCurrencyEdit(&window);
    auto *other = new QLineEdit(&window);
    // Both children start at the window's corner, so the second is moved down to leave the first
    // uncovered. Their order of creation is also the Tab order, which the key presses below depend
    // on.
    other->move(0, 40);
    edit->SetDecimalPlaces(0);
    window.show();
    QApplication::setActiveWindow(&window);
    // Focus is given only within an active window, so the test waits for that before it relies on
    // hasFocus().
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus(Qt::TabFocusReason);

    QTest::keyClicks(edit, QStringLiteral("12.5"));
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(edit->hasFocus());
    QCOMPARE(QToolTip::text(), QStringLiteral("只能输入整数"));

    QTest::mouseClick(other, Qt::LeftButton);
    // After the click the box may win the focus back only once events have been handled, hence the
    // polling. For Tab above, the check is immediate.
    QTRY_VERIFY(edit->hasFocus());
    QCOMPARE(edit->QLineEdit::text(), QStringLiteral("12.5"));
    QCOMPARE(edit->Value(), 12.0);

    // Mended, it lets the focus go and shows its value.
    QTest::keyClick(edit, Qt::Key_Backspace);
    // The first Backspace leaves "12.", still refused in an integer box, and this one leaves "12".
    // It works only if the returning focus did not select the text, since a single Backspace would
    // then have emptied the box.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(other->hasFocus());
    QCOMPARE(edit->QLineEdit::text(), QStringLiteral("12"));
}

void tst_CurrencyEdit::focusShowsThePlainValueOrTheDisplayFormat()
{
    QWidget window;
    auto *edit = new TCurrencyEdit(&window);
    auto *other = new QLineEdit(&window);
    other->move(0, 40);
    edit->SetDecimalPlaces(8);
    edit->SetDisplayFormat(QStringLiteral(",0.00000000;-,0.00000000"));
    edit->SetValue(1234.5);
    window.show();
    QApplication::setActiveWindow(&window);

    edit->setFocus(Qt::TabFocusReason);
    QVERIFY(edit->hasFocus());
    // With the focus the box shows the plain figure for editing, and on leaving it goes back to
    // the mask. The value is 1234.5 throughout.
    QCOMPARE(edit->QLineEdit::text(), QStringLiteral("1234.5"));
    other->setFocus(Qt::TabFocusReason);
    QCOMPARE(edit->QLineEdit::text(), QStringLiteral("1,234.50000000"));

    // This setting keeps the mask in place while the box has the focus, so the text being edited
    // may contain separators.
    edit->SetFormatOnEditing(true);
    edit->setFocus(Qt::TabFocusReason);
    QCOMPARE(edit->QLineEdit::text(), QStringLiteral("1,234.50000000"));
    // Typing over the formatted text: the separators are ignored.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("2,000.1"));
    QCOMPARE(edit->Value(), 2000.1);
    QCOMPARE(edit->Text(), QStringLiteral("2000.1"));
}

QTEST_MAIN(tst_CurrencyEdit)
#include "tst_currencyedit.moc"
