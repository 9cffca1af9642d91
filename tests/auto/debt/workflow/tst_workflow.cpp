// The debt quotes end to end through the navigation window: the tree, the
// filter bar's check boxes, the enable rules of automatic quotes, the
// dialogs and the import, against a scripted host; and the same road against
// the real store once it serves the debt quote methods.
#include "../debtquotehost.h"

#include <debt/ZqhqSet.h>
#include <debt/qvZqhqForm.h>
#include <module/wssgqcategories.h>
#include <shell/wssgqwindow.h>

#include <controls/combobook.h>
#include <controls/comboboxvalue.h>
#include <controls/currencyedit.h>
#include <controls/datetimepicker.h>
#include <controls/filedialogseam.h>
#include <controls/qvcontrols.h>
#include <recordset/recordset.h>
#include <services/pubutils.h>
#include <values/datetime.h>

#include <support/dialogdriver.h>
#include <support/msgboxrecording.h>
#include <support/sheetwriter.h>
#include <support/storehost.h>
#include <support/windowdriver.h>

#include <QTemporaryDir>
#include <QtTest>


namespace {

// The numbers are the user ids a session is opened with. A quote added by Maker stays pending and
// Maker cannot verify it, so a test of verification opens a second session as Checker.
enum User { Maker = 1, Checker = 2 };

// The window as the host makes it for a user, on 债权行情.
struct Session : WindowSession<TZqhqForm>
{
    explicit Session(int user) : WindowSession(user, 11106) {}

    // The names come out in the order of the table, not in the order of any toolbar, so an
    // expected string must follow it: a pending automatic quote gives "open,undo,verify". With
    // nothing enabled the result is an empty string.
    QString enabledCommands() const
    {
        // Copy is taken from the window and the other five actions from the frame. Adding or
        // moving an entry changes the strings that the tests compare against.
        const std::pair<const char *, TAction *> actions[] = {
            {"open", frame->acOpen}, {"edit", frame->acEdit}, {"del", frame->acDel}, {"copy", window->actCopy},
            {"undo", frame->acUndo}, {"verify", frame->acVerify},
        };
        QStringList on;
        for (const auto &[name, action] : actions)
            if (enabled(action))
                on << QString::fromLatin1(name);
        return on.join(QLatin1Char(','));
    }
};

using Fill = std::function<void(TZqhqSetFrm *)>;

// Runs a command whose dialog is filled and then confirmed with OK.
bool withDialog(const std::function<bool()> &command, const Fill &fill, int *result = nullptr)
{
    // An empty fill, written {} by the callers, confirms the dialog as it opened, which is how
    // verification is driven. The optional result pointer is handed on to confirm.
    return DialogDriver::run<TZqhqSetFrm>(command, DialogDriver::confirm<TZqhqSetFrm>(fill, result));
}

} // namespace

// The tests fall into two groups. Those on DebtQuoteHost script the list answers and compare the
// request text sent to the host; those on StoreHost send the same commands to a real store and
// read the outcome back from the data set. Each test makes its own host, message box recording and
// sessions, so no quote or recorded box is shared between tests.
class tst_DebtWorkflow : public QObject
{
    Q_OBJECT

private slots:
    // A dialog handler left behind by a test that stopped early would otherwise answer the next
    // test's dialogs.
    void init() { ModalSeam::clearHandler(); }

    void categoryShowsBothKindsAndItsFilterBar()
    {
        // The host is declared before the session. Locals are destroyed in reverse order, so the
        // host is still there while the window closes.
        DebtQuoteHost host;
        MsgBoxSeam::ScopedRecording boxes;
        Session s(Maker);
        QVERIFY(s.frame);
        QCOMPARE(s.window->ActiveBookSelector, s.window->cbbHQZT);
        QCOMPARE(s.window->lblGqdm->text(), QStringLiteral("债权市场代码"));
        // isHidden looks at the widget's own hidden state, so the check does not depend on the
        // window being on screen.
        QVERIFY(!s.window->cbxZddrhq->isHidden());
        // Both kinds on the first list.
        QVERIFY(host.transport.lastParams("Zqhq_list").contains(QStringLiteral("showzddrhq=\"1\" showsghq=\"1\"")));
        QCOMPARE(s.frame->DataSet()->RecordCount(), 2);
        // Both boxes start checked, so one click on each takes the two flags from 1 to 0. Only the
        // newest list request is compared, and it has to carry both changes.
        s.window->cbxZddrhq->click();
        s.window->cbxsghq->click();
        QVERIFY(host.transport.lastParams("Zqhq_list").contains(QStringLiteral("showzddrhq=\"0\" showsghq=\"0\"")));
        QVERIFY2(MsgBoxSeam::shown().isEmpty(), qPrintable(MsgBoxSeam::last().text));
    }

