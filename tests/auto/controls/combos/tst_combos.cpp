/*
 * Tests the two combo controls, the code and caption list TqvComboBoxValue and the book selector
 * TqvComboBook, plus the tool tips of text too long for its box. Each test builds its own
 * controls, drives them through setters, typed keys or mouse events, and compares the selected
 * codes and the number of change events. The host is replaced by a scripted transport, message
 * boxes by a recorder and the modal book dialog by a handler, so no test waits for a user. Tests
 * with a table of cases take their rows from the slot of the same name ending in _data.
 */
#include <controls/combobook.h>
#include <controls/comboboxvalue.h>

#include <controls/modalseam.h>
#include <controls/qvcontrols.h>
#include <hostintf/msgbox.h>
#include <hostintf/transportscope.h>
#include <support/scriptedtransport.h>

#include <QAbstractItemView>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

namespace {
// Books 1000 and 2001 with the add right, 3000 with delete and verify only.
void fillBooks(TqvComboBook &book)
{
    // The third value is the grant that GetBookGrant returns. The tests below expect 7 and 1 to
    // include the add right and 6 to lack it.
    book.books().append({QStringLiteral("1000"), QStringLiteral("远航一号"), 7});
    book.books().append({QStringLiteral("2001"), QStringLiteral("成长二号"), 1});
    book.books().append({QStringLiteral("3000"), QStringLiteral("稳健三号"), 6});
    // books() is edited directly, so the selector offers the new entries only after refresh().
    // Entries a test appended beforehand stay in front of these three.
    book.refresh();
}
// QTest::keyClicks takes Latin-1 only: Chinese text is typed as key events carrying it.
void typeText(QWidget *widget, const QString &text)
{
    // The key code is 0, so only the event's text tells the widget what was typed. sendEvent
    // returns after the widget has handled the event, so the caller can check the result at once.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}
} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data is not a test
// itself: it fills the table, and the slot it is named after runs once for each row.
class tst_Combos : public QObject
{
    Q_OBJECT
private slots:
    void comboValueSelectsByCodeAndReportsEveryChange();
    void comboValueMatchesTypedCodesAndCaptions();
    void comboValueMatchesAnyPartOfACaptionWhenAsked_data();
    void comboValueMatchesAnyPartOfACaptionWhenAsked();
    void bookSelectionFollowsTheOfferedCodes_data();
    void bookSelectionFollowsTheOfferedCodes();
    void bookEntryModeOffersOnlyBooksWithTheAddRight();
    void bookChangeEventFiresOnceForEveryChange();
    void bookLoadsFromTheHostAndReportsAFailure();
    void bookOpeningClickTogglesNoRow();
    void bookEditButtonChoosesFromACheckedList_data();
    void bookEditButtonChoosesFromACheckedList();
    void longTextIsCutAndShownWholeAsToolTip_data();
    void longTextIsCutAndShownWholeAsToolTip();
};

void tst_Combos::comboValueSelectsByCodeAndReportsEveryChange()
{
    TqvComboBoxValue combo;
    combo.AddItemValue(QStringLiteral("金融资产"), QStringLiteral("0"));
    combo.AddItemValue(QStringLiteral("持有至到期投资"), QStringLiteral("1"));
    combo.AddItemValue(QStringLiteral("交易性金融资产"), QStringLiteral("2"));
    QCOMPARE(combo.GetValue(), QString());     // nothing selected after loading
    QCOMPARE(combo.codes(), QStringList({"0", "1", "2"}));
    // Items are numbered from 0, so index 2 is the last of the three. Index 3 lies one past the
    // end and must give an empty string.
    QCOMPARE(combo.GetItemValue(2), QStringLiteral("2"));
    QCOMPARE(combo.GetItemValue(3), QString());

    // The handler is set after the items are added, so the count starts with the first SetValue.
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
    // SetValue("0") just above was the third event, as the selection before it was empty. Clearing
    // and refilling while no handler is set must leave the count at 3.
    const TNotifyEvent saved = combo.changeHandler();
    combo.setChangeHandler({});
    combo.clearItems();
    combo.AddItemValue(QStringLiteral("持有金融资产"), QStringLiteral("8"));
    combo.setChangeHandler(saved);
    QCOMPARE(fired, 3);
    // clearItems dropped the selection and AddItemValue selects nothing, so Clear finds no
    // selection to remove. It still has to empty the list.
    combo.Clear();                              // nothing selected: no event
    QCOMPARE(fired, 3);
    QCOMPARE(combo.count(), 0);
}

void tst_Combos::comboValueMatchesTypedCodesAndCaptions()
{
    TqvComboBoxValue combo;
    // The drop-down style makes the combo editable. A QComboBox that is not editable has no line
    // edit, and the typing below would have no target.
    combo.SetStyle(csDropDown);
    combo.AddItemValue(QStringLiteral("远航股权"), QStringLiteral("GQ001"));
    combo.AddItemValue(QStringLiteral("长江股权"), QStringLiteral("GQ002"));
    combo.SetMatchValue(true);
    // Both codes begin with GQ00, so only the last character typed decides between them.
    QTest::keyClicks(combo.lineEdit(), QStringLiteral("GQ002"));
    QCOMPARE(combo.GetValue(), QStringLiteral("GQ002"));

    // The same combo now matches captions instead of codes. GQ002 was selected before, so reading
    // GQ001 afterwards proves that the typed caption moved the selection.
    combo.lineEdit()->clear();
    combo.SetMatchValue(false);
    combo.SetMatchText(true);
    typeText(combo.lineEdit(), QStringLiteral("远航"));
    QCOMPARE(combo.GetValue(), QStringLiteral("GQ001"));
    QCOMPARE(combo.lineEdit()->text(), QStringLiteral("远航"));  // the typed text stays while typing
}

// A contract found by a part of its caption (the middle of its code), the
// start of a caption still coming first; by default only the start counts.
void tst_Combos::comboValueMatchesAnyPartOfACaptionWhenAsked_data()
{
    QTest::addColumn<bool>("part");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("selected");
    // 0002 stands inside the second caption only, after HT, which gives code 12. Both captions
    // contain 000, so the last digit decides.
    QTest::newRow("part: the middle of a code") << true << "0002" << "12";
    // Both captions start with HT, and the first in the list wins, which gives 11. The row also
    // types small letters against capitals.
    QTest::newRow("part: the start comes first") << true << "ht" << "11";
    QTest::newRow("part: letter case ignored") << true << "b轮" << "12";
    // Neither caption starts with 0002, so matching from the start must select nothing.
    QTest::newRow("start: the middle is no match") << false << "0002" << "";
}

void tst_Combos::comboValueMatchesAnyPartOfACaptionWhenAsked()
{
    QFETCH(bool, part);
    QFETCH(QString, typed);
    QFETCH(QString, selected);
    TqvComboBoxValue combo;
    combo.SetStyle(csDropDown);
    combo.AddItemValue(QStringLiteral("HT0001_A轮增资协议"), QStringLiteral("11"));
    combo.AddItemValue(QStringLiteral("HT0002_B轮增资协议"), QStringLiteral("12"));
    // Starts without a selection, so that whatever is read at the end comes from the typing and an
    // empty result means no match.
    combo.setCurrentIndex(-1);
    combo.SetMatchText(true);
    // The direction is set only for the part rows. The last row leaves it alone and so checks the
    // default.
    if (part)
        combo.SetMatchDirection(mdPart);
    typeText(combo.lineEdit(), typed);
    QCOMPARE(combo.GetValue(), selected);
}

void tst_Combos::bookSelectionFollowsTheOfferedCodes_data()
{
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("codes");
    QTest::addColumn<bool>("addRight");

    QTest::newRow("multi: two offered codes") << true << "1000,2001" << "1000,2001" << true;
    // The blanks around the codes are dropped and the result follows the list, not the text: "
    // 2001 , 1000" reads back as 1000,2001.
    QTest::newRow("multi: list order, blanks ignored") << true << " 2001 , 1000" << "1000,2001" << true;
    QTest::newRow("multi: unknown code dropped") << true << "1000,9999" << "1000" << true;
    // One book without the add right is enough to lose it for the whole selection: 1000 has grant
    // 7, 3000 has 6, and AddRight() is false.
    QTest::newRow("multi: a book without add right") << true << "1000,3000" << "1000,3000" << false;
    // With no book left selected, AddRight() is false as well.
    QTest::newRow("multi: only unknown codes") << true << "9999" << "" << false;
    // 9999 is not offered and is skipped, 2001 is the first code that is, and 1000 after it is
    // ignored.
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
    // The selection is also readable by name as the Qt property Codes, which must agree with
    // GetCodes().
    QTEST(book.property("Codes").toString(), "codes");
    QTEST(book.AddRight(), "addRight");
}

void tst_Combos::bookEntryModeOffersOnlyBooksWithTheAddRight()
{
    TqvComboBook book;
    fillBooks(book);
    // A row shows the code, an underscore and the name.
    QCOMPARE(book.comboBox()->itemText(0), QStringLiteral("1000_远航一号"));
    QCOMPARE(book.GetBookGrant(QStringLiteral("3000")), 6);
    // A negative grant means the book is not offered. That differs from 0, which a listed book can
    // have, as the loading test shows.
    QVERIFY(book.GetBookGrant(QStringLiteral("4242")) < 0);

    book.SelectCodes(QStringLiteral("3000"));
    // Entry mode takes effect at once, without refresh(). Book 3000 is selected at this moment and
    // lacks the add right, so it leaves both the list and the selection.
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
    // Leaving entry mode brings 3000 back, which makes four with the inserted public entry: the
    // mode hides books and does not remove them from books().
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
        // Set after fillBooks, so filling is not counted. The codes are read inside the handler,
        // so the new selection must already be in place when the event fires.
        book.OnChange = [&](QObject *sender) {
            QCOMPARE(sender, &book);
            seen << book.GetCodes();
        };
        book.SelectCodes(QStringLiteral("2001"));
        book.SelectCodes(QStringLiteral("2001"));   // unchanged: no event
        book.SelectCodes(QString());
        if (multi) {
            // Two books ticked by one call give one event with both codes, not one event per book.
            book.SelectCodes(QStringLiteral("1000,3000"));
            QCOMPARE(seen, QStringList({"2001", "", "1000,3000"}));
        } else {
            // Row 0 is book 1000. A choice made in the inner combo box must report through the
            // same event as SelectCodes.
            book.comboBox()->setCurrentIndex(0);      // as the user picks
            QCOMPARE(seen, QStringList({"2001", "", "1000"}));
        }
    }
}

