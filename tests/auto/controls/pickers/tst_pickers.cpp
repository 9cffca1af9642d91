/*
 * Checks the date boxes TDateTimePicker and TqvfDateTimePicker and the TMonthCalendar: how typed
 * keys become a date or a refusal, how the focus moves through a box, and how values that are set
 * turn into shown text, null states and change events. The typing and focus tests put a box into a
 * shown window through DateForm and drive it with key and mouse events. There makeBox and boxDate
 * hide which of the two kinds is under test, so the same steps run on both. The other tests call
 * the setters of a bare control that is not shown.
 */
#include <controls/datetimepicker.h>

#include <values/datetime.h>

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

class tst_Pickers : public QObject
{
    Q_OBJECT
private slots:
    void apostropheFormatShowsAnEmptyBoxAndKeepsTheDate();
    void checkBoxStateAndChangeEvent();
    void makerPickerValue_data();
    void makerPickerValue();
    void makerTimePickerComparesByTimeText();
    void monthCalendarStartsNull();
    void dateIsTypedAsOnPaper_data();
    void dateIsTypedAsOnPaper();
    void aRefusedDateIsMendedByTyping();
    void dateBoxIsOneTabStopAndKeepsItsCalendar();
};

namespace {
// A date box between two edits in a window, as in a dialog.
struct DateForm
{
    // Declared first and so built first, as both edits take it as their parent. It deletes the
    // edits and the box when the form goes, so nothing else may delete them.
    QWidget window;
    QLineEdit *before = new QLineEdit(&window);
    TDateBox *box;
    QLineEdit *after = new QLineEdit(&window);
    explicit DateForm(TDateBox *dateBox) : box(dateBox)
    {
        // This hands the box over to the window. It has to come before show(): a child added to a
        // window already shown stays hidden until it is shown itself.
        box->setParent(&window);
        before->setGeometry(10, 10, 120, 22);
        box->setGeometry(10, 40, 120, 22);
        after->setGeometry(10, 70, 120, 22);
        // The chain is set by hand because the box joins the window after both edits; in that
        // order Tab would go from before to after and reach the box last.
        QWidget::setTabOrder(before, box);
        QWidget::setTabOrder(box, after);
        window.resize(200, 110);
        window.show();
    }
};

TDateBox *makeBox(const QString &kind)
{
    // Any kind but "maker" gives the standard picker. Both start at 2021-06-30, the date a refused
    // or dropped typing must leave in place. The box has no parent yet; DateForm takes it over.
    if (kind == QLatin1String("maker")) {
        auto *picker = new TqvfDateTimePicker;
        picker->SetDate(EncodeDate(2021, 6, 30));
        return picker;
    }
    auto *picker = new TDateTimePicker;
    picker->SetDateTime(EncodeDate(2021, 6, 30));
    return picker;
}

TDateTime boxDate(TDateBox *box)
{
    if (auto *maker = qobject_cast<TqvfDateTimePicker *>(box))
        return maker->GetDate();
    // The cast holds because makeBox makes only these two kinds, and the other one has returned
    // above.
    return static_cast<TDateTimePicker *>(box)->DateTime();
}
} // namespace