    // An automatic quote can be viewed (with its term and credibility) and,
    // while pending, verified or undone, but never edited, deleted or copied.
    void automaticQuotesAreViewAndVerifyOnly()
    {
        DebtQuoteHost host;
        MsgBoxSeam::ScopedRecording boxes;
        // The third argument is the pending state and the fourth the source, 0 for a hand quote
        // and 1 for an automatic one. The answer is set before the session opens because opening
        // already requests the list.
        host.transport.answer("Zqhq_list", DebtQuoteHost::quoteRows({DebtQuoteHost::quote("ZQ0001", "1.5", 0, 0),
                                                                     DebtQuoteHost::quote("ZQ0002", "99.5", 0, 1, "2.5", "AAA")}));
        {
            // The inner scope closes this session before the list answer is replaced below.
            Session s(Checker);
            s.window->show();
            QVERIFY(s.locate("ZQ0001") >= 0);
            // A verified hand quote offers the four maker commands but neither undo nor verify,
            // even to the checker.
            QCOMPARE(s.enabledCommands(), QStringLiteral("open,edit,del,copy"));
            QVERIFY(s.locate("ZQ0002") >= 0);
            QCOMPARE(s.enabledCommands(), QStringLiteral("open"));
            // The values are copied out while the dialog is open. The defaults differ from what is
            // expected, so the comparisons also fail if the dialog never appeared.
            struct Look { double term = 0; QString credibility; bool shown = false; } look;
            DialogDriver::run<TZqhqSetFrm>([&] { return s.frame->acOpen->Execute(); },
                                           DialogDriver::inspect<TZqhqSetFrm>([&](TZqhqSetFrm *d) {
                                               look = {d->edtdcq->Value(), d->edtkxd->text(), d->edtdcq->isVisible()};
                                           }));
            QCOMPARE(look.shown, true);
            QCOMPARE(look.term, 2.5);
            QCOMPARE(look.credibility, QStringLiteral("AAA"));
            // Viewing an automatic quote sends a request of its own, keyed by book, date, code and
            // credibility. The comparison covers the whole text, including letter case and
            // spacing, which differ between the requests in these tests.
            QCOMPARE(host.transport.lastParams("Zdgqhq_Item"),
                     QStringLiteral("<Param ztbh=\"1000\" hqrq=\"20191227\" zqdm=\"ZQ0002\" kxd=\"AAA\"/>"));
        }
        // Pending (by the maker): the checker verifies it with the key's first three parts.
        host.transport.answer("Zqhq_list", DebtQuoteHost::quoteRows({DebtQuoteHost::quote("ZQ0002", "99.5", 1, 1, "2.5", "AAA")}));
        // A new session is opened so that its first list already holds the pending row scripted
        // above.
        Session s(Checker);
        QVERIFY(s.locate("ZQ0002") >= 0);
        QCOMPARE(s.enabledCommands(), QStringLiteral("open,undo,verify"));
        QString caption;
        QVERIFY(withDialog([&] { return s.frame->acVerify->Execute(); },
                           [&](TZqhqSetFrm *d) { caption = d->windowTitle(); }));
        QCOMPARE(caption, QStringLiteral("债权行情信息_复核"));
        // The request repeats the source and credibility of the row, so a hand quote with the same
        // book, date and code is not the one addressed.
        QCOMPARE(host.transport.lastParams("Gqhq_Verify"),
                 QStringLiteral("<param  ztbh = \"1000\" hqrq=\"20191227\" zqdm=\"ZQ0002\" hqly=\"1\" kxd=\"AAA\"/>"));
        QVERIFY(MsgBoxSeam::shown().isEmpty());
    }

