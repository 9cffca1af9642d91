// 修改历史 against a scripted host: the request a category's list and its
// dialog send for a record, the window's rows, and a failed read.
#include <kit/categorydialog.h>
#include <kit/categoryframe.h>
#include <kit/historywindow.h>
#include <module/wssgqcategories.h>
#include <shell/categoryregistry.h>

#include <controls/modalseam.h>
#include <framework/dbgridmodel.h>
#include <hostintf/dllinterface.h>
#include <hostintf/msgbox.h>
#include <support/framedriver.h>
#include <support/msgboxrecording.h>
#include <support/scriptedhost.h>
#include <values/datetime.h>

#include <QToolButton>
#include <QtTest>

namespace {

// Every list frame here is given this filter. Its begin, end and Verify never turn up in the
// expected history requests, so a request built from the filter instead of the record would be
// caught.
const QString kListDoc = QStringLiteral("<param FundID=\"1000\" ztbh=\"1000\" begin=\"20191201\" end=\"20191231\" gqdm=\"\" gqmc=\"\" Verify=\"1\" showzddrhq=\"1\" showsghq=\"1\"/>");

// Two history entries, the newer still without a verifier. The grid's row count is later compared
// with exactly 2, so adding an entry here means changing that check too.
QString historyRows()
{
    return ScriptedTransport::recordsetXml(
        {{"vc_time", ftVarWChar, 19}, {"l_user", ftInteger}, {"vc_user", ftVarWChar, 20}, {"vc_action", ftVarWChar, 4},
         {"vc_changes", ftVarWChar, 400}, {"vc_verifier", ftVarWChar, 20}, {"vc_verify_time", ftVarWChar, 19}},
        {{"2019-12-27 10:00:00", 1, "制单人", "修改", "行情价格 1.25 → 1.30", "", ""},
         {"2019-12-26 09:00:00", 1, "制单人", "新增", "行情价格 → 1.25", "复核人", "2019-12-26 11:00:00"}});
}

// One record of each kind of key: a quote (book, date, market code, here
// with characters to escape), a numbered trade and a numbered debt (whose
// view also carries its layout switch).
struct HistoryHost : ScriptedHost
{
    // The answers are registered on construction, so a HistoryHost has to exist before a frame is
    // made and refreshed.
    HistoryHost()
    {
        // The date is a real date value, not text: 27 December 2019 has to come out as
        // hqrq="20191227" in the request, and the code A"<B as A&quot;&lt;B.
        const QString quote = ScriptedTransport::recordsetXml(
            {{"L_ZTBH", ftInteger}, {"D_HQRQ", ftDate}, {"VC_ZQDM", ftVarWChar, 20}, {"l_xgbz", ftInteger}},
            {{1000, Variant::fromDate(EncodeDate(2019, 12, 27)), "A\"<B", 2}});
        // The trade and the debt share this row. Its l_bh of 42 becomes bh="42"; l_ztbh is present
        // too, yet the expected requests for numbered records leave it out.
        const QString numbered = ScriptedTransport::recordsetXml(
            {{"l_bh", ftInteger}, {"l_ztbh", ftInteger}, {"l_xgbz", ftInteger}}, {{42, 1000, 2}});
        // The views answer the list's row: enough for the dialog to show.
        for (const char *m : {"Gqhq_list", "Gqhq_View"})
            transport.answer(m, quote);
        for (const char *m : {"Gqmm_list", "Gqmm_View", "Zqjbxx_list", "Zqjbxx_View"})
            transport.answer(m, numbered);
        transport.answer("Wssgq_History", historyRows());
    }
};

// Builds the frame the registry holds for ywlb and loads it from the scripted list. The number
// must be a registered one, as the result of Find is dereferenced at once. Callers cast the result
// back to TCategoryListFrame to reach acHistory.
TBaseListFrame *listWithOneRow(QWidget *owner, int ywlb)
{
    const TCategoryRegistry registry = WssgqCategories();
    auto *frame = FrameDriver::Make<TCategoryListFrame>(registry.Find(ywlb)->Frame, owner, ywlb, 1, kListDoc);
    frame->RefreshList();
    return frame;
}

} // namespace

