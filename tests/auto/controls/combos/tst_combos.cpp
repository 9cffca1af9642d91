#include <comboboxvalue.h>
#include <combobook.h>

#include <msgbox.h>
#include <scriptedtransport.h>
#include <transportscope.h>

#include <QLineEdit>
#include <QtTest>

namespace {
// Books 1000 and 2001 with the add right, 3000 with delete and verify only.
void fillBooks(TqvComboBook &book)
{
    book.books().append({QStringLiteral("1000"), QStringLiteral("华夏一号"), 7});
    book.books().append({QStringLiteral("2001"), QStringLiteral("成长二号"), 1});
    book.books().append({QStringLiteral("3000"), QStringLiteral("稳健三号"), 6});
    book.refresh();
}
// QTest::keyClicks takes Latin-1 only: Chinese text is typed as key events carrying it.
void typeText(QWidget *widget, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}
} // namespace

class tst_Combos : public QObject
{
    Q_OBJECT
private slots:
    void comboValueSelectsByCodeAndReportsEveryChange();
    void comboValueMatchesTypedCodesAndCaptions();
    void bookSelectionFollowsTheOfferedCodes_data();
    void bookSelectionFollowsTheOfferedCodes();
    void bookEntryModeOffersOnlyBooksWithTheAddRight();
    void bookChangeEventFiresOnceForEveryChange();
    void bookLoadsFromTheHostAndReportsAFailure();
};

void tst_Combos::comboValueSelectsByCodeAndReportsEveryChange()
{
    TqvComboBoxValue combo;
    combo.AddItemValue(QStringLiteral("金融资产"), QStringLiteral("0"));
    combo.AddItemValue(QStringLiteral("持有至到期投资"), QStringLiteral("1"));
    combo.AddItemValue(QStringLiteral("交易性金融资产"), QStringLiteral("2"));
    QCOMPARE(combo.GetValue(), QString());     // nothing selected after loading
    QCOMPARE(combo.codes(), QStringList({"0", "1", "2"}));
    QCOMPARE(combo.GetItemValue(2), QStringLiteral("2"));
    QCOMPARE(combo.GetItemValue(3), QString());

    int fired = 0;
    combo.OnChange = [&](QObject *) { ++fired; };
    combo.SetValue(QStringLiteral("1"));
    QCOMPARE(combo.GetValue(), QStringLiteral("1"));
    QCOMPARE(combo.currentText(), QStringLiteral("持有至到期投资"));
    QCOMPARE(fired, 1);
    combo.SetValue(QStringLiteral("1"));
    QCOMPARE(fired, 1);                         // no change, no event
    combo.SetValue(QStringLiteral("9"));        // not offered: no selection
    QCOMPARE(combo.GetValue(), QString());
    QCOMPARE(fired, 2);

    // An extension reloading its items removes the handler and puts it back.
    combo.SetValue(QStringLiteral("0"));
    const TNotifyEvent saved = combo.changeHandler();
    combo.setChangeHandler({});
    combo.clearItems();
    combo.AddItemValue(QStringLiteral("持有金融资产"), QStringLiteral("8"));
    combo.setChangeHandler(saved);
    QCOMPARE(fired, 3);
    combo.Clear();                              // nothing selected: no event
    QCOMPARE(fired, 3);
    QCOMPARE(combo.count(), 0);
}

void tst_Combos::comboValueMatchesTypedCodesAndCaptions()
{
    TqvComboBoxValue combo;
    combo.SetStyle(csDropDown);
    combo.AddItemValue(QStringLiteral("华夏股权"), QStringLiteral("GQ001"));
    combo.AddItemValue(QStringLiteral("长江股权"), QStringLiteral("GQ002"));
    combo.SetMatchValue(true);
    QTest::keyClicks(combo.lineEdit(), QStringLiteral("GQ002"));
    QCOMPARE(combo.GetValue(), QStringLiteral("GQ002"));

    combo.lineEdit()->clear();
    combo.SetMatchValue(false);
    combo.SetMatchText(true);
    typeText(combo.lineEdit(), QStringLiteral("华夏"));
    QCOMPARE(combo.GetValue(), QStringLiteral("GQ001"));
    QCOMPARE(combo.lineEdit()->text(), QStringLiteral("华夏"));  // the typed text stays while typing
}

void tst_Combos::bookSelectionFollowsTheOfferedCodes_data()
{
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("codes");
    QTest::addColumn<bool>("addRight");

    QTest::newRow("multi: two offered codes") << true << "1000,2001" << "1000,2001" << true;
    QTest::newRow("multi: list order, blanks ignored") << true << " 2001 , 1000" << "1000,2001" << true;
    QTest::newRow("multi: unknown code dropped") << true << "1000,9999" << "1000" << true;
    QTest::newRow("multi: a book without add right") << true << "1000,3000" << "1000,3000" << false;
    QTest::newRow("multi: only unknown codes") << true << "9999" << "" << false;
    QTest::newRow("single: first offered code of the text") << false << "9999,2001,1000" << "2001" << true;
    QTest::newRow("single: book without add right") << false << "3000" << "3000" << false;
    QTest::newRow("single: empty text clears") << false << "" << "" << false;
}