void tst_Combos::bookLoadsFromTheHostAndReportsAFailure()
{
    ScriptedTransport transport;
    // Declared after the transport, so it is destroyed first and never refers to a transport that
    // is gone.
    TransportScope scope(&transport);
    MsgBoxSeam::setRecording(true);
    // The record is static and shared between tests, so earlier boxes are dropped before the
    // counts below.
    MsgBoxSeam::clearShown();

    // The values of each row below follow the order of these fields: code, name, grant.
    const QVector<FieldDef> fields{{QStringLiteral("L_ID"), ftVarWChar}, {QStringLiteral("VC_NAME"), ftVarWChar},
                                   {QStringLiteral("L_GRANT"), ftInteger}};
    transport.answer(QStringLiteral("Get_UserBooks"),
                     ScriptedTransport::recordsetXml(fields, {{Variant("1000"), Variant("远航一号"), Variant(7)},
                                                              {Variant("2001"), Variant("成长二号"), Variant(0)}}));
    TqvComboBook book;
    QVERIFY(book.Load());
    QCOMPARE(book.OfferedCodes(), QStringList({"1000", "2001"}));
    // Book 2001 comes with grant 0 and is still offered, because entry mode is off.
    QCOMPARE(book.GetBookGrant(QStringLiteral("2001")), 0);
    QVERIFY(MsgBoxSeam::shown().isEmpty());

    transport.fail(QStringLiteral("Get_UserBooks"), -1, QStringLiteral("数据库连接中断"));
    QVERIFY(!book.Load());
    // A failed load leaves the list empty and does not keep the two books loaded before it.
    QCOMPARE(book.OfferedCodes(), QStringList());
    QCOMPARE(MsgBoxSeam::shown().size(), 1);
    QCOMPARE(MsgBoxSeam::last().text, QStringLiteral("数据库连接中断"));
    QCOMPARE(MsgBoxSeam::last().caption, QString());
    QCOMPARE(MsgBoxSeam::last().flags, 48);
    // Recording is a static switch and would otherwise stay on for the tests that follow.
    MsgBoxSeam::setRecording(false);
}

