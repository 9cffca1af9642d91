// The equity quote unit against a scripted host: the exact request texts,
// the dialog's modes and the failure handling.
#include <equity/GqhqSet.h>
#include <equity/qvGqhqForm.h>
#include <import/ImportInterfaceFrm.h>

#include <controls/combobook.h>
#include <controls/comboboxvalue.h>
#include <controls/currencyedit.h>
#include <controls/datetimepicker.h>
#include <controls/modalseam.h>
#include <controls/qvcontrols.h>
#include <hostintf/dllinterface.h>
#include <hostintf/msgbox.h>
#include <support/dialogdriver.h>
#include <support/framedriver.h>
#include <support/msgboxrecording.h>
#include <support/scriptedhost.h>
#include <values/datetime.h>

#include <QtTest>

#include <functional>

namespace {

// The document makeFrame gives the frame. The "list load" row compares the Gqhq_list request with
// this same constant, so the frame has to pass it on character for character, with its
// double-digit attributes and empty gqdm and gqmc kept as they stand.
const QString kBookDoc = QStringLiteral("<param FundID=\"1000\" ztbh=\"1000\" begin=\"20191201\" end=\"20191231\" gqdm=\"\" gqmc=\"\" Verify=\"1\" showzddrhq=\"0\" showsghq=\"0\"/>");

// Builds the answer for both Gqhq_View and Gqhq_list, which share one set of columns. A row gives
// its values by position, so a change of the column order here needs the same change in quote().
QString quoteRows(const QVector<QVector<Variant>> &rows)
{
    // The price column has a precision of 24 and a scale of 8, which leaves 16 digits before the
    // point. The largest price in pricesAreSentAsWritten_data, 9999999999999999.99999999, fills it
    // exactly.
    return ScriptedTransport::recordsetXml(
        {{QStringLiteral("L_ZTBH"), ftInteger},
         {QStringLiteral("vc_zqdm"), ftVarWChar, 20},
         {QStringLiteral("vc_zqjc"), ftVarWChar, 100},
         {QStringLiteral("d_hqrq"), ftDate},
         {QStringLiteral("EN_HQJG"), ftNumeric, 0, 24, 8},
         {QStringLiteral("l_xgbz"), ftInteger},
         {QStringLiteral("VC_MAKER"), ftVarWChar, 20},
         {QStringLiteral("VC_FHR"), ftVarWChar, 20}},
        rows);
}

// One row in the column order of quoteRows. The price comes in as text and goes through
// fromDecimal, so no double can change its digits on the way. The state lands in l_xgbz: the
// verify dialogs read 0 as verified, 1 as a pending add, 2 as a pending edit and 3 as a pending
// delete.
QVector<Variant> quote(const char *price, int state)
{
    return {1000, "GQ0001", "甲公司", Variant::fromDate(EncodeDate(2019, 12, 27)), Variant::fromDecimal(QString::fromLatin1(price)),
            state, "1", Variant::null()};
}

// The key parts stand in the order of the frame's LookField: book, date, code. The rows of
// quoteRows put the code before the date, so the two orders must not be mixed up.
Variant quoteKey(const char *code = "GQ0001")
{
    return Variant({Variant(1000), Variant::fromDate(EncodeDate(2019, 12, 27)), Variant(code)});
}

// The scripted host with two books, two market codes (one with characters
// that must be escaped) and one verified quote.
struct QuoteHost : ScriptedHost
{
    // Gives each method of the unit a successful default answer. A test that needs another outcome
    // calls answer or fail for the same method again before it runs the command, and the later
    // script replaces the default.
    QuoteHost()
    {
        // The second code, A"<B, is on offer so that the "add escaped" row can choose it. Its
        // quote and angle bracket travel through the answer's XML first and must then be escaped
        // again in the add request.
        transport.answer(QStringLiteral("Gqhq_GetGqdm"),
                         ScriptedTransport::recordsetXml({{QStringLiteral("vc_name"), ftVarWChar, 100},
                                                          {QStringLiteral("vc_code"), ftVarWChar, 20},
                                                          {QStringLiteral("VC_ZQJC"), ftVarWChar, 100}},
                                                         {{"GQ0001_甲公司", "GQ0001", "甲公司"},
                                                          {"A\"<B_乙公司", "A\"<B", "乙公司"}}));
        transport.answer(QStringLiteral("Gqhq_View"), quoteRows({quote("1.5", 0)}));
        transport.answer(QStringLiteral("Gqhq_list"), quoteRows({quote("1.5", 0)}));
        // The writing requests answer with an empty text, and the commands take that as success:
        // runAdd and runOpen return true on it.
        for (const char *m : {"Gqhq_Add", "Gqhq_Edit", "Gqhq_Verify", "Gqhq_Del", "Gqhq_Undo"})
            transport.answer(QString::fromLatin1(m), QString());
    }
};

using Recording = MsgBoxSeam::ScopedRecording;
using Fill = DialogDriver::Fill<TGqhqSetFrm>;
using DialogDriver::pressOK;

// For callbacks that only look. The look runs while the dialog is open, and a QCOMPARE that fails
// inside it returns from the lambda alone, so a test has to ask QTest::currentTestFailed()
// afterwards if it wants to stop.
Fill inspect(std::function<void(TGqhqSetFrm *)> look)
{
    return DialogDriver::inspect<TGqhqSetFrm>(std::move(look));
}

// Runs the add command and lets fill act on the dialog it opens. The result is that of AddRecord,
// true once the host has accepted the quote and false when the dialog was cancelled.
bool runAdd(const Fill &fill)
{
    return DialogDriver::run<TGqhqSetFrm>([] { return GqhqSet::AddRecord(1); }, fill);
}

// Opens a stored quote with mode 1 to view, 2 to edit, 3 to verify or 4 to copy. This is not the
// form's own DialogMode: mode 1 ends up as DialogMode 3, the same as verify. The key may be
// captured by reference because the command has finished before this function returns.
bool runOpen(int mode, const Fill &fill, const Variant &key = quoteKey())
{
    return DialogDriver::run<TGqhqSetFrm>([&] { return GqhqSet::OpenRecord(1, key, mode); }, fill);
}

// The tests never delete the frame themselves. They hand it an owner widget declared before it in
// the same test, which has to outlive each use of the returned pointer.
TgqhqForm *makeFrame(QWidget *owner)
{
    return FrameDriver::Make<TgqhqForm>(qvGqhqForm::Create, owner, 1106, 1, kBookDoc);
}

} // namespace