    void handQuotesAreAddedEditedAndDeletedThroughTheWindow()
    {
        DebtQuoteHost host;
        MsgBoxSeam::ScopedRecording boxes;
        Session s(Maker);
        // Opening the session has already listed the quotes. The record is cleared here so that
        // the count of one list call further down covers nothing but the reload after the add.
        host.transport.clear();
        QVERIFY(withDialog([&] { return s.enabled(s.frame->acAdd) && s.frame->acAdd->Execute(); },
                           [](TZqhqSetFrm *d) {
                               d->cbbGqdm->SetValue(QStringLiteral("ZQ0002"));
                               d->dtpHqrq->SetDate(EncodeDate(2019, 12, 30));
                               d->edtHqjg->SetValue(101.25);
                           }));
        // The date of 30 December 2019 travels as 20191230 and the price 101.25 as typed. The
        // blanks around the first equals sign are part of the compared text.
        QCOMPARE(host.transport.lastParams("Zqhq_Add"),
                 QStringLiteral("<param  ztbh = \"1000\" zqdm=\"ZQ0002\" hqrq=\"20191230\" hqjg=\"101.25\" Verify=\"1\"/>"));
        // Reloaded after the add once (the pending quotes outside the range
        // are counted from the store's pending list, not a second list).
        QCOMPARE(host.transport.callCount("Zqhq_list"), 1);

        // Commands work on the current row, and the add has just reloaded the list, so the row is
        // chosen again before the edit, and once more before the deletion.
        QVERIFY(s.locate("ZQ0001") >= 0);
        // Just the price is changed. The code ZQ0001 and the date 20191227 in the request come
        // from the row, and the price 2 is sent without decimals.
        QVERIFY(withDialog([&] { return s.frame->acEdit->Execute(); }, [](TZqhqSetFrm *d) { d->edtHqjg->SetValue(2); }));
        QCOMPARE(host.transport.lastParams("Zqhq_Edit"),
                 QStringLiteral("<param  ztbh = \"1000\" zqdm=\"ZQ0001\" hqrq=\"20191227\" hqjg=\"2\" Verify=\"1\"/>"));

        QVERIFY(s.locate("ZQ0001") >= 0);
        // The answer has to be queued first, because the confirmation box asks for it while
        // Execute is still running.
        MsgBoxSeam::setNextAnswer(IDOK);
        QVERIFY(s.frame->acDel->Execute());
        QCOMPARE(MsgBoxSeam::last().caption, QStringLiteral("确认删除"));
        QCOMPARE(host.transport.lastParams("Zqhq_Del"),
                 QStringLiteral("<Param ztbh=\"1000\" hqrq=\"20191227\" zqdm=\"ZQ0001\"  Verify=\"1\"/>"));
    }