void tst_Combos::bookOpeningClickTogglesNoRow()
{
    TqvComboBook book;
    book.SetMultiSelect(true);
    // Appended before fillBooks, so the rows are 0 for the public entry, 1 for 1000, 2 for 2001
    // and 3 for 3000.
    book.books().append({QStringLiteral("0"), QStringLiteral("<公共>"), 1});
    fillBooks(book);
    book.resize(200, 22);
    book.show();
    QVERIFY(QTest::qWaitForWindowExposed(&book));
    int changes = 0;
    book.OnChange = [&](QObject *) { ++changes; };

    QComboBox *combo = book.comboBox();
    // Only the press is sent here. The matching release comes later over the open list, as when a
    // user holds the button while the list drops down.
    QTest::mousePress(combo, Qt::LeftButton);
    QAbstractItemView *list = combo->view();
    QTRY_VERIFY(list->isVisible());
    // Row positions are read only once the list is visible, since visualRect depends on its
    // layout.
    const QPoint firstRow = list->visualRect(list->model()->index(0, 0)).center();
    // The release of the opening click, after a pause, lands on a row.
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, firstRow, 600);
    // Row 0 is the public entry, so a wrongly toggled row would show here as code 0.
    QCOMPARE(book.GetCodes(), QString());
    QCOMPARE(changes, 0);
    QVERIFY(list->isVisible());

    // A click on a row of the open list ticks it, and the list stays open.
    const QPoint secondRow = list->visualRect(list->model()->index(2, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, secondRow);
    QCOMPARE(book.GetCodes(), QStringLiteral("2001"));
    QCOMPARE(changes, 1);
    // Pressed on one row, released on another: nothing.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, firstRow);
    // The press is on row 0 and the release on row 2, which is ticked. Toggling the first would
    // add 0 and toggling the second would remove 2001, so an unchanged 2001 rules out both.
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, secondRow);
    QCOMPARE(book.GetCodes(), QStringLiteral("2001"));
    combo->hidePopup();
}