// Each test sets up its own QuoteHost and message recording, runs one command with a callback that
// plays the user, and then compares the last request or the last message box. The host has to
// exist before a frame or dialog is made, since these ask it for their data. Two things outlive a
// test: the modal handler, which init clears, and the current account book, which a test sets when
// its dialog depends on it.
class tst_EquityTemplates : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. A handler left behind by a
    // row that failed halfway would otherwise act on the next row's dialog.
    void init() { ModalSeam::clearHandler(); }

    void everyRequestIsSentAsTheHostWritesIt_data();
    void everyRequestIsSentAsTheHostWritesIt();
    void openRecordPreparesEachMode_data();
    void openRecordPreparesEachMode();
    void pendingEditShowsBothVersionsWithThePriceMarked();
    void hostFailuresAreReportedWithTheirTitleAndFlag_data();
    void hostFailuresAreReportedWithTheirTitleAndFlag();
    void pricesAreSentAsWritten_data();
    void pricesAreSentAsWritten();
    void inputChecksStopOkInOrder_data();
    void inputChecksStopOkInOrder();
    void failedViewOpensNoDialog();
    void viewAnswerWithoutRecordsetDoesNotShowTheDialog();
    void deleteNeedsTheConfirmation();
    void frameShowsBooksByCaptionAndPricesWithEightDecimals();
    void importInstructionsListEveryColumn();
};