void tst_Pickers::dateIsTypedAsOnPaper_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("endKey");      // 0: none
    QTest::addColumn<QString>("date");    // yyyy-MM-dd after typing
    QTest::addColumn<QString>("shown");   // the box's text
    QTest::addColumn<QString>("refusal");
    for (const char *kind : {"maker", "standard"}) {
        const QString k = QString::fromLatin1(kind);
        // Eight digits need no end key: the eighth settles the typing, whether the date is taken,
        // as here, or refused, as 20190231 is below.
        QTest::addRow("%s: eight digits set the date", kind) << k << "20191227" << 0 << "2019-12-27" << "2019-12-27" << "";
        // A day of one digit is padded once Enter ends it: 2019-12-5 becomes 2019-12-05 in the
        // box.
        QTest::addRow("%s: with separators and Enter", kind) << k << "2019-12-5" << int(Qt::Key_Return) << "2019-12-05"
                                                             << "2019-12-05" << "";
        // A date typed wrongly stays in the box, refused; the date is kept.
        QTest::addRow("%s: a day that does not exist is refused", kind) << k << "20190231" << 0 << "2021-06-30"
                                                                        << "20190231" << "日期格式不正确";
        QTest::addRow("%s: 20250230 and Tab", kind) << k << "20250230" << int(Qt::Key_Tab) << "2021-06-30" << "20250230"
                                                    << "日期格式不正确";
        QTest::addRow("%s: a day of three digits", kind) << k << "2025-1-520" << int(Qt::Key_Tab) << "2021-06-30"
                                                         << "2025-1-520" << "日期格式不正确";
        // The first ten characters, 2019-12-27, would be a valid date by themselves. The eleventh
        // must make the whole text refused, not be cut off.
        QTest::addRow("%s: past ten characters is no date cut short", kind) << k << "2019-12-271" << int(Qt::Key_Return)
                                                                            << "2021-06-30" << "2019-12-271"
                                                                            << "日期格式不正确";
        // Six digits are no date yet. Esc puts back the text of the kept date and leaves no
        // refusal behind.
        QTest::addRow("%s: Esc drops what was typed", kind) << k << "201912" << int(Qt::Key_Escape) << "2021-06-30"
                                                            << "2021-06-30" << "";
    }
}

void tst_Pickers::dateIsTypedAsOnPaper()
{
    QFETCH(QString, kind);
    QFETCH(QString, typed);
    QFETCH(int, endKey);
    QFETCH(QString, date);
    QFETCH(QString, shown);
    QFETCH(QString, refusal);

    DateForm form(makeBox(kind));
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    QLineEdit *text = form.box->findChild<QLineEdit *>();
    // A click into the day part of "2021-06-30".
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(text->width() - 20, text->height() / 2));
    // The click lands on the inner line edit, yet the box itself holds the focus, so the keys
    // below are sent to the box.
    QVERIFY(form.box->hasFocus());
    QTest::keyClicks(form.box, typed);
    if (endKey)
        QTest::keyClick(form.box, Qt::Key(endKey));
    const QDate d = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    QCOMPARE(boxDate(form.box), EncodeDate(d.year(), d.month(), d.day()));
    QCOMPARE(text->text(), shown);
    QCOMPARE(form.box->Refusal(), refusal);
    // TypedText holds the raw typing only while it is refused; after an accepted date or Esc it is
    // empty.
    QCOMPARE(form.box->TypedText(), refusal.isEmpty() ? QString() : typed);
    // Refused, it keeps the focus (Tab included), red.
    QCOMPARE(form.box->hasFocus(), true);
    QCOMPARE(text->palette().color(QPalette::Text), refusal.isEmpty() ? QColor(Qt::black) : TColorToQColor(clRed));
}

// A refused date is mended by typing on; leaving the box meanwhile is
// refused again, a click elsewhere included.
void tst_Pickers::aRefusedDateIsMendedByTyping()
{
    for (const QString &kind : {QStringLiteral("maker"), QStringLiteral("standard")}) {
        DateForm form(makeBox(kind));
        // A widget has the focus only while its window is the active one, so the window is
        // activated and waited for before any focus check.
        QApplication::setActiveWindow(&form.window);
        QVERIFY(QTest::qWaitForWindowActive(&form.window));
        form.box->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(form.box, QStringLiteral("20250230"));
        QCOMPARE(form.box->Refusal(), QStringLiteral("日期格式不正确"));

        QTest::mouseClick(form.after, Qt::LeftButton);
        // The check is repeated while events are processed, so a focus that comes back only after
        // the click has been handled is seen too.
        QTRY_VERIFY2(form.box->hasFocus(), qPrintable(kind));
        QLineEdit *text = form.box->findChild<QLineEdit *>();
        QCOMPARE(text->text(), QStringLiteral("20250230"));

        // Two Backspaces turn 20250230 into 202502, which is unfinished but not wrong, so the
        // refusal is lifted. Typing 28 then makes 20250228, which is taken at the eighth digit.
        QTest::keyClick(form.box, Qt::Key_Backspace);
        QTest::keyClick(form.box, Qt::Key_Backspace);
        QCOMPARE(form.box->Refusal(), QString());
        QTest::keyClicks(form.box, QStringLiteral("28"));
        QCOMPARE(form.box->Refusal(), QString());
        QCOMPARE(boxDate(form.box), EncodeDate(2025, 2, 28));
        // With the refusal gone, Tab moves on to the next edit instead of being held in the box.
        QTest::keyClick(form.box, Qt::Key_Tab);
        QVERIFY2(form.after->hasFocus(), qPrintable(kind));
    }
}