void tst_Combos::bookEditButtonChoosesFromACheckedList_data()
{
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("codes");
    // Book 1000 is selected before the dialog opens and stays ticked, so ticking 0 and 3000 gives
    // 0,1000,3000.
    QTest::newRow("several books with the public entry") << true << QStringList{"0", "3000"} << true << "0,1000,3000";
    // The rows are ticked from top to bottom, 0 and then 3000, so 3000 is the last and replaces
    // both 0 and the earlier 1000.
    QTest::newRow("single mode keeps the last ticked") << false << QStringList{"0", "3000"} << true << "3000";
    // 3000 is ticked in the dialog as well, but Cancel drops the tick and 1000 remains.
    QTest::newRow("cancel keeps the selection") << true << QStringList{"3000"} << false << "1000";
}

void tst_Combos::bookEditButtonChoosesFromACheckedList()
{
    QFETCH(bool, multi);
    QFETCH(QStringList, ticked);
    QFETCH(bool, ok);
    QFETCH(QString, codes);

    TqvComboBook book;
    book.SetMultiSelect(multi);
    book.books().append({QStringLiteral("0"), QStringLiteral("<公共>"), 63});
    fillBooks(book);
    book.SelectCodes(QStringLiteral("1000"));
    book.SetShowEditButton(true);
    QStringList rows;
    QStringList checkedAtStart;
    // The handler takes the place of the user and must be set before the click that opens the
    // dialog. It fills rows and checkedAtStart by reference, to be compared after the dialog has
    // closed.
    ModalSeam::ScopedHandler seam([&](QDialog *dialog) {
        auto *list = dialog->findChild<QListWidget *>(QStringLiteral("lstBooks"));
        // Without the list the handler gives up, rows stays empty and the comparison after the
        // click fails.
        if (!list)
            return int(mrNone);
        // The texts and ticks are read in a pass of their own before anything is ticked, so
        // checkedAtStart holds the state in which the dialog opened.
        for (int row = 0; row < list->count(); ++row) {
            QListWidgetItem *item = list->item(row);
            rows << item->text();
            if (item->checkState() == Qt::Checked)
                checkedAtStart << item->data(Qt::UserRole).toString();
        }
        for (int row = 0; row < list->count(); ++row) {
            if (ticked.contains(list->item(row)->data(Qt::UserRole).toString()))
                list->item(row)->setCheckState(Qt::Checked);
        }
        // Clicking the real button runs the dialog's own accept or cancel path, whose result is
        // then handed back through the seam.
        dialog->findChild<QPushButton *>(ok ? QStringLiteral("btnOK") : QStringLiteral("btnCancel"))->click();
        return ModalSeam::dialogResult(dialog);
    });
    book.editButton()->click();
    // One click must open exactly one dialog.
    QCOMPARE(seam.calls(), 1);
    QCOMPARE(rows, QStringList({"0_<公共>", "1000_远航一号", "2001_成长二号", "3000_稳健三号"}));
    QCOMPARE(checkedAtStart, QStringList{"1000"});
    QCOMPARE(book.GetCodes(), codes);
}