// The action picks the branch the test runs, and the method names the one request compared
// afterwards. One action can therefore serve several rows: "edit" is run once to check its
// Gqhq_View and once to check its Gqhq_Edit.
void tst_EquityTemplates::everyRequestIsSentAsTheHostWritesIt_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("expected");

    // The double space after param and the blanks around the first equals sign belong to the
    // expected text, because the comparison is of whole strings. %1 is the code as escaped and %2
    // the price; the two-argument arg() fills both in one pass.
    const QString entry = QStringLiteral("<param  ztbh = \"1000\" zqdm=\"%1\" hqrq=\"20191227\" hqjg=\"%2\" Verify=\"1\"/>");
    QTest::newRow("list load sends the window's document unchanged") << "list" << "Gqhq_list" << kBookDoc;
    // The callback never touches the book box, so this request can only come from the dialog
    // taking over the current book 1000 on opening.
    QTest::newRow("book change asks the codes of the book") << "add" << "Gqhq_GetGqdm" << "<Param ztbh=\"1000\" />";
    QTest::newRow("add") << "add" << "Gqhq_Add" << entry.arg("GQ0001", "2.25");
    // 12345.00000001 has 13 significant digits, which a double still holds, so the value given by
    // SetValue must come back with its last decimal, without a thousands separator and without an
    // exponent.
    QTest::newRow("add keeps eight decimals and no separators") << "add tiny" << "Gqhq_Add"
                                                                << entry.arg("GQ0001", "12345.00000001");
    QTest::newRow("add escapes a market code with quote and angle") << "add escaped" << "Gqhq_Add"
                                                                    << entry.arg("A&quot;&lt;B", "2.25");
    QTest::newRow("edit reads with Action Edit")
        << "edit" << "Gqhq_View"
        << "<Param ztbh=\"1000\" hqrq=\"20191227\" zqdm=\"GQ0001\" Action=\"Edit\" Verify=\"1\"/>";
    QTest::newRow("edit sends the entry template") << "edit" << "Gqhq_Edit" << entry.arg("GQ0001", "2.25");
    QTest::newRow("view reads with Action View")
        << "view" << "Gqhq_View"
        << "<Param ztbh=\"1000\" hqrq=\"20191227\" zqdm=\"GQ0001\" Action=\"View\" Verify=\"1\"/>";
    QTest::newRow("verify reads with Action View")
        << "verify" << "Gqhq_View"
        << "<Param ztbh=\"1000\" hqrq=\"20191227\" zqdm=\"GQ0001\" Action=\"View\" Verify=\"1\"/>";
    // Unlike delete and undo, this request has no Verify attribute, and it starts with the
    // lower-case param.
    QTest::newRow("verify sends the record key") << "verify" << "Gqhq_Verify"
                                                 << "<param  ztbh = \"1000\" hqrq=\"20191227\" zqdm=\"GQ0001\"/>";
    QTest::newRow("copy reads with Action Edit")
        << "copy" << "Gqhq_View"
        << "<Param ztbh=\"1000\" hqrq=\"20191227\" zqdm=\"GQ0001\" Action=\"Edit\" Verify=\"1\"/>";
    // The copy is confirmed without a change, so the price is the 1.5 of the record read and not
    // the 2.25 the other rows enter.
    QTest::newRow("copy adds the same key") << "copy" << "Gqhq_Add" << entry.arg("GQ0001", "1.5");
    QTest::newRow("delete") << "delete" << "Gqhq_Del"
                            << "<Param ztbh=\"1000\" hqrq=\"20191227\" zqdm=\"GQ0001\"  Verify=\"1\"/>";
    // Without escaping, the code x"/><y would end both the attribute and the element. Quote and
    // angle brackets are replaced, while the slash goes out as it is.
    QTest::newRow("delete escapes the key") << "delete escaped" << "Gqhq_Del"
                                            << "<Param ztbh=\"1000\" hqrq=\"20191227\" zqdm=\"x&quot;/&gt;&lt;y\"  Verify=\"1\"/>";
    QTest::newRow("undo") << "undo" << "Gqhq_Undo"
                          << "<Param ztbh=\"1000\" hqrq=\"20191227\" zqdm=\"GQ0001\"  Verify=\"1\"/>";
}

