// The equity quotes end to end: the navigation window, the quote frame and
// dialog, and the real store with its maker/checker workflow.
#include <support/storehost.h>

#include <equity/GqhqSet.h>
#include <equity/qvGqhqForm.h>
#include <module/wssgqcategories.h>
#include <shell/wssgqwindow.h>

#include <support/dialogdriver.h>
#include <support/msgboxrecording.h>
#include <support/windowdriver.h>

#include <controls/combobook.h>
#include <controls/comboboxvalue.h>
#include <controls/currencyedit.h>
#include <controls/filedialogseam.h>
#include <controls/modalseam.h>
#include <controls/qvcontrols.h>
#include <controls/widgetmsgbox.h>
#include <framework/adodataset.h>
#include <hostintf/msgbox.h>
#include <recordset/recordset.h>
#include <services/pubutils.h>
#include <values/datetime.h>

#include <QtTest>

#include <functional>

namespace {

// These numbers go both to Session and to host->call, and the store records them as the maker of a
// quote. They must differ, since the host refuses a verification by the user who made the change.
enum User { Maker = 1, Checker = 2 };

using Boxes = MsgBoxSeam::ScopedRecording;

// The window as the host makes it for a user, on the quote category.
struct Session : WindowSession<TgqhqForm>
{
    explicit Session(int user) : WindowSession(user, 1106) {}

    // Reads the current record, so locate the quote first. The tests meet 0 for a verified quote,
    // 1 for a pending add, 2 for a pending edit and 3 for a pending delete.
    int state() const { return frame->DataSet()->FindField(QStringLiteral("L_XGBZ"))->AsInteger(); }
    double price() const { return frame->DataSet()->FindField(QStringLiteral("EN_HQJG"))->AsFloat(); }
    // Asks the grid's model for the foreground of column 1, so it sees the colour the grid is
    // given rather than painted pixels. Take the row from locate after the last change.
    QColor textColor(int row) const
    {
        DataSetModel *model = frame->DBGridEh1->dataModel();
        return model->data(model->index(row, 1), Qt::ForegroundRole).value<QColor>();
    }
};

// With WSSGQ_RENDER_DIR set, the widget is saved there as name.png for
// looking at.
void render(QWidget *widget, const char *name)
{
    const QString dir = qEnvironmentVariable("WSSGQ_RENDER_DIR");
    if (!dir.isEmpty())
        widget->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QLatin1String(".png"));
}

using Fill = std::function<void(TGqhqSetFrm *)>;

// Runs a command whose dialog is filled and then confirmed with OK; the
// dialog's result is reported through result.
bool withDialog(const std::function<bool()> &command, const Fill &fill, int *result = nullptr)
{
    // The fill runs while the dialog is open, before OK is pressed. The return value is the
    // command's own, so a refused save shows as false here, while result tells whether the dialog
    // closed.
    return DialogDriver::run<TGqhqSetFrm>(command, DialogDriver::confirm<TGqhqSetFrm>(fill, result));
}

// Both entry and key take their date from here, so a quote added with one is found again with the
// other.
QString today()
{
    return qvDateToStr(GetWorkingDate());
}

// The price is passed as text. entry("GQ0001", "1.5") gives zqdm="GQ0001" and hqjg="1.5" with
// today's hqrq. The three-value arg fills all places in one pass, so a value is never searched for
// further place markers.
QString entry(const QString &code, const QString &price)
{
    return QStringLiteral("<param  ztbh = \"1000\" zqdm=\"%1\" hqrq=\"%2\" hqjg=\"%3\" Verify=\"1\"/>").arg(code, today(), price);
}

// Names the quote without its price. The places are swapped compared with entry: %1 is the date
// and %2 the code.
QString key(const QString &code)
{
    return QStringLiteral("<param  ztbh = \"1000\" hqrq=\"%1\" zqdm=\"%2\"/>").arg(today(), code);
}

} // namespace