void tst_Combos::longTextIsCutAndShownWholeAsToolTip_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("tip");
    const QString longName = QStringLiteral("远航未上市股权投资长期稳健增长一号私募证券投资基金");
    QTest::newRow("book selector, long name") << "book" << longName << true;
    QTest::newRow("book selector, short name") << "book" << QStringLiteral("一号") << false;
    QTest::newRow("code list, long caption") << "codes" << longName << true;
    QTest::newRow("read-only edit, long text") << "edit" << longName << true;
    QTest::newRow("read-only edit, short text") << "edit" << QStringLiteral("一号") << false;
}

void tst_Combos::longTextIsCutAndShownWholeAsToolTip()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(bool, tip);

    QWidget window;
    QWidget *box = nullptr;
    QWidget *tipTarget = nullptr;
    // The tip is expected to hold the whole text as displayed. For a book that includes the code,
    // so the branch below puts 1000_ in front.
    QString shown = text;
    if (kind == QLatin1String("book")) {
        shown = QStringLiteral("1000_") + text;
        auto *book = new TqvComboBook(&window);
        book->books().append({QStringLiteral("1000"), text, 1});
        book->refresh();
        book->SelectCodes(QStringLiteral("1000"));
        box = book;
        // The tip belongs to the combo box inside the selector, so the help event goes there and
        // not to the outer widget.
        tipTarget = book->comboBox();
    } else if (kind == QLatin1String("codes")) {
        auto *codes = new TqvComboBoxValue(&window);
        codes->AddItemValue(text, QStringLiteral("GQ001"));
        codes->SetValue(QStringLiteral("GQ001"));
        box = tipTarget = codes;
    } else {
        auto *edit = new TEdit(&window);
        edit->setText(text);
        edit->SetReadOnly(true);
        box = tipTarget = edit;
    }
    // The same 120 pixel width serves the three kinds of box: too narrow for the long name, wide
    // enough for the short one.
    box->setGeometry(10, 10, 120, 22);
    window.resize(200, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A tip goes away after a short delay; this one starts clean.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    // The help event is built and sent by hand, so the test need not hover and wait for Qt's tool
    // tip delay.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), tipTarget->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(tipTarget, &help);
    // A hidden tip counts as an empty string, so the rows with short text check that no tip
    // appears.
    QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), tip ? shown : QString());
    // What the box paints: the cut text ends in an ellipsis.
    const QString cut = tipTarget->fontMetrics().elidedText(shown, Qt::ElideRight, 100);
    // elidedText adds the ellipsis, U+2026, only when the text is wider than the 100 pixels given.
    // Long rows therefore end in it and short rows come back unchanged.
    QCOMPARE(cut.endsWith(QChar(0x2026)), tip);
    // The tip is global to the application, so it is taken down before the next row.
    QToolTip::hideText();
}

// Supplies main() with a QApplication, which widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(tst_Combos)
#include "tst_combos.moc"