void tst_EquityTemplates::everyRequestIsSentAsTheHostWritesIt()
{
    QFETCH(QString, action);
    QFETCH(QString, method);
    QFETCH(QString, expected);

    QuoteHost host;
    Recording boxes;
    // The add dialog takes its book from this setting, which is global. The callbacks below enter
    // only code, date and price, so without it the check for an empty book would stop OK.
    SetCurrentAccountBook(QStringLiteral("1000"));
    QWidget owner;

    // Makes the callback for one add. The inner lambda captures by copy because code and price are
    // parameters that are gone by the time the dialog opens.
    const auto enter = [&](const char *code, double price) {
        return [=](TGqhqSetFrm *d) {
            d->cbbGqdm->SetValue(QString::fromUtf8(code));
            d->dtpHqrq->SetDate(EncodeDate(2019, 12, 27));
            d->edtHqjg->SetValue(price);
            return pressOK(d);
        };
    };
    // The list branch leaves this at true, since its outcome shows only in the request sent.
    bool ok = true;
    if (action == "list") {
        makeFrame(&owner)->RefreshList();
    } else if (action == "add") {
        ok = runAdd(enter("GQ0001", 2.25));
    } else if (action == "add tiny") {
        ok = runAdd(enter("GQ0001", 12345.00000001));
    } else if (action == "add escaped") {
        ok = runAdd(enter("A\"<B", 2.25));
    } else if (action == "edit") {
        ok = runOpen(2, [](TGqhqSetFrm *d) { d->edtHqjg->SetValue(2.25); return pressOK(d); });
    } else if (action == "view") {
        // A view ends with Cancel and so reports false. The negation turns that into the expected
        // outcome.
        ok = !runOpen(1, [](TGqhqSetFrm *) { return int(mrCancel); });
    } else if (action == "verify") {
        ok = runOpen(3, pressOK);
    } else if (action == "copy") {
        ok = runOpen(4, pressOK);
    } else if (action == "delete" || action == "delete escaped" || action == "undo") {
        TgqhqForm *frame = makeFrame(&owner);
        const Variant key = action == "delete escaped" ? quoteKey("x\"/><y") : quoteKey();
        // The answer is queued before the command because the confirmation comes up inside the
        // call, where the test has no turn of its own.
        MsgBoxSeam::setNextAnswer(IDOK);
        ok = action == "undo" ? frame->UndoRecord(key) : frame->DeleteRecord(key);
    }
    QVERIFY2(ok, qPrintable(action));
    // Only the last request to the method counts, so a request repeated with the same text would
    // pass here.
    QCOMPARE(host.transport.lastParams(method), expected);
}

// A pending edit (state 2) is left to pendingEditShowsBothVersionsWithThePriceMarked, because its
// answer needs two rows where these modes get one.
void tst_EquityTemplates::openRecordPreparesEachMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("dialogMode");
    QTest::addColumn<QString>("okText");      // "" = OK hidden
    QTest::addColumn<QString>("cancelText");
    QTest::addColumn<QString>("readOnly");    // of cmbZT, cbbGqdm, dtpHqrq, edtHqjg, edtGqmc

    QTest::newRow("view") << 1 << 0 << "股权行情信息_查看" << "维护股权行情信息" << 3 << "" << "关闭" << "11111";
    // "11101" reads as book, code, date and name locked and only the price open: the first three
    // form the key of the stored quote, and the name follows from the code.
    QTest::newRow("edit fixes the key") << 2 << 0 << "股权行情信息_编辑" << "维护股权行情信息" << 2 << "确定" << "取消" << "11101";
    QTest::newRow("verify of a verified row") << 3 << 0 << "股权行情信息_复核" << "复核股权行情信息" << 3 << "复核" << "取消" << "11111";
    QTest::newRow("verify of a pending add") << 3 << 1 << "股权行情信息_新增复核" << "复核股权行情信息" << 3 << "复核" << "取消" << "11111";
    QTest::newRow("verify of a pending delete") << 3 << 3 << "股权行情信息_删除复核" << "复核股权行情信息" << 3 << "复核" << "取消" << "11111";
    // A copy becomes a new quote, so its key is open for change; "00001" leaves only the name
    // locked.
    QTest::newRow("copy") << 4 << 0 << "股权行情信息_复制" << "复制股权行情信息" << 4 << "确定" << "取消" << "00001";
}