class tst_EquityWorkflow : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Every test function gets its own store, so quotes left pending by one test cannot reach
        // the next.
        host = std::make_unique<StoreHost>();
        QVERIFY2(host->open(), qPrintable(host->error));
        // The modal handler outlives a single test, so it is dropped here, or a dialog of this
        // test could be answered by an earlier one.
        ModalSeam::clearHandler();
    }
    void cleanup() { host.reset(); }

    void makersAddStaysPendingUntilAnotherUserVerifiesIt();
    void pendingEditComparesThePriceAndUndoRestoresIt();
    void copyOfAQuoteIsRefusedByTheHostAndDeleteWaitsForVerification();
    void windowImportsAWorkbookThatLibreOfficeWrote();
    void aQuoteJustAddedIsTheCurrentRow();

private:
    // Sessions are locals of the test functions, so their windows are gone before cleanup releases
    // the store they work on.
    std::unique_ptr<StoreHost> host;
};

void tst_EquityWorkflow::makersAddStaysPendingUntilAnotherUserVerifiesIt()
{
    // Declared ahead of the session and so destroyed after it, which keeps message boxes recorded
    // while the window closes too.
    Boxes boxes;
    {
        Session maker(Maker);
        QVERIFY(maker.frame);
        QCOMPARE(maker.frame->VerifyFlag, 1);
        // Nothing quoted today yet: the frame's own export and print are off.
        maker.window->show();
        // Enabled states are worked out by the action updates. Without this call, and the one
        // after the add, the checks would read the state from before the change.
        RunActionUpdates();
        QCOMPARE(maker.frame->acExcel()->isEnabled(), false);
        QCOMPARE(maker.frame->acPrint()->isEnabled(), false);
        QVERIFY(withDialog([&] { return maker.enabled(maker.frame->acAdd) && maker.frame->acAdd->Execute(); },
                           [](TGqhqSetFrm *d) {
                               d->cbbGqdm->SetValue(QStringLiteral("GQ0002"));
                               d->edtHqjg->SetValue(1.25);
                           }));
        const int row = maker.locate(QStringLiteral("GQ0002"));
        QVERIFY(row >= 0);
        QCOMPARE(maker.state(), 1);
        QCOMPARE(maker.textColor(row), QColor(Qt::red));
        QCOMPARE(maker.price(), 1.25);
        RunActionUpdates();
        QCOMPARE(maker.frame->acExcel()->isEnabled(), true);

        // The maker may not verify: the window's rule disables it, and the
        // host refuses the request all the same.
        QCOMPARE(maker.enabled(maker.frame->acVerify), false);
        QCOMPARE(maker.enabled(maker.frame->acUndo), true);
        QCOMPARE(maker.enabled(maker.frame->acDel), false);
        // Calls the dialog directly, as the disabled action would stop the request before it
        // reached the host.
        QCOMPARE(withDialog([&] { return GqhqSet::OpenRecord(1, maker.frame->GetCurrentKey(), 3); }, [](TGqhqSetFrm *) {}), false);
        QCOMPARE(MsgBoxSeam::last().caption, QStringLiteral("复核失败"));
        QVERIFY(!MsgBoxSeam::last().text.isEmpty());
    }
    {
        // The maker's window is closed by now, but the store is the same, so the pending add is
        // there for the second user.
        Session checker(Checker);
        QVERIFY(checker.locate(QStringLiteral("GQ0002")) >= 0);
        QCOMPARE(checker.enabled(checker.frame->acVerify), true);
        QString caption;
        QVERIFY(withDialog([&] { return checker.frame->acVerify->Execute(); },
                           [&](TGqhqSetFrm *d) {
                               // The title is copied out because the dialog can only be asked
                               // while the command is running.
                               caption = d->windowTitle();
                               render(d, "gqhq_verify");
                           }));
        QCOMPARE(caption, QStringLiteral("股权行情信息_新增复核"));
        const int row = checker.locate(QStringLiteral("GQ0002"));
        QCOMPARE(checker.state(), 0);
        QCOMPARE(checker.textColor(row), QColor(Qt::black));
    }
}