class tst_HistoryWindow : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, so that message boxes are recorded rather than left waiting
    // for a click.
    void initTestCase() { MsgBoxSeam::setRecording(true); }

    void listAndDialogAskForTheRecordsViewKeyWithItsCategory_data()
    {
        QTest::addColumn<int>("ywlb");
        QTest::addColumn<QString>("expected");
        QTest::newRow("equity quote: book, date, code, escaped")
            << 1106 << QStringLiteral("<param ywlb=\"1106\" ztbh=\"1000\" hqrq=\"20191227\" zqdm=\"A&quot;&lt;B\"/>");
        QTest::newRow("numbered: an equity buy") << 1102 << QStringLiteral("<param ywlb=\"1102\" bh=\"42\"/>");
        QTest::newRow("debt") << 11101 << QStringLiteral("<param ywlb=\"11101\" bh=\"42\" FBZQZQDMQFHY=\"1\"/>");
    }
    // The list's context menu and the dialog's header ask with the same
    // request: the view's, filled for the record, without its mode.
    void listAndDialogAskForTheRecordsViewKeyWithItsCategory()
    {
        QFETCH(int, ywlb);
        QFETCH(QString, expected);
        HistoryHost host;
        MsgBoxSeam::ScopedRecording boxes;
        QWidget owner;
        auto *frame = static_cast<TCategoryListFrame *>(listWithOneRow(&owner, ywlb));
        QVERIFY(frame->acHistory->isVisible());
        // Update runs the command's enable rule against the loaded row; isEnabled is read after it
        // so that it reflects that row.
        QVERIFY(frame->acHistory->Update());
        QVERIFY(frame->acHistory->isEnabled());

        // Starts at -1 so that a window that never appears fails the comparison with 2.
        int rows = -1;
        QString named;
        {
            // The handler stands in for the user at a modal dialog: it reads the window while it
            // exists and cancels it. The enclosing block removes it before the second handler is
            // installed.
            ModalSeam::ScopedHandler seam([&](QDialog *d) {
                if (auto *window = qobject_cast<THistoryWindow *>(d)) {
                    rows = window->DBGridEh1->dataModel()->rowCount();
                    named = window->LabelDesc->text();
                }
                return int(mrCancel);
            });
            frame->acHistory->Execute();
        }
        QCOMPARE(rows, 2);
        // The window names the list and the record, as its row shows it.
        QCOMPARE(named, ywlb == 1106 ? frame->Decl().Title + QStringLiteral("：A\"<B") : frame->Decl().Title);
        QCOMPARE(host.transport.lastParams("Wssgq_History"), expected);

        // Without this, the comparison after the dialog could be met by the request the list sent
        // just before.
        host.transport.clear();
        bool headerShown = false;
        {
            // The click inside the handler can bring a further dialog through this same seam. One
            // that is not a TCategoryDialog skips the cast branch and is simply cancelled, so the
            // nesting ends there.
            ModalSeam::ScopedHandler seam([&](QDialog *d) {
                if (auto *dialog = qobject_cast<TCategoryDialog *>(d)) {
                    // The button may be null, hence the first test. isVisibleTo asks whether it
                    // would show once the dialog does, so the answer does not depend on the dialog
                    // being on screen.
                    headerShown = dialog->btnHistory && dialog->btnHistory->isVisibleTo(dialog);
                    if (headerShown)
                        dialog->btnHistory->click();
                }
                return int(mrCancel);
            });
            frame->OpenRecordAt(frame->GetCurrentKey(), TCategoryDialog::omVerify);
        }
        // Checked before the request, so that a missing button is told apart from a wrong request.
        QVERIFY(headerShown);
        QCOMPARE(host.transport.lastParams("Wssgq_History"), expected);
    }

    void dialogHeaderOffersHistoryWhereTheRecordExists_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("offered");
        QTest::newRow("view") << int(TCategoryDialog::omView) << true;
        QTest::newRow("edit") << int(TCategoryDialog::omEdit) << true;
        QTest::newRow("verify") << int(TCategoryDialog::omVerify) << true;
        QTest::newRow("copy: a record not yet made") << int(TCategoryDialog::omCopy) << false;
    }
    // Uses the quote category alone and varies the open mode; the button is inspected but not
    // clicked, so no history is requested here.
    void dialogHeaderOffersHistoryWhereTheRecordExists()
    {
        QFETCH(int, mode);
        QFETCH(bool, offered);
        HistoryHost host;
        MsgBoxSeam::ScopedRecording boxes;
        QWidget owner;
        auto *frame = static_cast<TCategoryListFrame *>(listWithOneRow(&owner, 1106));
        bool shown = false;
        ModalSeam::ScopedHandler seam([&](QDialog *d) {
            if (auto *dialog = qobject_cast<TCategoryDialog *>(d))
                shown = dialog->btnHistory && dialog->btnHistory->isVisibleTo(dialog);
            return int(mrCancel);
        });
        frame->OpenRecordAt(frame->GetCurrentKey(), mode);
        QCOMPARE(shown, offered);
    }

    // A failed read is the host's words under the list's caption; no window.
    void failedReadIsReportedAndNoWindowShown()
    {
        HistoryHost host;
        // Overrides the answer the host's constructor gave for this one method. The list methods
        // still answer, so the frame loads its row and the failure comes from the history read
        // itself.
        host.transport.fail("Wssgq_History", -1, QStringLiteral("没有权限"));
        MsgBoxSeam::ScopedRecording boxes;
        QWidget owner;
        auto *frame = static_cast<TCategoryListFrame *>(listWithOneRow(&owner, 1102));
        int windows = 0;
        // Counts dialogs of any type, so zero means that nothing modal came up at all, not merely
        // no history window.
        ModalSeam::ScopedHandler seam([&](QDialog *) {
            ++windows;
            return int(mrCancel);
        });
        frame->acHistory->Execute();
        QCOMPARE(windows, 0);
        QCOMPARE(MsgBoxSeam::last().text, QStringLiteral("没有权限"));
        QCOMPARE(MsgBoxSeam::last().caption, QStringLiteral("获取数据错误"));
    }
};

// The test class is declared in a .cpp, so its moc output has to be included below for Q_OBJECT to
// link.
QTEST_MAIN(tst_HistoryWindow)
#include "tst_historywindow.moc"