void tst_EquityTemplates::openRecordPreparesEachMode()
{
    QFETCH(int, mode);
    QFETCH(int, state);
    QFETCH(QString, caption);
    QFETCH(QString, description);
    QFETCH(int, dialogMode);
    QFETCH(QString, okText);
    QFETCH(QString, cancelText);
    QFETCH(QString, readOnly);

    QuoteHost host;
    Recording boxes;
    // Replaces the default answer so that the loaded quote is in the row's state, which decides
    // the caption of the verify dialogs.
    host.transport.answer(QStringLiteral("Gqhq_View"), quoteRows({quote("1.5", state)}));
    runOpen(mode, inspect([&](TGqhqSetFrm *d) {
        QCOMPARE(d->windowTitle(), caption);
        QCOMPARE(d->LabelTitle->text(), caption);
        QCOMPARE(d->LabelDesc->text(), description);
        QCOMPARE(d->DialogMode, dialogMode);
        // A hidden OK button counts as an empty text, which lets one column of the table cover
        // both whether it is shown and what it says.
        QCOMPARE(d->BBtnOK->isVisible() ? d->BBtnOK->text() : QString(), okText);
        QCOMPARE(d->BBtnCancel->text(), cancelText);
        // Collects one digit per control in the order of the readOnly column, so a failure shows
        // the whole pattern at once, such as "11101" against "11111".
        QString actual;
        for (QWidget *w : QList<QWidget *>{d->cmbZT, d->cbbGqdm, d->dtpHqrq, d->edtHqjg, d->edtGqmc})
            actual += w->property("ReadOnly").toBool() ? '1' : '0';
        QCOMPARE(actual, readOnly);
        QCOMPARE(d->edtGqmc->property("Color").toInt(), TBaseDialogForm::ReadOnlyColor);
        // The record is loaded: book, code, its name, date and price.
        QCOMPARE(d->cmbZT->GetCodes(), QStringLiteral("1000"));
        QCOMPARE(d->cbbGqdm->GetValue(), QStringLiteral("GQ0001"));
        QCOMPARE(d->edtGqmc->text(), QStringLiteral("甲公司"));
        QCOMPARE(qvDateToStr(d->dtpHqrq->GetDate()), QStringLiteral("20191227"));
        QCOMPARE(d->edtHqjg->Value(), 1.5);
        // The answer holds a single version, so there is nothing to compare and the panel with the
        // two radio buttons stays away.
        QVERIFY(!d->VerifyPanel->isVisible());
    }));
    QVERIFY(!QTest::currentTestFailed());
}

void tst_EquityTemplates::pendingEditShowsBothVersionsWithThePriceMarked()
{
    QuoteHost host;
    Recording boxes;
    // The verified row comes with state 0 and the changed one with state 2. The dialog opens on
    // the changed version, 2.75, and marks what differs from 1.5: the price box and its label.
    host.transport.answer(QStringLiteral("Gqhq_View"), quoteRows({quote("1.5", 0), quote("2.75", 2)}));
    runOpen(3, inspect([&](TGqhqSetFrm *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("股权行情信息_修改复核"));
        QVERIFY(d->VerifyPanel->isVisible());
        QVERIFY(d->RadioButton2->isChecked());
        QCOMPARE(d->edtHqjg->Value(), 2.75);
        QCOMPARE(d->edtHqjg->FontColor(), 255);
        QCOMPARE(d->Label4->FontColor(), 255);
        // Unchanged values stay unmarked.
        QCOMPARE(d->cbbGqdm->FontColor() == 255, false);
        QCOMPARE(d->Label1->FontColor() == 255, false);

        // Switching to the original and back loads the values anew each time. The mark is checked
        // again after the return, since loading could have wiped it.
        d->RadioButton1->click();
        QCOMPARE(d->edtHqjg->Value(), 1.5);
        d->RadioButton2->click();
        QCOMPARE(d->edtHqjg->Value(), 2.75);
        QCOMPARE(d->edtHqjg->FontColor(), 255);
    }));
    // Ends the test here if a check inside the callback failed, before the boxes are looked at.
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(MsgBoxSeam::shown().isEmpty());
}

// An empty caption stands for a box without a title. The flags are compared as the whole number
// handed to the message box, so a changed icon or button set fails too.
void tst_EquityTemplates::hostFailuresAreReportedWithTheirTitleAndFlag_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("flags");

    QTest::newRow("list load") << "list" << "Gqhq_list" << "获取数据错误" << 16;
    QTest::newRow("delete") << "delete" << "Gqhq_Del" << "删除失败" << 48;
    QTest::newRow("undo is untitled") << "undo" << "Gqhq_Undo" << "" << 48;
    QTest::newRow("add is untitled") << "add" << "Gqhq_Add" << "" << 48;
    // The only title here taken from the dialog's own caption, so it changes when that caption
    // does.
    QTest::newRow("edit is titled with the caption") << "edit" << "Gqhq_Edit" << "股权行情信息_编辑" << 16;
    QTest::newRow("verify") << "verify" << "Gqhq_Verify" << "复核失败" << 48;
}