// One Tab enters the box and one leaves it, so its inner line edit must not be a stop of its own.
// Backtab takes the same way back.
void tst_Pickers::dateBoxIsOneTabStopAndKeepsItsCalendar()
{
    for (const QString &kind : {QStringLiteral("maker"), QStringLiteral("standard")}) {
        DateForm form(makeBox(kind));
        QVERIFY(QTest::qWaitForWindowExposed(&form.window));
        form.before->setFocus();
        QTest::keyClick(form.before, Qt::Key_Tab);
        QVERIFY(form.box->hasFocus());
        QTest::keyClick(form.box, Qt::Key_Tab);
        QVERIFY2(form.after->hasFocus(), qPrintable(kind));
        QTest::keyClick(form.after, Qt::Key_Backtab);
        QTest::keyClick(form.box, Qt::Key_Backtab);
        QVERIFY2(form.before->hasFocus(), qPrintable(kind));

        // The calendar opens from the button at the right end of the box.
        QTest::mouseClick(form.box, Qt::LeftButton, {}, QPoint(form.box->width() - 6, form.box->height() / 2));
        QTRY_VERIFY2(form.box->calendarWidget()->isVisible(), qPrintable(kind));
        // What is hidden is the window holding the calendar, before the form goes and the next
        // kind has its turn.
        form.box->calendarWidget()->window()->hide();
    }
}

// A format of a single apostrophe blanks the text alone: the date behind it can still be read and
// set. Once the format is cleared, the box shows the latest date, here the one set while it was
// blank.
void tst_Pickers::apostropheFormatShowsAnEmptyBoxAndKeepsTheDate()
{
    TDateTimePicker picker;
    QVERIFY(!picker.OnChange);               // unassigned until someone installs one
    picker.SetDateTime(EncodeDate(2019, 12, 27));
    QCOMPARE(picker.DisplayText(), QStringLiteral("2019-12-27"));
    picker.SetFormat(QStringLiteral("'"));
    QCOMPARE(picker.DisplayText(), QString());
    QCOMPARE(picker.DateTime(), EncodeDate(2019, 12, 27));
    picker.SetDateTime(EncodeDate(2020, 1, 2));
    QCOMPARE(picker.DisplayText(), QString());
    picker.SetFormat(QString());
    QCOMPARE(picker.DisplayText(), QStringLiteral("2020-01-02"));
    QCOMPARE(picker.property("Format").toString(), QString());

    // The maker's picker follows the same rule.
    TqvfDateTimePicker maker;
    maker.SetDate(EncodeDate(2019, 12, 27));
    maker.SetFormat(QStringLiteral("'"));
    QCOMPARE(maker.DisplayText(), QString());
    QCOMPARE(maker.findChild<QLineEdit *>()->text(), QString());
    QCOMPARE(maker.GetDate(), EncodeDate(2019, 12, 27));
    // A blank box is not a null value: the text for comparing is still the eight digits of the
    // date.
    QCOMPARE(maker.VariantValue(), Variant("20191227"));
    maker.SetFormat(QString());
    QCOMPARE(maker.findChild<QLineEdit *>()->text(), QStringLiteral("2019-12-27"));
}

void tst_Pickers::checkBoxStateAndChangeEvent()
{
    TDateTimePicker picker;
    QVERIFY(picker.Checked());               // no check box: always checked
    picker.SetShowCheckbox(true);
    // Counts the changes from here on; the handler is installed after SetShowCheckbox, so that
    // call is not counted. Setting false twice fires once, true makes it 2 and a new date 3.
    int fired = 0;
    picker.OnChange = [&](QObject *) { ++fired; };
    picker.SetChecked(false);
    QVERIFY(!picker.Checked());
    QCOMPARE(fired, 1);
    picker.SetChecked(false);
    QCOMPARE(fired, 1);
    picker.SetChecked(true);
    QCOMPARE(fired, 2);
    picker.SetDateTime(EncodeDate(2001, 2, 3));
    QCOMPARE(fired, 3);
}