    void windowImportNamesAnUnknownDebt()
    {
        DebtQuoteHost host;
        MsgBoxSeam::ScopedRecording boxes;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("debt quotes.xlsx"));
        // The headings take sheet row 1, so the two quotes are rows 2 and 3. ZQ9999 has no debt
        // behind it, which is why the report names row 3.
        QVERIFY(WriteSheet(file, {{"账套编号", "债权代码", "行情日期", "行情价格"},
                                     {"1000", "ZQ0001", "20200110", "1.5"},
                                     {"1000", "ZQ9999", "20200110", "1"}}));
        Session s(Maker);
        FileDialogSeam::clear();
        // The file name is queued before the command, since the import asks for it during Execute.
        FileDialogSeam::setNextFileName(file);
        QVERIFY(s.enabled(s.window->acImport));
        s.window->acImport->Execute();
        QCOMPARE(FileDialogSeam::lastCaption(), QStringLiteral("选择导入的债权行情信息的数据文件"));
        QCOMPARE(MsgBoxSeam::last().flags, 64);
        QCOMPARE(MsgBoxSeam::last().text, QStringLiteral("文件中共有2条记录，成功导入1条，导入失败1条，信息如下：\r\n"
                                                         "读取数据第3行出错：没有债权代码ZQ9999对应的债权信息"));
        // The last add is still the one for ZQ0001: the row with the unknown code was refused
        // while reading and sent no add.
        QCOMPARE(host.transport.lastParams("Zqhq_Add"),
                 QStringLiteral("<param  ztbh = \"1000\" zqdm=\"ZQ0001\" hqrq=\"20200110\" hqjg=\"1.5\" Verify=\"1\"/>"));
    }

    // The same road against the real store, with its demo debts ZQ0001 and
    // ZQ0002 in book 1000.
    void realStoreKeepsAMakersQuotePendingUntilVerified()
    {
        StoreHost host;
        QVERIFY2(host.open(), qPrintable(host.error));
        MsgBoxSeam::ScopedRecording boxes;
        {
            // The maker's session ends with this scope, so what the checker sees afterwards has
            // come from the store.
            Session maker(Maker);
            QVERIFY(withDialog([&] { return maker.frame->acAdd->Execute(); },
                               [](TZqhqSetFrm *d) {
                                   // No date is entered, so the quote is stored under the date the
                                   // dialog proposes.
                                   d->cbbGqdm->SetValue(QStringLiteral("ZQ0001"));
                                   d->edtHqjg->SetValue(1.25);
                               }));
            QVERIFY(maker.locate("ZQ0001") >= 0);
            // State 1 marks the quote as pending; verification below brings it to 0.
            QCOMPARE(maker.frame->DataSet()->FindField(QStringLiteral("L_XGBZ"))->AsInteger(), 1);
            QCOMPARE(maker.enabled(maker.frame->acVerify), false);
        }
        Session checker(Checker);
        QVERIFY(checker.locate("ZQ0001") >= 0);
        QString caption;
        QVERIFY(withDialog([&] { return checker.frame->acVerify->Execute(); },
                           [&](TZqhqSetFrm *d) { caption = d->windowTitle(); }));
        // The title for a newly added quote differs from the plain 复核 shown for the scripted
        // automatic quote.
        QCOMPARE(caption, QStringLiteral("债权行情信息_新增复核"));
        // Verifying may have reloaded the list, so the row is found again before its state is
        // read.
        QVERIFY(checker.locate("ZQ0001") >= 0);
        QCOMPARE(checker.frame->DataSet()->FindField(QStringLiteral("L_XGBZ"))->AsInteger(), 0);
        QVERIFY2(MsgBoxSeam::shown().isEmpty(), qPrintable(MsgBoxSeam::last().text));
    }
    // The store's automatic quotes of its day: the verified one can only be
    // viewed, with its term and credibility; the pending one is verified by
    // the checker from its own row.
    void realStoreAutomaticQuotesAreViewedAndVerified()
    {
        StoreHost host;
        QVERIFY2(host.open(), qPrintable(host.error));
        MsgBoxSeam::ScopedRecording boxes;
        Session checker(Checker);
        // Both ends of the range are set to the same day, which narrows the list to 27 December
        // 2019.
        checker.window->dtpKsrq->SetDateTime(EncodeDate(2019, 12, 27));
        checker.window->dtpJsrq->SetDateTime(EncodeDate(2019, 12, 27));
        // The code alone is not enough, as one code can have a hand quote and an automatic quote
        // on the same day. The values must stand in the same order as the field names, and the
        // credibility is Chinese text, hence fromUtf8.
        const auto locate = [&](const char *code, const char *credibility) {
            return checker.frame->DataSet()->Locate(QStringList{"VC_ZQDM", "l_hqly", "vc_kxd"},
                                                    Variant({Variant(code), Variant(1), Variant(QString::fromUtf8(credibility))}),
                                                    true);
        };
        QVERIFY(locate("ZQ0002", "高"));
        QCOMPARE(checker.enabledCommands(), QStringLiteral("open"));
        struct Look { double term = 0; QString credibility; } look;
        DialogDriver::run<TZqhqSetFrm>([&] { return checker.frame->acOpen->Execute(); },
                                       DialogDriver::inspect<TZqhqSetFrm>([&](TZqhqSetFrm *d) {
                                           look = {d->edtdcq->Value(), d->edtkxd->text()};
                                       }));
        QCOMPARE(look.term, 2.5);
        QCOMPARE(look.credibility, QStringLiteral("高"));

        QVERIFY(locate("ZQ0001", "中"));
        QCOMPARE(checker.enabledCommands(), QStringLiteral("open,undo,verify"));
        // Nothing is filled in: the dialog is confirmed with the values it took from the row.
        QVERIFY(withDialog([&] { return checker.frame->acVerify->Execute(); }, {}));
        QVERIFY(locate("ZQ0001", "中"));
        QCOMPARE(checker.frame->DataSet()->FindField(QStringLiteral("L_XGBZ"))->AsInteger(), 0);
        QVERIFY2(MsgBoxSeam::shown().isEmpty(), qPrintable(MsgBoxSeam::last().text));
    }

    // Each quote added becomes the current row, also when another was current.
    void realStoreMakesAQuoteJustAddedTheCurrentRow()
    {
        StoreHost host;
        QVERIFY2(host.open(), qPrintable(host.error));
        MsgBoxSeam::ScopedRecording boxes;
        Session maker(Maker);
        // The second pass adds ZQ0001 while ZQ0002 is current. A reload that merely went back to
        // the former row would fail there.
        for (const char *code : {"ZQ0002", "ZQ0001"}) {
            QVERIFY(withDialog([&] { return maker.frame->acAdd->Execute(); },
                               [code](TZqhqSetFrm *d) {
                                   d->cbbGqdm->SetValue(QString::fromLatin1(code));
                                   d->edtHqjg->SetValue(99.5);
                               }));
            // There is deliberately no locate before this line, because the current row itself is
            // under test. The source 0 on the next line rules out landing on an automatic quote of
            // the same code.
            QCOMPARE(maker.frame->DataSet()->FindField(QStringLiteral("VC_ZQDM"))->AsString(), QString::fromLatin1(code));
            QCOMPARE(maker.frame->DataSet()->FindField(QStringLiteral("l_hqly"))->AsInteger(), 0);
        }
        QVERIFY2(MsgBoxSeam::shown().isEmpty(), qPrintable(MsgBoxSeam::last().text));
    }

    // A hand-entered quote edited while the automatic quote of its day is
    // pending too: each is verified, or undone, as the one chosen.
    void realStoreTellsAPendingHandQuoteFromAPendingAutomaticOne()
    {
        StoreHost host;
        QVERIFY2(host.open(), qPrintable(host.error));
        MsgBoxSeam::ScopedRecording boxes;
        const auto atTheDemoDay = [](Session &s) {
            s.window->dtpKsrq->SetDateTime(EncodeDate(2019, 12, 27));
            s.window->dtpJsrq->SetDateTime(EncodeDate(2019, 12, 27));
        };
        // The source picks between the two quotes of ZQ0001: 0 is the hand quote, 1 the automatic
        // one.
        const auto locate = [](Session &s, int source) {
            return s.frame->DataSet()->Locate(QStringList{"VC_ZQDM", "l_hqly"}, Variant({Variant("ZQ0001"), Variant(source)}), true);
        };
        const auto field = [](Session &s, const char *name) {
            return s.frame->DataSet()->FindField(QString::fromLatin1(name))->AsString();
        };
        // A failing check in here marks the test as failed but returns from the lambda only, not
        // from the test that called it.
        const auto editPrice = [&](Session &s, double price) {
            QVERIFY(locate(s, 0));
            QVERIFY(withDialog([&] { return s.frame->acEdit->Execute(); },
                               [price](TZqhqSetFrm *d) { d->edtHqjg->SetValue(price); }));
        };
        {
            Session maker(Maker);
            atTheDemoDay(maker);
            editPrice(maker, 101.01);
        }
        {
            Session checker(Checker);
            atTheDemoDay(checker);
            // The hand quote goes first and the automatic one second. Each is found again after
            // its verification, so a state of 0 is known to belong to the quote that was chosen.
            for (const int source : {0, 1}) {
                QVERIFY(locate(checker, source));
                QVERIFY(withDialog([&] { return checker.frame->acVerify->Execute(); }, {}));
                QVERIFY(locate(checker, source));
                QCOMPARE(field(checker, "L_XGBZ"), QStringLiteral("0"));
            }
            // The loop ends on the automatic quote, so this reads its price: 100.05, untouched by
            // the edit. The hand quote, located next, holds the edited 101.01.
            QCOMPARE(field(checker, "EN_HQJG").toDouble(), 100.05);
            QVERIFY(locate(checker, 0));
            QCOMPARE(field(checker, "EN_HQJG").toDouble(), 101.01);
        }
        Session maker(Maker);
        atTheDemoDay(maker);
        // The verified price is 101.01 and the edit makes it 102. Undo has to bring back 101.01
        // with state 0, and leave the quote in the list.
        editPrice(maker, 102);
        QVERIFY(locate(maker, 0));
        QVERIFY(maker.frame->acUndo->Execute());
        QVERIFY(locate(maker, 0));
        QCOMPARE(field(maker, "L_XGBZ"), QStringLiteral("0"));
        QCOMPARE(field(maker, "EN_HQJG").toDouble(), 101.01);
        QVERIFY2(MsgBoxSeam::shown().isEmpty(), qPrintable(MsgBoxSeam::last().text));
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
QTEST_MAIN(tst_DebtWorkflow)
#include "tst_workflow.moc"