void tst_EquityTemplates::hostFailuresAreReportedWithTheirTitleAndFlag()
{
    QFETCH(QString, action);
    QFETCH(QString, method);
    QFETCH(QString, caption);
    QFETCH(int, flags);

    QuoteHost host;
    Recording boxes;
    SetCurrentAccountBook(QStringLiteral("1000"));
    // Only the method under test fails. Loading the codes and viewing the quote still succeed, so
    // the dialog opens and the refusal comes from the request OK sends.
    host.transport.fail(method, -1, QStringLiteral("主机拒绝"));
    QWidget owner;
    TgqhqForm *frame = makeFrame(&owner);

    bool stayedOpen = false;
    // Presses OK and notes whether the dialog survived the refusal: mrNone with the form still
    // visible. It then answers mrCancel in place of mrNone, so that the dialog closes and the
    // command reports no change.
    const Fill tryOk = [&](TGqhqSetFrm *d) {
        // Any price above 0 does. It gets past the input checks, so that the request is really
        // sent and refused by the host.
        d->edtHqjg->SetValue(3);
        const int result = pressOK(d);
        stayedOpen = result == mrNone && d->isVisible();
        return result == mrNone ? int(mrCancel) : result;
    };
    bool changed = false;
    if (action == "list") {
        // Overrides the failure set above for one successful load. The second load then fails with
        // a row already in the grid, which is what shows that a failed load clears nothing.
        host.transport.answer(QStringLiteral("Gqhq_list"), quoteRows({quote("1.5", 0)}));
        frame->RefreshList();
        host.transport.fail(method, -1, QStringLiteral("主机拒绝"));
        frame->RefreshList();
        QCOMPARE(frame->ADODataSet1->RecordCount(), 1); // the previous rows are kept
    } else if (action == "delete") {
        MsgBoxSeam::setNextAnswer(IDOK);
        changed = frame->DeleteRecord(quoteKey());
    } else if (action == "undo") {
        changed = frame->UndoRecord(quoteKey());
    } else {
        changed = action == "add" ? runAdd(tryOk) : runOpen(action == "edit" ? 2 : 3, tryOk);
        QVERIFY(stayedOpen);
    }
    QCOMPARE(changed, false);
    const MsgBoxSeam::Shown last = MsgBoxSeam::last();
    QCOMPARE(last.text, QStringLiteral("主机拒绝"));
    QCOMPARE(last.caption, caption);
    QCOMPARE(last.flags, flags);
}

// A price typed, or read from the record, goes out with its own digits.
void tst_EquityTemplates::pricesAreSentAsWritten_data()
{
    QTest::addColumn<int>("mode");      // 0 add, 2 edit
    QTest::addColumn<QString>("typed"); // "": the record's price is kept
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("sent");
    QTest::newRow("nine digits typed") << 0 << "98765432.1" << "1.5" << "98765432.1";
    // From here on the digits reach the limits of a double. Cut to fifteen digits, the next row's
    // 99999999.99999999 would go out as 100000000.
    QTest::newRow("sixteen digits typed") << 0 << "12345678.12345678" << "1.5" << "12345678.12345678";
    QTest::newRow("eight nines typed") << 0 << "99999999.99999999" << "1.5" << "99999999.99999999";
    QTest::newRow("typed with separators") << 0 << "98,765,432.1" << "1.5" << "98765432.1";
    QTest::newRow("the record's sixteen digits") << 2 << "" << "12345678.12345678" << "12345678.12345678";
    // 24 digits are more than a double can hold, so the price has to stay a decimal from the
    // record through the box to the request.
    QTest::newRow("the record's largest price") << 2 << "" << "9999999999999999.99999999" << "9999999999999999.99999999";
}