void tst_Pickers::makerPickerValue_data()
{
    QTest::addColumn<Variant>("input");
    QTest::addColumn<bool>("isNull");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<TDateTime>("date");
    QTest::addColumn<Variant>("compared");

    const TDateTime d = EncodeDate(2019, 12, 27);
    QTest::newRow("Null") << Variant::null() << true << "" << 0.0 << Variant::null();
    QTest::newRow("Empty") << Variant() << true << "" << 0.0 << Variant::null();
    // A date value of 0 counts as no date, so it ends like Null and Empty: blank text and a null
    // to compare with.
    QTest::newRow("zero date") << Variant::fromDate(0) << true << "" << 0.0 << Variant::null();
    QTest::newRow("date") << Variant::fromDate(d) << false << "2019-12-27" << d << Variant("20191227");
    // A TDateTime counts days, with the time as the fraction, so d + 0.5 is noon of the same day.
    // The picker drops the fraction and gives back d.
    QTest::newRow("date with time keeps the day") << Variant::fromDate(d + 0.5) << false << "2019-12-27" << d << Variant("20191227");
    QTest::newRow("eight-digit text") << Variant("20191227") << false << "2019-12-27" << d << Variant("20191227");
    // Text that cannot be read as a date empties the picker; the earlier date does not stay.
    QTest::newRow("unreadable text") << Variant("abc") << true << "" << 0.0 << Variant::null();
}

void tst_Pickers::makerPickerValue()
{
    QFETCH(Variant, input);
    TqvfDateTimePicker picker;
    picker.SetDate(EncodeDate(2000, 1, 1));  // a previous value the input replaces
    picker.SetValue(input);
    QTEST(picker.IsNull(), "isNull");
    QTEST(picker.DisplayText(), "shown");
    QTEST(picker.GetDate(), "date");
    QTEST(picker.VariantValue(), "compared");
    QFETCH(bool, isNull);
    QCOMPARE(picker.Value().isNull(), isNull);
    // Null and unchecked go together: a null input must leave Checked false, a date must leave it
    // true.
    QCOMPARE(picker.Checked(), !isNull);
}

void tst_Pickers::makerTimePickerComparesByTimeText()
{
    TqvfDateTimePicker picker;
    picker.SetKind(dtkTime);
    picker.SetDateTime(EncodeDateTime(2019, 12, 27, 10, 30, 0));
    QCOMPARE(picker.VariantValue(), Variant("10:30:00"));
    QCOMPARE(picker.DisplayText(), QStringLiteral("10:30:00"));
    // For a time the day is dropped: 1899-12-30 is day 0 of a TDateTime, so only the fraction is
    // left, 10.5 / 24 = 0.4375.
    QCOMPARE(picker.GetDate(), EncodeDateTime(1899, 12, 30, 10, 30, 0));
    picker.SetChecked(false);
    // Unchecked, the picker compares as null although a time has been set.
    QVERIFY(picker.VariantValue().isNull());
}

void tst_Pickers::monthCalendarStartsNull()
{
    TMonthCalendar calendar;
    QVERIFY(calendar.Value().isNull());
    int fired = 0;
    calendar.OnChange = [&](QObject *) { ++fired; };
    calendar.SetValue(Variant::fromDate(EncodeDate(2018, 6, 30)));
    QCOMPARE(calendar.Value(), Variant::fromDate(EncodeDate(2018, 6, 30)));
    QCOMPARE(fired, 1);
    // Going back to null is a change like any other and fires the event a second time.
    calendar.SetValue(Variant::null());
    QVERIFY(calendar.Value().isNull());
    QCOMPARE(fired, 2);
}

QTEST_MAIN(tst_Pickers)
#include "tst_pickers.moc"