void tst_Combos::bookSelectionFollowsTheOfferedCodes()
{
    QFETCH(bool, multi);
    QFETCH(QString, given);
    TqvComboBook book;
    book.SetMultiSelect(multi);
    fillBooks(book);
    book.SelectCodes(QStringLiteral("1000"));   // a previous selection the text replaces
    book.SelectCodes(given);
    QTEST(book.GetCodes(), "codes");
    QTEST(book.property("Codes").toString(), "codes");
    QTEST(book.AddRight(), "addRight");
}

void tst_Combos::bookEntryModeOffersOnlyBooksWithTheAddRight()
{
    TqvComboBook book;
    fillBooks(book);
    QCOMPARE(book.comboBox()->itemText(0), QStringLiteral("1000_华夏一号"));
    QCOMPARE(book.GetBookGrant(QStringLiteral("3000")), 6);
    QVERIFY(book.GetBookGrant(QStringLiteral("4242")) < 0);

    book.SelectCodes(QStringLiteral("3000"));
    book.SetEntryID(1);
    QCOMPARE(book.OfferedCodes(), QStringList({"1000", "2001"}));
    QVERIFY(book.GetBookGrant(QStringLiteral("3000")) < 0);
    QCOMPARE(book.GetCodes(), QString());       // the selected book is no longer offered
    book.SelectCodes(QStringLiteral("3000"));
    QCOMPARE(book.GetCodes(), QString());

    // Inserted entries (the public entry, groups) show after refresh().
    book.books().insert(0, {QStringLiteral("0"), QStringLiteral("<公共>"), 1});
    book.refresh();
    QCOMPARE(book.OfferedCodes().first(), QStringLiteral("0"));
    book.SetEntryID(0);
    QCOMPARE(book.OfferedCodes().size(), 4);
}

void tst_Combos::bookChangeEventFiresOnceForEveryChange()
{
    for (bool multi : {false, true}) {
        TqvComboBook book;
        book.SetMultiSelect(multi);
        fillBooks(book);
        QStringList seen;
        book.OnChange = [&](QObject *sender) {
            QCOMPARE(sender, &book);
            seen << book.GetCodes();
        };
        book.SelectCodes(QStringLiteral("2001"));
        book.SelectCodes(QStringLiteral("2001"));   // unchanged: no event
        book.SelectCodes(QString());
        if (multi) {
            book.SelectCodes(QStringLiteral("1000,3000"));
            QCOMPARE(seen, QStringList({"2001", "", "1000,3000"}));
        } else {
            book.comboBox()->setCurrentIndex(0);      // as the user picks
            QCOMPARE(seen, QStringList({"2001", "", "1000"}));
        }
    }
}

void tst_Combos::bookLoadsFromTheHostAndReportsAFailure()
{
    ScriptedTransport transport;
    TransportScope scope(&transport);
    MsgBoxSeam::setRecording(true);
    MsgBoxSeam::clearShown();

    const QVector<FieldDef> fields{{QStringLiteral("L_ID"), ftVarWChar}, {QStringLiteral("VC_NAME"), ftVarWChar},
                                   {QStringLiteral("L_GRANT"), ftInteger}};
    transport.answer(QStringLiteral("Get_UserBooks"),
                     ScriptedTransport::recordsetXml(fields, {{Variant("1000"), Variant("华夏一号"), Variant(7)},
                                                              {Variant("2001"), Variant("成长二号"), Variant(0)}}));
    TqvComboBook book;
    QVERIFY(book.Load());
    QCOMPARE(book.OfferedCodes(), QStringList({"1000", "2001"}));
    QCOMPARE(book.GetBookGrant(QStringLiteral("2001")), 0);
    QVERIFY(MsgBoxSeam::shown().isEmpty());

    transport.fail(QStringLiteral("Get_UserBooks"), -1, QStringLiteral("数据库连接中断"));
    QVERIFY(!book.Load());
    QCOMPARE(book.OfferedCodes(), QStringList());
    QCOMPARE(MsgBoxSeam::shown().size(), 1);
    QCOMPARE(MsgBoxSeam::last().text, QStringLiteral("数据库连接中断"));
    QCOMPARE(MsgBoxSeam::last().caption, QString());
    QCOMPARE(MsgBoxSeam::last().flags, 48);
    MsgBoxSeam::setRecording(false);
}

QTEST_MAIN(tst_Combos)
#include "tst_combos.moc"