void tst_EquityTemplates::pricesAreSentAsWritten()
{
    QFETCH(int, mode);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, sent);

    QuoteHost host;
    // A named array, because quote() takes a plain pointer and the bytes behind constData() must
    // still be there when it reads them.
    const QByteArray price = stored.toLatin1();
    host.transport.answer(QStringLiteral("Gqhq_View"), quoteRows({quote(price.constData(), 0)}));
    Recording boxes;
    SetCurrentAccountBook(QStringLiteral("1000"));
    const auto fill = [&](TGqhqSetFrm *d) {
        // Only an add fills in the key. In an edit the code and date are read-only and come from
        // the record.
        if (mode == 0) {
            d->cbbGqdm->SetValue(QStringLiteral("GQ0001"));
            d->dtpHqrq->SetDate(EncodeDate(2019, 12, 27));
        }
        if (!typed.isEmpty()) {
            // Real key strokes take the path through the box's own input handling that SetValue
            // would skip, and the selection makes the first key replace what is there.
            d->edtHqjg->setFocus();
            d->edtHqjg->selectAll();
            QTest::keyClicks(d->edtHqjg, typed);
        } else {
            // The box shows the stored digits, and OK sends them back.
            d->edtGqmc->setFocus();
        }
        return pressOK(d);
    };
    QVERIFY(mode == 0 ? runAdd(fill) : runOpen(mode, fill));
    QCOMPARE(host.transport.lastParams(mode == 0 ? QStringLiteral("Gqhq_Add") : QStringLiteral("Gqhq_Edit")),
             QStringLiteral("<param  ztbh = \"1000\" zqdm=\"GQ0001\" hqrq=\"20191227\" hqjg=\"%1\" Verify=\"1\"/>").arg(sent));
}

void tst_EquityTemplates::inputChecksStopOkInOrder_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focused");

    QTest::newRow("no book") << "" << "GQ0001" << 1.0 << "账套不能为空" << "cmbZT";
    QTest::newRow("no market code") << "1000" << "" << 1.0 << "股权代码不能为空" << "cbbGqdm";
    QTest::newRow("price 0") << "1000" << "GQ0001" << 0.0 << "行情价格不能为0" << "edtHqjg";
    // Zero and below zero are refused with different words, so the two cases cannot be folded into
    // one check.
    QTest::newRow("a price below 0") << "1000" << "GQ0001" << -5.0 << "行情价格不能小于0" << "edtHqjg";
}

void tst_EquityTemplates::inputChecksStopOkInOrder()
{
    QFETCH(QString, book);
    QFETCH(QString, code);
    QFETCH(double, price);
    QFETCH(QString, message);
    QFETCH(QString, focused);

    QuoteHost host;
    Recording boxes;
    SetCurrentAccountBook(QStringLiteral("1000"));
    runAdd(inspect([&](TGqhqSetFrm *d) {
        d->activateWindow();
        // The book goes first, since a change of the book asks the host for its codes again. An
        // empty book clears the one the dialog opened with.
        d->cmbZT->SelectCodes(book);
        d->cbbGqdm->SetValue(code);
        d->edtHqjg->SetValue(price);
        QCOMPARE(pressOK(d), int(mrNone));
        QWidget *control = d->findChild<QWidget *>(focused);
        // Asks the check itself which control it blames, next to the message that OK has already
        // shown for it.
        QCOMPARE(d->CheckInput().control, control);
    }));
    QCOMPARE(host.transport.callCount(QStringLiteral("Gqhq_Add")), 0);
    QCOMPARE(MsgBoxSeam::last().text, message);
    QCOMPARE(MsgBoxSeam::last().caption, QString());
    QCOMPARE(MsgBoxSeam::last().flags, 48);
}

// A quote that cannot be read (undone or deleted by another user since the
// list was loaded) is not opened as a dialog of defaults: the host's words.
void tst_EquityTemplates::failedViewOpensNoDialog()
{
    QuoteHost host;
    Recording boxes;
    host.transport.fail(QStringLiteral("Gqhq_View"), -1, QStringLiteral("行情不存在"));
    // Counts how often the callback ran, which is how the test knows whether a dialog was opened
    // at all.
    int shown = 0;
    runOpen(3, inspect([&](TGqhqSetFrm *) { ++shown; }));
    QCOMPARE(shown, 0);
    // Exactly one box: the failure is reported once and not a second time on the way back to the
    // caller.
    QCOMPARE(MsgBoxSeam::shown().size(), 1);
    QCOMPARE(MsgBoxSeam::last().text, QStringLiteral("行情不存在"));
    QCOMPARE(host.transport.callCount(QStringLiteral("Gqhq_Verify")), 0);
}

