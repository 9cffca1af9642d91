// The debt quote unit against a scripted host: the exact request texts, the
// dialog's modes and heights, the automatic quotes and the debt texts.
#include "../debtquotehost.h"

#include <debt/ZqhqSet.h>
#include <debt/qvZqhqForm.h>

#include <controls/combobook.h>
#include <controls/comboboxvalue.h>
#include <controls/currencyedit.h>
#include <controls/datetimepicker.h>
#include <controls/qvcontrols.h>
#include <controls/repexport.h>
#include <import/ImportInterfaceFrm.h>
#include <import/qvDataImportControl.h>
#include <values/datetime.h>
#include <workbook/workbook.h>

#include <support/dialogdriver.h>
#include <support/framedriver.h>
#include <support/msgboxrecording.h>

#include <QTemporaryDir>
#include <QtTest>

#include <support/sheetwriter.h>

namespace {

// makeFrame passes this document to the window when it is created. The "list" row expects the same
// text in the Zqhq_list request, so any rewriting of it on the way shows up.
const QString kListDoc = QStringLiteral("<param FundID=\"1000\" ztbh=\"1000\" begin=\"20191201\" end=\"20191231\" gqdm=\"\" gqmc=\"\" Verify=\"1\" showzddrhq=\"1\" showsghq=\"1\"/>");

using Fill = DialogDriver::Fill<TZqhqSetFrm>;
using DialogDriver::pressOK;

// Turns a function that only looks at the dialog into a Fill, so such a test does not have to
// return a dialog result of its own.
Fill inspect(std::function<void(TZqhqSetFrm *)> look)
{
    return DialogDriver::inspect<TZqhqSetFrm>(std::move(look));
}

bool runAdd(const Fill &fill)
{
    return DialogDriver::run<TZqhqSetFrm>([] { return ZqhqSet::AddRecord(1); }, fill);
}

// The mode numbers used in these tests are 1 for view, 2 for edit, 3 for verify and 4 for copy.
// Without a key the quote entered by hand is opened.
bool runOpen(int mode, const Fill &fill, const Variant &key = DebtQuoteHost::handKey())
{
    return DialogDriver::run<TZqhqSetFrm>([&] { return ZqhqSet::OpenRecord(1, key, mode); }, fill);
}

// The tests never delete the frame themselves: each passes a QWidget on its stack as the owner,
// which has to outlive the use of the frame.
TZqhqForm *makeFrame(QWidget *owner)
{
    return FrameDriver::Make<TZqhqForm>(qvZqhqForm::Create, owner, 11106, 1, kListDoc);
}

// isVisible is true only while the dialog itself is on screen, so this must be called from inside
// a Fill. One hidden control of the four is enough to make it false.
bool automaticRowsShown(const TZqhqSetFrm *d)
{
    return d->edtdcq->isVisible() && d->edtkxd->isVisible() && d->Label2->isVisible() && d->Label3->isVisible();
}

} // namespace

