#include <controls/currencyedit.h>

#include <QtTest>

class tst_CurrencyEdit : public QObject
{
    Q_OBJECT
private slots:
    void valuePutInFollowsTheBoxRules_data();
    void valuePutInFollowsTheBoxRules();
    void typingAcceptsOnlyANumber_data();
    void typingAcceptsOnlyANumber();
    void focusShowsThePlainValueOrTheDisplayFormat();
};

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

    const QString m8 = QStringLiteral(",0.00000000;-,0.00000000");
    const QString m2 = QStringLiteral(",0.00##;-,0.00##");
    QTest::newRow("plain value, trailing zeros dropped") << 2 << m2 << 0.0 << 0.0 << 0.0 << 1234.5 << 1234.5 << "1234.5" << "1,234.50" << true;
    QTest::newRow("half rounds away from zero") << 2 << m2 << 0.0 << 0.0 << 0.0 << 2.675 << 2.68 << "2.68" << "2.68" << true;
    QTest::newRow("negative half rounds away from zero") << 2 << m2 << 0.0 << 0.0 << 0.0 << -1.005 << -1.01 << "-1.01" << "-1.01" << true;
    QTest::newRow("zero decimals") << 0 << QStringLiteral(",0.########;-,0.########") << 0.0 << 0.0 << 0.0 << 12345.5 << 12346.0 << "12346" << "12,346" << true;
    QTest::newRow("eight decimals, tiny value") << 8 << m8 << 0.0 << 0.0 << 0.0 << 1e-8 << 1e-8 << "0.00000001" << "0.00000001" << true;
    QTest::newRow("eight decimals, large value") << 8 << m8 << 0.0 << 0.0 << 0.0 << 1234567.125 << 1234567.125 << "1234567.125" << "1,234,567.12500000" << true;
    QTest::newRow("below half a unit becomes zero: empty box") << 2 << m2 << 0.0 << 0.0 << 0.0 << 0.004 << 0.0 << "" << "" << false;
    QTest::newRow("zero after a value: empty box, change") << 2 << m2 << 0.0 << 0.0 << 5.0 << 0.0 << 0.0 << "" << "" << true;
    QTest::newRow("same value again: no change") << 2 << m2 << 0.0 << 0.0 << 5.0 << 5.0 << 5.0 << "5" << "5.00" << false;
    QTest::newRow("rounds to the current value: no change") << 2 << m2 << 0.0 << 0.0 << 5.0 << 5.001 << 5.0 << "5" << "5.00" << false;
    QTest::newRow("above range is clamped") << 2 << m2 << 1.0 << 100.0 << 0.0 << 250.0 << 100.0 << "100" << "100.00" << true;
    QTest::newRow("below range is clamped") << 2 << m2 << -10.0 << 10.0 << 0.0 << -99.0 << -10.0 << "-10" << "-10.00" << true;
    QTest::newRow("min and max 0: no range") << 2 << m2 << 0.0 << 0.0 << 0.0 << -99.0 << -99.0 << "-99" << "-99.00" << true;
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
    edit.SetValue(before);
    int fired = 0;
    int signalled = 0;
    edit.OnChange = [&](QObject *sender) {
        QCOMPARE(sender, &edit);
        ++fired;
    };
    connect(&edit, &TCurrencyEdit::valueChanged, this, [&] { ++signalled; });

    edit.SetValue(input);

    QTEST(edit.Value(), "value");
    QTEST(edit.Text(), "text");
    QTEST(edit.DisplayText(), "display");
    QTEST(edit.QLineEdit::text(), "display");   // no focus: the box paints the display format
    QFETCH(bool, changeFired);
    QCOMPARE(fired, changeFired ? 1 : 0);
    QCOMPARE(signalled, fired);
}

void tst_CurrencyEdit::typingAcceptsOnlyANumber_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("minValue");
    QTest::addColumn<double>("maxValue");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("refusal");   // what the box says of the last refused key

    QTest::newRow("letters and a second point rejected") << 2 << 0.0 << 0.0 << "12a.3.4" << "12.34" << 12.34 << "只能输入数字";
    QTest::newRow("no more decimals than allowed") << 2 << 0.0 << 0.0 << "1.2345" << "1.23" << 1.23 << "最多2位小数";
    QTest::newRow("no point with zero decimals") << 0 << 0.0 << 0.0 << "12.5" << "125" << 125.0 << "只能输入整数";
    QTest::newRow("leading minus without range") << 2 << 0.0 << 0.0 << "-7" << "-7" << -7.0 << "";
    QTest::newRow("minus refused when the range is not negative") << 2 << 0.0 << 100.0 << "-7" << "7" << 7.0 << "不能输入负数";
    QTest::newRow("minus only in front") << 2 << 0.0 << 0.0 << "7-1" << "71" << 71.0 << "只能输入数字";
    // What the box shows is what it holds: a key that would pass the range is refused.
    QTest::newRow("no digit past the maximum") << 8 << 0.0 << 100.0 << "1000" << "100" << 100.0 << "不能大于100";
    QTest::newRow("past the maximum by a decimal") << 2 << 0.0 << 100.0 << "100.5" << "100." << 100.0 << "不能大于100";
    QTest::newRow("thousands separators count") << 0 << 0.0 << 9999.0 << "9,9999" << "9,999" << 9999.0 << "不能大于9999";
    QTest::newRow("below a negative minimum") << 2 << -10.0 << 10.0 << "-15" << "-1" << -1.0 << "不能小于-10";
    QTest::newRow("characters the dialog filters elsewhere") << 2 << 0.0 << 0.0 << "<1&'\"" << "1" << 1.0 << "只能输入数字";
}

void tst_CurrencyEdit::typingAcceptsOnlyANumber()
{
    QFETCH(int, decimals);
    QFETCH(double, minValue);
    QFETCH(double, maxValue);
    QFETCH(QString, typed);

    TCurrencyEdit edit;
    edit.SetDecimalPlaces(decimals);
    edit.SetMinValue(minValue);
    edit.SetMaxValue(maxValue);
    QList<double> seen;
    edit.OnChange = [&](QObject *) { seen << edit.Value(); };
    QTest::keyClicks(&edit, typed);

    QTEST(edit.QLineEdit::text(), "shown");
    QTEST(edit.Value(), "value");
    QVERIFY(!seen.isEmpty());            // the value follows every edit
    QCOMPARE(seen.last(), edit.Value());
    QTEST(edit.LastRefusal(), "refusal");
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
    QCOMPARE(edit->QLineEdit::text(), QStringLiteral("1234.5"));
    other->setFocus(Qt::TabFocusReason);
    QCOMPARE(edit->QLineEdit::text(), QStringLiteral("1,234.50000000"));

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