void tst_EquityTemplates::viewAnswerWithoutRecordsetDoesNotShowTheDialog()
{
    QuoteHost host;
    Recording boxes;
    host.transport.answer(QStringLiteral("Gqhq_View"), QStringLiteral("not a recordset"));
    int shown = 0;
    // The callback would confirm the dialog, so if one did open, both the result and the counter
    // would give it away.
    QCOMPARE(runOpen(2, [&](TGqhqSetFrm *) { ++shown; return int(mrOk); }), false);
    QCOMPARE(shown, 0);
}

void tst_EquityTemplates::deleteNeedsTheConfirmation()
{
    QuoteHost host;
    Recording boxes;
    QWidget owner;
    TgqhqForm *frame = makeFrame(&owner);
    // The refusal is queued before the command. Nothing may reach the host after it, which the
    // count of 0 for Gqhq_Del checks.
    MsgBoxSeam::setNextAnswer(IDCANCEL);
    QCOMPARE(frame->DeleteRecord(quoteKey()), false);
    QCOMPARE(host.transport.callCount(QStringLiteral("Gqhq_Del")), 0);
    QCOMPARE(MsgBoxSeam::last().text, QStringLiteral("请确认是否删除所选的数据"));
    QCOMPARE(MsgBoxSeam::last().caption, QStringLiteral("确认删除"));
    QCOMPARE(MsgBoxSeam::last().flags, 289);
}

void tst_EquityTemplates::frameShowsBooksByCaptionAndPricesWithEightDecimals()
{
    QuoteHost host;
    Recording boxes;
    host.transport.answer(QStringLiteral("Gqhq_list"), quoteRows({quote("1234.12345678", 0)}));
    QWidget owner;
    TgqhqForm *frame = makeFrame(&owner);
    frame->RefreshList();

    DataSetModel *model = frame->DBGridEh1->dataModel();
    QCOMPARE(model->rowCount(), 1);
    // The workflow puts the state first and the maker and checker last.
    QCOMPARE(FrameDriver::ColumnTitles(frame), QStringLiteral("状态|账套|股权市场代码|股权市场名称|行情日期|行情价格|修改人|复核人"));
    // The record holds only the number 1000; the grid puts the book's caption in its place.
    QCOMPARE(model->displayText(0, 1), QStringLiteral("1000_测试账套一"));
    // Separators belong to the display alone. The add and edit requests carry the same kind of
    // price without them.
    QCOMPARE(model->displayText(0, 5), QStringLiteral("1,234.12345678"));
    QCOMPARE(frame->LookField(), QStringLiteral("L_ZTBH;D_HQRQ;VC_ZQDM"));
    // One value for each field named in LookField, the same shape as quoteKey() builds.
    QCOMPARE(frame->GetCurrentKey().count(), 3);
    QCOMPARE(frame->VerifyEnabled(), true);
    QCOMPARE(frame->FindEnabled(), false);
    QCOMPARE(frame->SortEnabled(), true);
    QCOMPARE(frame->property("acExcel").value<QAction *>()->text(), QStringLiteral("导出"));
    QCOMPARE(frame->property("acPrint").value<QAction *>()->text(), QStringLiteral("打印"));
}

void tst_EquityTemplates::importInstructionsListEveryColumn()
{
    QWidget owner;
    QuoteHost host;
    TgqhqForm *frame = makeFrame(&owner);
    int shown = 0;
    const QStringList lines = FrameDriver::ImportInstructions(frame, &shown);
    QCOMPARE(shown, 1);
    // The lines shown must be those of the frame's declaration, so a text changed there needs no
    // second change for the window.
    QCOMPARE(lines, frame->Decl().Instructions);
    QCOMPARE(lines.size(), 8);
    // Index 5 is the sixth line and describes the second column. value() gives an empty string if
    // the list is shorter, so the check fails without reading past the end.
    QCOMPARE(lines.value(5), QStringLiteral("第二字段：股权代码，格式如：GQ0001， 不可为空"));
}

QTEST_MAIN(tst_EquityTemplates)
#include "tst_templates.moc"