// Each test creates its own DebtQuoteHost, sets the answers or failures it needs, drives a dialog
// or the frame, and then checks the requests the host's transport recorded and the message boxes
// shown.
class tst_DebtTemplates : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        ModalSeam::clearHandler();
        // Several expected requests name book 1000, so the current book is set again before every
        // test and data row.
        SetCurrentAccountBook(QStringLiteral("1000"));
    }

    void everyRequestIsSentAsTheHostWritesIt_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("expected");

        // The two templates differ in details that count, because whole texts are compared: <param
        // or <Param, single or double spaces, and blanks around the equals sign of ztbh. %1 is the
        // code and %2 the price.
        const QString entry = QStringLiteral("<param  ztbh = \"1000\" zqdm=\"%1\" hqrq=\"20191227\" hqjg=\"%2\" Verify=\"1\"/>");
        const QString key = QStringLiteral("<Param ztbh=\"1000\" hqrq=\"20191227\" zqdm=\"%1\"  Verify=\"1\"/>");
        QTest::newRow("list load sends the window's document unchanged") << "list" << "Zqhq_list" << kListDoc;
        // Runs the same "add" as the next row but looks at another method: choosing the book in
        // the dialog asks for its debts before anything is saved.
        QTest::newRow("book change asks the debts of the book") << "add" << "Zqhq_GetZqdm" << "<Param ztbh=\"1000\" />";
        QTest::newRow("add") << "add" << "Zqhq_Add" << entry.arg("ZQ0002", "2.25");
        // The code A"<B has to arrive as A&quot;&lt;B; unescaped, its quote would end the
        // attribute early.
        QTest::newRow("add escapes the market code") << "add escaped" << "Zqhq_Add"
                                                     << "<param  ztbh = \"2001\" zqdm=\"A&quot;&lt;B\" hqrq=\"20191227\" hqjg=\"2.25\" Verify=\"1\"/>";
        QTest::newRow("a hand quote is read with Gqhq_View, Action Edit")
            << "edit" << "Gqhq_View" << "<Param ztbh=\"1000\" hqrq=\"20191227\" zqdm=\"ZQ0001\" Action=\"Edit\" Verify=\"1\"/>";
        QTest::newRow("edit sends the entry template") << "edit" << "Zqhq_Edit" << entry.arg("ZQ0001", "2.25");
        QTest::newRow("view of a hand quote, Action View")
            << "view" << "Gqhq_View" << "<Param ztbh=\"1000\" hqrq=\"20191227\" zqdm=\"ZQ0001\" Action=\"View\" Verify=\"1\"/>";
        // The automatic quote is read with the AAA of its key and without Action or Verify, unlike
        // the hand quote above.
        QTest::newRow("an automatic quote is read with Zdgqhq_Item and its credibility")
            << "view automatic" << "Zdgqhq_Item" << "<Param ztbh=\"1000\" hqrq=\"20191227\" zqdm=\"ZQ0002\" kxd=\"AAA\"/>";
        // The verify and the undo name the source and the credibility as
        // well: a hand-entered and an automatic quote of one day, or two
        // automatic ones, may be pending together.
        QTest::newRow("verify sends the first three key parts and the source")
            << "verify" << "Gqhq_Verify" << "<param  ztbh = \"1000\" hqrq=\"20191227\" zqdm=\"ZQ0001\" hqly=\"0\" kxd=\"\"/>";
        QTest::newRow("an automatic quote verified with Gqhq_Verify")
            << "verify automatic" << "Gqhq_Verify"
            << "<param  ztbh = \"1000\" hqrq=\"20191227\" zqdm=\"ZQ0002\" hqly=\"1\" kxd=\"AAA\"/>";
        // Nothing is typed before OK, so the 1.5 is the price of the quote that was opened, and
        // its date is carried over as well.
        QTest::newRow("copy adds the same key") << "copy" << "Zqhq_Add" << entry.arg("ZQ0001", "1.5");
        QTest::newRow("delete names three key parts") << "delete" << "Zqhq_Del" << key.arg("ZQ0001");
        QTest::newRow("undo names three key parts, the source and the credibility")
            << "undo" << "Zqhq_Undo"
            << "<Param ztbh=\"1000\" hqrq=\"20191227\" zqdm=\"ZQ0002\" hqly=\"1\" kxd=\"AAA\"  Verify=\"1\"/>";
    }

    void everyRequestIsSentAsTheHostWritesIt()
    {
        QFETCH(QString, action);
        QFETCH(QString, method);
        QFETCH(QString, expected);

        DebtQuoteHost host;
        MsgBoxSeam::ScopedRecording boxes;
        QWidget owner;
        // Returns a Fill for the given book and code. [=] copies the two pointers, which stay
        // valid because the callers pass string literals.
        const auto enter = [](const char *book, const char *code) {
            return [=](TZqhqSetFrm *d) {
                // The book comes before the code, because choosing it fetches the debts the code
                // box offers.
                d->cmbZT->SelectCodes(QString::fromLatin1(book));
                d->cbbGqdm->SetValue(QString::fromUtf8(code));
                d->dtpHqrq->SetDate(EncodeDate(2019, 12, 27));
                d->edtHqjg->SetValue(2.25);
                return pressOK(d);
            };
        };
        bool ok = true;
        if (action == "list") {
            makeFrame(&owner)->RefreshList();
        } else if (action == "add") {
            ok = runAdd(enter("1000", "ZQ0002"));
        } else if (action == "add escaped") {
            ok = runAdd(enter("2001", "A\"<B"));
        } else if (action == "edit") {
            ok = runOpen(2, [](TZqhqSetFrm *d) { d->edtHqjg->SetValue(2.25); return pressOK(d); });
        } else if (action == "view") {
            // The dialog is cancelled, for which OpenRecord answers false; the negation turns that
            // into the expected outcome.
            ok = !runOpen(1, [](TZqhqSetFrm *) { return int(mrCancel); });
        } else if (action == "view automatic") {
            ok = !runOpen(1, [](TZqhqSetFrm *) { return int(mrCancel); }, DebtQuoteHost::automaticKey());
            // An automatic quote must not be asked for with Gqhq_View as well, which the
            // comparison of the last Zdgqhq_Item request alone would not notice.
            QCOMPARE(host.transport.callCount("Gqhq_View"), 0);
        } else if (action == "verify") {
            ok = runOpen(3, pressOK);
        } else if (action == "verify automatic") {
            ok = runOpen(3, pressOK, DebtQuoteHost::automaticKey());
        } else if (action == "copy") {
            ok = runOpen(4, pressOK);
        } else if (action == "delete" || action == "undo") {
            TZqhqForm *frame = makeFrame(&owner);
            // Confirms the question the delete asks before it sends its request.
            MsgBoxSeam::setNextAnswer(IDOK);
            ok = action == "undo" ? frame->UndoRecord(DebtQuoteHost::automaticKey()) : frame->DeleteRecord(DebtQuoteHost::handKey());
        }
        QVERIFY2(ok, qPrintable(action));
        // lastParams is looked up by method, so other requests the action sent in between do not
        // disturb the comparison.
        QCOMPARE(host.transport.lastParams(method), expected);
    }

    // Captions, read-only controls and the height of each mode; only viewing
    // an automatic quote shows its remaining term and credibility.
    void modesPrepareCaptionsControlsAndHeight_data()
    {
        QTest::addColumn<int>("mode");          // 0: AddRecord
        QTest::addColumn<bool>("automatic");
        // Reaches the dialog only through the Gqhq_View answer set in the test, so it has no
        // effect on the rows for automatic quotes, which are read with Zdgqhq_Item.
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("description");
        // One digit per control in the order given, 1 for read-only. "11101" in edit mode leaves
        // only the price open, "00001" in add and copy leaves everything open but the name.
        QTest::addColumn<QString>("readOnly");  // cmbZT, cbbGqdm, dtpHqrq, edtHqjg, edtGqmc
        QTest::addColumn<bool>("extraRows");
        QTest::addColumn<int>("height");

        // The height is the top of the last visible box plus a margin: 179 + 64 = 243 for a new
        // quote, and 179 + 74 = 253 in the other modes that end at the price.
        QTest::newRow("add: edtHqjg + 64") << 0 << false << 0 << "债权行情信息_新建" << "维护债权行情信息" << "00001" << false << 179 + 64;
        QTest::newRow("view of a hand quote: edtHqjg + 74")
            << 1 << false << 0 << "债权行情信息_查看" << "维护债权行情信息" << "11111" << false << 179 + 74;
        // The two extra rows move the last box from 179 to 239, so the dialog becomes 60 higher:
        // 239 + 74 = 313 instead of 253.
        QTest::newRow("view of an automatic quote: edtkxd + 74")
            << 1 << true << 0 << "债权行情信息_查看" << "维护债权行情信息" << "11111" << true << 239 + 74;
        QTest::newRow("edit fixes the key") << 2 << false << 0 << "债权行情信息_编辑" << "维护债权行情信息" << "11101" << false << 253;
        // Verify sends only the key: nothing can be typed (every control read-only).
        QTest::newRow("verify of a pending add") << 3 << false << 1 << "债权行情信息_新增复核" << "复核债权行情信息" << "11111" << false << 253;
        // Verifying hides the term and the credibility again, so the height is the 253 of a hand
        // quote, and the caption is the plain 复核 although the state column says 1.
        QTest::newRow("verify of an automatic quote, no version captions")
            << 3 << true << 1 << "债权行情信息_复核" << "复核债权行情信息" << "11111" << false << 253;
        QTest::newRow("copy") << 4 << false << 0 << "债权行情信息_复制" << "复制债权行情信息" << "00001" << false << 253;
    }

    void modesPrepareCaptionsControlsAndHeight()
    {
        QFETCH(int, mode);
        QFETCH(bool, automatic);
        QFETCH(int, state);
        QFETCH(QString, caption);
        QFETCH(QString, description);
        QFETCH(QString, readOnly);
        QFETCH(bool, extraRows);
        QFETCH(int, height);

        DebtQuoteHost host;
        MsgBoxSeam::ScopedRecording boxes;
        // The state given here decides the caption when a hand quote is verified: 1 leads to 新增复核.
        host.transport.answer("Gqhq_View", DebtQuoteHost::quoteRows({DebtQuoteHost::quote("ZQ0001", "1.5", state, 0)}));
        int shown = 0;
        const Fill look = inspect([&](TZqhqSetFrm *d) {
            // Counted because the checks live in the lambda: if the dialog never opened, none of
            // them would run and the test would pass without the comparison at the end.
            ++shown;
            QCOMPARE(d->windowTitle(), caption);
            QCOMPARE(d->LabelDesc->text(), description);
            QString actual;
            for (QWidget *w : QList<QWidget *>{d->cmbZT, d->cbbGqdm, d->dtpHqrq, d->edtHqjg, d->edtGqmc})
                actual += w->property("ReadOnly").toBool() ? '1' : '0';
            QCOMPARE(actual, readOnly);
            QCOMPARE(automaticRowsShown(d), extraRows);
            QCOMPARE(d->size(), QSize(408, height));
            QCOMPARE(d->Label1->text(), QStringLiteral("债权市场代码＊"));
            QCOMPARE(d->Label9->text(), QStringLiteral("债权市场名称"));
            QCOMPARE(d->edtHqjg->x(), 144);
            QCOMPARE(d->Label1->x(), 56);
            // A new quote has no loaded values to compare.
            if (mode == 0)
                return;
            QCOMPARE(d->cbbGqdm->GetValue(), automatic ? QStringLiteral("ZQ0002") : QStringLiteral("ZQ0001"));
            QCOMPARE(d->edtGqmc->text(), automatic ? QStringLiteral("示例债权二") : QStringLiteral("示例债权一"));
            QCOMPARE(d->edtHqjg->Value(), automatic ? 99.5 : 1.5);
            // Also checked when verifying, where these two boxes are hidden: their values are
            // loaded all the same.
            if (automatic) {
                QCOMPARE(d->edtdcq->Value(), 2.5);
                QCOMPARE(d->edtkxd->text(), QStringLiteral("AAA"));
            }
        });
        if (mode == 0)
            runAdd(look);
        else
            runOpen(mode, look, automatic ? DebtQuoteHost::automaticKey() : DebtQuoteHost::handKey());
        QCOMPARE(shown, 1);
        QVERIFY(MsgBoxSeam::shown().isEmpty());
    }

    void remainingTermKeepsFourDecimalsUpTo999_9999()
    {
        DebtQuoteHost host;
        TZqhqSetFrm d;
        // The form is not opened through the driver here, so FormCreate, which prepares the boxes,
        // is called by hand.
        d.FormCreate(&d);
        QCOMPARE(d.edtdcq->DecimalPlaces(), 4);
        QCOMPARE(d.edtdcq->maxLength(), 8);
        // 1234.5 is above the limit and is cut to 999.9999. That value has three digits, the point
        // and four decimals, which is exactly the maximum length of 8.
        d.edtdcq->SetValue(1234.5);
        QCOMPARE(d.edtdcq->Value(), 999.9999);
        QCOMPARE(d.edtkxd->maxLength(), 100);
    }

    void pendingEditOfAHandQuoteComparesBothVersions()
    {
        DebtQuoteHost host;
        MsgBoxSeam::ScopedRecording boxes;
        // Two rows for one quote: state 0 with the old price 1.5 and state 2 with the changed
        // price 2.75. The second row makes the dialog a comparison of versions instead of a plain
        // verify.
        host.transport.answer("Gqhq_View", DebtQuoteHost::quoteRows({DebtQuoteHost::quote("ZQ0001", "1.5", 0, 0),
                                                                     DebtQuoteHost::quote("ZQ0001", "2.75", 2, 0)}));
        runOpen(3, inspect([&](TZqhqSetFrm *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("债权行情信息_修改复核"));
            QVERIFY(d->VerifyPanel->isVisible());
            // The changed version is shown first, with the price and its label marked because 1.5
            // and 2.75 differ. RadioButton1 switches to the old one.
            QCOMPARE(d->edtHqjg->Value(), 2.75);
            QCOMPARE(d->edtHqjg->FontColor(), 255);
            QCOMPARE(d->Label4->FontColor(), 255);
            d->RadioButton1->click();
            QCOMPARE(d->edtHqjg->Value(), 1.5);
        }));
        // A failing QCOMPARE leaves only the lambda it stands in, so the outcome is checked once
        // more in the test function itself.
        QVERIFY(!QTest::currentTestFailed());
    }

    void automaticQuoteAnswers_data()
    {
        QTest::addColumn<QString>("answer");    // "fail" or the text
        QTest::addColumn<bool>("shown");
        QTest::newRow("failure: the host's words, not shown") << "fail" << false;
        QTest::newRow("not a recordset: not shown") << "no recordset" << false;
    }

    void automaticQuoteAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(bool, shown);
        DebtQuoteHost host;
        MsgBoxSeam::ScopedRecording boxes;
        // "fail" is a mark for the test and makes the host refuse the call; any other text is sent
        // back as the host's answer.
        if (answer == "fail")
            host.transport.fail("Zdgqhq_Item", -1, QStringLiteral("读取失败"));
        else
            host.transport.answer("Zdgqhq_Item", answer);
        int seen = 0;
        double price = -1;
        // The Fill would answer mrOk, so a false result means that the dialog was not opened at
        // all, which seen confirms.
        const bool result = runOpen(1, [&](TZqhqSetFrm *d) {
            ++seen;
            price = d->edtHqjg->Value();
            return int(mrOk);
        }, DebtQuoteHost::automaticKey());
        QCOMPARE(seen, shown ? 1 : 0);
        if (shown)
            QCOMPARE(price, 0.0);
        QCOMPARE(result, shown);
        // Only a failure reported by the host brings a message, with the host's own words. An
        // answer that is no recordset ends without one.
        QCOMPARE(MsgBoxSeam::shown().size(), answer == "fail" ? 1 : 0);
        if (answer == "fail")
            QCOMPARE(MsgBoxSeam::last().text, QStringLiteral("读取失败"));
    }

    void inputChecksNameTheDebt_data()
    {
        QTest::addColumn<QString>("book");
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("message");
        // Each row breaks a single rule and keeps the other values valid, so the message can come
        // only from the check the row is about.
        QTest::newRow("no book") << "" << "ZQ0001" << 1.0 << "账套不能为空";
        QTest::newRow("no market code") << "1000" << "" << 1.0 << "债权代码不能为空";
        QTest::newRow("price 0") << "1000" << "ZQ0001" << 0.0 << "行情价格不能为0";
        // A price below 0 has its own message, apart from the one for 0, and -0.01 lies just under
        // the border.
        QTest::newRow("a price below 0") << "1000" << "ZQ0001" << -0.01 << "行情价格不能小于0";
    }

    void inputChecksNameTheDebt()
    {
        QFETCH(QString, book);
        QFETCH(QString, code);
        QFETCH(double, price);
        QFETCH(QString, message);
        DebtQuoteHost host;
        MsgBoxSeam::ScopedRecording boxes;
        runAdd(inspect([&](TZqhqSetFrm *d) {
            d->cmbZT->SelectCodes(book);
            d->cbbGqdm->SetValue(code);
            d->edtHqjg->SetValue(price);
            // mrNone means that OK was refused and the dialog stays open with what was typed.
            QCOMPARE(pressOK(d), int(mrNone));
        }));
        QCOMPARE(host.transport.callCount("Zqhq_Add"), 0);
        QCOMPARE(MsgBoxSeam::last().text, message);
        QCOMPARE(MsgBoxSeam::last().flags, 48);
    }

    void hostFailuresAreReportedWithTheirTitleAndFlag_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("flags");
        QTest::newRow("list load") << "list" << "Zqhq_list" << "获取数据错误" << 16;
        QTest::newRow("delete") << "delete" << "Zqhq_Del" << "删除失败" << 48;
        // An empty caption is expected here, not left out: undo and add report the host's words
        // without a title.
        QTest::newRow("undo is untitled") << "undo" << "Zqhq_Undo" << "" << 48;
        QTest::newRow("add is untitled") << "add" << "Zqhq_Add" << "" << 48;
        // The caption is the window title the dialog has in edit mode.
        QTest::newRow("edit is titled with the caption") << "edit" << "Zqhq_Edit" << "债权行情信息_编辑" << 16;
        QTest::newRow("verify") << "verify" << "Gqhq_Verify" << "复核失败" << 48;
    }

    void hostFailuresAreReportedWithTheirTitleAndFlag()
    {
        QFETCH(QString, action);
        QFETCH(QString, method);
        QFETCH(QString, caption);
        QFETCH(int, flags);
        DebtQuoteHost host;
        MsgBoxSeam::ScopedRecording boxes;
        // Only the method under test fails, so what the dialog reads beforehand still succeeds and
        // the message comes from the step named in the row.
        host.transport.fail(method, -1, QStringLiteral("主机拒绝"));
        QWidget owner;
        TZqhqForm *frame = makeFrame(&owner);
        const Fill tryOk = [](TZqhqSetFrm *d) {
            // A price other than 0 is needed, since the input check would otherwise stop the add
            // before the host is asked.
            d->edtHqjg->SetValue(3);
            const int result = pressOK(d);
            // After the host's refusal the dialog would stay open, so mrNone is turned into a
            // cancel to end it.
            return result == mrNone ? int(mrCancel) : result;
        };
        bool changed = false;
        if (action == "list") {
            frame->RefreshList();
        } else if (action == "delete") {
            // The delete needs its question confirmed, or it would never reach the failing
            // request.
            MsgBoxSeam::setNextAnswer(IDOK);
            changed = frame->DeleteRecord(DebtQuoteHost::handKey());
        } else if (action == "undo") {
            changed = frame->UndoRecord(DebtQuoteHost::handKey());
        } else {
            changed = action == "add" ? runAdd(tryOk) : runOpen(action == "edit" ? 2 : 3, tryOk);
        }
        QCOMPARE(changed, false);
        QCOMPARE(MsgBoxSeam::last().text, QStringLiteral("主机拒绝"));
        QCOMPARE(MsgBoxSeam::last().caption, caption);
        QCOMPARE(MsgBoxSeam::last().flags, flags);
    }

    void frameShowsTheDebtColumnsAndAFiveElementKey()
    {
        DebtQuoteHost host;
        MsgBoxSeam::ScopedRecording boxes;
        QWidget owner;
        TZqhqForm *frame = makeFrame(&owner);
        frame->RefreshList();
        DataSetModel *model = frame->DBGridEh1->dataModel();
        QCOMPARE(FrameDriver::ColumnTitles(frame),
                 QStringLiteral("状态|账套|债权市场代码|债权市场名称|行情日期|行情价格|待偿期|可信度|修改人|复核人"));
        QCOMPARE(frame->FindColumn("en_dcq", false)->Width(), 98);
        QCOMPARE(frame->FindColumn("vc_kxd", false)->Width(), 100);
        // Row and column count from 0: row 1 is the automatic quote and column 5 the price, after
        // state, book, code, name and date.
        QCOMPARE(model->displayText(1, 5), QStringLiteral("99.5"));
        // The five fields that identify a row, in the order of the key parts read below.
        // Semicolons and commas both stand as separators, and the text is compared as it is.
        QCOMPARE(frame->LookField(), QStringLiteral("L_ZTBH;D_HQRQ;VC_ZQDM,l_hqly,vc_kxd"));
        // Moves to the automatic quote, whose source 1 and credibility AAA fill the last two key
        // parts.
        frame->DataSet()->Last();
        const Variant key = frame->GetCurrentKey();
        QCOMPARE(key.count(), 5);
        QCOMPARE(key.at(3).toInt(), 1);
        QCOMPARE(key.at(4).toString(), QStringLiteral("AAA"));
        QCOMPARE(frame->actExcel->Title(), QStringLiteral("债权行情信息"));
        QCOMPARE(frame->actPrint->Title(), QStringLiteral("债权行情信息"));
    }

    void importInstructionsNameTheDebt()
    {
        DebtQuoteHost host;
        QWidget owner;
        // The text describes four columns and a start at the second row, which is what the import
        // test below relies on. The empty entries are lines of the instructions as well.
        QCOMPARE(FrameDriver::ImportInstructions(makeFrame(&owner)), (QStringList{
                            "",
                            "自动导入功能支持导入债权行情信息",
                            "",
                            "EXCEL文件---从第二行开始读取数据",
                            "第一字段：账套编号，格式如：1000, 不可为空",
                            "第二字段：债权代码，格式如：ZQ0001， 不可为空",
                            "第三字段：行情日期，格式如：20191227",
                            "第四字段：行情价格，格式如：1.00，不可为空",
                        }));
    }

    // Columns 1 to 4, as the equity quotes; an unknown debt names itself.
    void importReadsFourColumnsAndNamesAnUnknownDebt()
    {
        DebtQuoteHost host;
        MsgBoxSeam::ScopedRecording boxes;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("debts.xlsx"));
        // The first row is the heading and is not imported. The first data row has a fifth cell, a
        // term of 3, which must be ignored; each later row has one error of its own.
        const QList<QStringList> rows = {{"账套编号", "债权代码", "行情日期", "行情价格", "待偿期"},
                                         {"1000", "ZQ0001", "20200110", "1.5", "3"},
                                         {"1000", "ZQ9999", "20200110", "1"},
                                         {"", "ZQ0001", "20200110", "1"},
                                         {"1000", "ZQ0001", "20200111", "-1.5"}};
        QVERIFY(WriteSheet(path, rows));

        // A bad row does not stop the import: its error is collected and the next row is read.
        const ImportOutcome outcome = TImportControl::ImportFile(ZqhqSet::ImportDialog(), 1, path);
        // The numbers are sheet rows with the heading counted, so ZQ9999, the second data row, is
        // reported as row 3.
        QCOMPARE(outcome.errors, (QStringList{"读取数据第3行出错：没有债权代码ZQ9999对应的债权信息",
                                              "读取数据第4行出错：账套不能为空",
                                              "读取数据第5行出错：行情价格不能小于0"}));
        QCOMPARE(outcome.imported, 1);
        // The last request sent is that of the first data row, so none of the three faulty rows
        // after it reached the host. It has no attribute for the term.
        QCOMPARE(host.transport.lastParams("Zqhq_Add"),
                 QStringLiteral("<param  ztbh = \"1000\" zqdm=\"ZQ0001\" hqrq=\"20200110\" hqjg=\"1.5\" Verify=\"1\"/>"));
    }
};

QTEST_MAIN(tst_DebtTemplates)
#include "tst_templates.moc"