void tst_EquityWorkflow::pendingEditComparesThePriceAndUndoRestoresIt()
{
    Boxes boxes;
    // Adds and verifies through the host without a window, so the edit below starts from a
    // verified price of 1.5.
    QCOMPARE(host->call(Maker, "Gqhq_Add", entry("GQ0001", "1.5")), 0);
    QCOMPARE(host->call(Checker, "Gqhq_Verify", key("GQ0001")), 0);

    Session maker(Maker);
    QVERIFY(maker.locate(QStringLiteral("GQ0001")) >= 0);
    QVERIFY(withDialog([&] { return maker.frame->acEdit->Execute(); },
                       [](TGqhqSetFrm *d) { d->edtHqjg->SetValue(2.75); }));
    QVERIFY(maker.locate(QStringLiteral("GQ0001")) >= 0);
    QCOMPARE(maker.state(), 2);
    QCOMPARE(maker.price(), 2.75);
    maker.window->resize(1069, 535);
    maker.window->show();
    render(maker.window.get(), "gqhq_list_pending");

    // Opening the pending edit again shows both versions, the price marked.
    struct Look { bool panel = false; int boxColor = 0; int labelColor = 0; int codeColor = 0; bool codeReadOnly = false; } look;
    withDialog([&] { return maker.frame->acEdit->Execute(); }, [&](TGqhqSetFrm *d) {
        render(d, "gqhq_compare");
        // The values are kept and compared afterwards, because a failing QCOMPARE in here would
        // only leave the lambda, not the test.
        look = {d->VerifyPanel->isVisible(), d->edtHqjg->FontColor(), d->Label4->FontColor(), d->cbbGqdm->FontColor(),
                d->cbbGqdm->ReadOnly()};
        // Cancelling keeps the pending 2.75 in place for the undo below to take back.
        d->BBtnCancel->click();
    });
    QCOMPARE(look.panel, true);
    QCOMPARE(look.boxColor, 255);
    QCOMPARE(look.labelColor, 255);
    // The edit changed only the price, so the code must not carry the price's mark.
    QVERIFY(look.codeColor != 255);
    QCOMPARE(look.codeReadOnly, true);

    QCOMPARE(maker.enabled(maker.frame->acUndo), true);
    // Undo runs without a dialog and brings back the verified version: state 2 becomes 0 and the
    // price goes from 2.75 to 1.5.
    QVERIFY(maker.frame->acUndo->Execute());
    QVERIFY(maker.locate(QStringLiteral("GQ0001")) >= 0);
    QCOMPARE(maker.state(), 0);
    QCOMPARE(maker.price(), 1.5);
    QVERIFY(MsgBoxSeam::shown().isEmpty());
}

void tst_EquityWorkflow::copyOfAQuoteIsRefusedByTheHostAndDeleteWaitsForVerification()
{
    Boxes boxes;
    QCOMPARE(host->call(Maker, "Gqhq_Add", entry("GQ0001", "3")), 0);
    QCOMPARE(host->call(Checker, "Gqhq_Verify", key("GQ0001")), 0);
    QString duplicate;
    // The host's refusal text is kept, to prove below that the dialog shows the user the same
    // words.
    QVERIFY(host->call(Maker, "Gqhq_Add", entry("GQ0001", "3"), &duplicate) < 0);

    Session maker(Maker);
    QVERIFY(maker.locate(QStringLiteral("GQ0001")) >= 0);
    // Starts at a value other than mrNone, so the check below cannot pass unless the dialog
    // reported a result.
    int result = -1;
    QString caption;
    QCOMPARE(withDialog([&] { return maker.frame->CopyRecord(); },
                        [&](TGqhqSetFrm *d) { caption = d->windowTitle(); }, &result),
             false);
    QCOMPARE(caption, QStringLiteral("股权行情信息_复制"));
    QCOMPARE(result, int(mrNone)); // the dialog stays open
    QCOMPARE(MsgBoxSeam::last().text, duplicate);
    QCOMPARE(MsgBoxSeam::last().flags, 48);

    // The answer has to be set beforehand, as the confirmation is asked and answered inside
    // Execute.
    MsgBoxSeam::setNextAnswer(IDOK);
    QVERIFY(maker.frame->acDel->Execute());
    QCOMPARE(MsgBoxSeam::last().caption, QStringLiteral("确认删除"));
    // The row is still listed: the delete is only pending, and the quote cannot be edited
    // meanwhile.
    QVERIFY(maker.locate(QStringLiteral("GQ0001")) >= 0);
    QCOMPARE(maker.state(), 3);
    QCOMPARE(maker.enabled(maker.frame->acEdit), false);
}

// The window's 导入 over a workbook saved by LibreOffice from a CSV: the
// valid row becomes a pending add, the others are reported in the summary.
void tst_EquityWorkflow::windowImportsAWorkbookThatLibreOfficeWrote()
{
    const QString file = QFINDTESTDATA("quotes_libreoffice.xlsx");
    QVERIFY(!file.isEmpty());
    Boxes boxes;
    Session maker(Maker);
    FileDialogSeam::clear();
    // Set before the import for the same reason: the file is asked for inside Execute.
    FileDialogSeam::setNextFileName(file);
    QVERIFY(maker.enabled(maker.window->acImport));
    maker.window->acImport->Execute();
    QCOMPARE(FileDialogSeam::asked(), 1);
    QCOMPARE(MsgBoxSeam::last().flags, 64);
    // One import and two failures make up the 3 records. The failure in row 3 does not stop row 4
    // from being read.
    QCOMPARE(MsgBoxSeam::last().text, QStringLiteral("文件中共有3条记录，成功导入1条，导入失败2条，信息如下：\r\n"
                                                     "读取数据第3行出错：账套不能为空\r\n"
                                                     "读取数据第4行出错：没有股权代码GQ9999对应的股权信息"));
    QString xml, error;
    // Asks the store itself rather than the grid. The date is fixed, not today(), because it
    // belongs to the imported quote.
    QCOMPARE(host->store->call(Maker, QStringLiteral("Gqhq_View"),
                               QStringLiteral("<Param ztbh=\"1000\" hqrq=\"20191231\" zqdm=\"GQ0002\" Action=\"Edit\" Verify=\"1\"/>"),
                               xml, error),
             0);
    const RecordsetPtr rs = recordsetFromXml(xml);
    QVERIFY(rs && rs->recordCount() == 1);
    rs->moveFirst();
    QCOMPARE(rs->value(QStringLiteral("l_xgbz")).toInt(), 1);
    // The maker is the session's user number as text, so the import was booked under Maker.
    QCOMPARE(rs->value(QStringLiteral("VC_MAKER")).toString(), QStringLiteral("1"));
    QCOMPARE(rs->value(QStringLiteral("EN_HQJG")).toDouble(), 2.5);
}

// Each quote added becomes the current row, also when another was current.
void tst_EquityWorkflow::aQuoteJustAddedIsTheCurrentRow()
{
    Boxes boxes;
    Session maker(Maker);
    // On the second pass GQ0002 is current, so the selection has to move to GQ0001.
    for (const char *code : {"GQ0002", "GQ0001"}) {
        QVERIFY(withDialog([&] { return maker.frame->acAdd->Execute(); },
                           [code](TGqhqSetFrm *d) {
                               d->cbbGqdm->SetValue(QString::fromLatin1(code));
                               d->edtHqjg->SetValue(2.5);
                           }));
        QCOMPARE(maker.frame->DataSet()->RecordCount() > 0, true);
        // There is deliberately no locate before this, since it would move to the row and hide a
        // wrong selection.
        QCOMPARE(maker.frame->DataSet()->FindField(QStringLiteral("VC_ZQDM"))->AsString(), QString::fromLatin1(code));
    }
    QVERIFY2(MsgBoxSeam::shown().isEmpty(), qPrintable(MsgBoxSeam::last().text));
}

// The moc include below is needed because a class with Q_OBJECT is declared in a source file.
QTEST_MAIN(tst_EquityWorkflow)
#include "tst_workflow.moc"
