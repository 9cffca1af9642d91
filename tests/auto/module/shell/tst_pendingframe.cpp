// 待复核 in the window over the module's categories and a scripted host: the
// list's rows, the filter line's document, and a row opened in its
// category's own dialog as that category's list opens it.
#include <module/wssgqcategories.h>
#include <shell/pendingframe.h>
#include <shell/wssgqwindow.h>

#include <controls/combobook.h>
#include <controls/datetimepicker.h>
#include <controls/modalseam.h>
#include <controls/qvcontrols.h>
#include <controls/repexport.h>
#include <framework/dbgridmodel.h>
#include <hostintf/dllinterface.h>
#include <kit/categorydialog.h>
#include <kit/categoryframe.h>
#include <support/framedriver.h>
#include <support/msgboxrecording.h>
#include <support/scriptedhost.h>
#include <values/datetime.h>

#include <QComboBox>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QtTest>

#include <memory>

namespace {

// One name serves for scripting the answer, reading the last request and counting the loads, so
// the tests cannot drift apart on which call they watch.
const QString kPending = QStringLiteral("Wssgq_PendingList");

Variant day(int y, int m, int d)
{
    return Variant::fromDate(EncodeDate(y, m, d));
}

// Three pending changes: a quote the user may verify, his own trade (grey),
// and a change of a category the tree has no list for.
QString pendingRows()
{
    // Values are matched to fields by position, 17 in each row. The quote is identified by date
    // and code with a null L_BH, the trades by L_BH 42 and 43 with null date and code. l_kfh is 0
    // in the second row only, the one expected to be grey.
    return ScriptedTransport::recordsetXml(
        {{"l_ywlb", ftInteger}, {"l_ztbh", ftInteger}, {"vc_ztmc", ftVarWChar, 50}, {"vc_code", ftVarWChar, 20},
         {"vc_name", ftVarWChar, 100}, {"vc_kind", ftVarWChar, 4}, {"vc_makers", ftVarWChar, 100},
         {"vc_maker_ids", ftVarWChar, 50}, {"vc_time", ftVarWChar, 19}, {"vc_changes", ftVarWChar, 400},
         {"l_kfh", ftInteger}, {"vc_xgxh", ftVarWChar, 40}, {"l_xgbz", ftInteger}, {"L_ZTBH", ftInteger},
         {"D_HQRQ", ftDate}, {"VC_ZQDM", ftVarWChar, 20}, {"L_BH", ftInteger}},
        {{1106, 1000, "测试账套一", "GQ0001", "甲公司", "修改", "制单人", "1", "2019-12-27 10:00:00",
          "行情价格 1.25 → 1.30", 1, "s1", 2, 1000, day(2019, 12, 27), "GQ0001", Variant::null()},
         {1102, 1000, "测试账套一", "HT0001", "借款合同", "新增", "复核人", "2", "2019-12-27 11:00:00", "", 0, "s2", 1,
          1000, Variant::null(), Variant::null(), 42},
         {1104, 1000, "测试账套一", "HT0002", "合同", "新增", "制单人", "1", "2019-12-27 12:00:00", "", 1, "s3", 1, 1000,
          Variant::null(), Variant::null(), 43}});
}

// The desk's rows, and the two categories' lists and views of the same records.
struct DeskHost : ScriptedHost
{
    // The quote and trade repeat the keys of the first two pending rows, so a dialog opened from
    // either side finds the same record. The trade's VC_MAKER is 2, the user Desk signs in, which
    // makes it his own.
    DeskHost()
    {
        transport.answer(kPending, pendingRows());
        const QString quote = ScriptedTransport::recordsetXml(
            {{"L_ZTBH", ftInteger}, {"D_HQRQ", ftDate}, {"VC_ZQDM", ftVarWChar, 20}, {"l_xgbz", ftInteger},
             {"VC_MAKER", ftVarWChar, 20}},
            {{1000, day(2019, 12, 27), "GQ0001", 2, "1"}});
        const QString trade = ScriptedTransport::recordsetXml(
            {{"l_bh", ftInteger}, {"l_ztbh", ftInteger}, {"l_xgbz", ftInteger}, {"VC_MAKER", ftVarWChar, 20}},
            {{42, 1000, 1, "2"}});
        // List and view share one answer, because opening from a category loads its list first and
        // then asks for the record.
        for (const char *m : {"Gqhq_list", "Gqhq_View"})
            transport.answer(m, quote);
        for (const char *m : {"Gqmm_list", "Gqmm_View"})
            transport.answer(m, trade);
    }
};

// The window for user 2 on its first category, then on 待复核.
struct Desk
{
    // Declaration order matters: the host is built before the window that calls it and destroyed
    // after it.
    DeskHost host;
    MsgBoxSeam::ScopedRecording boxes;
    std::unique_ptr<TWssgq> window;

    Desk()
    {
        // The user is set before the window is built, so the window never works with another
        // user's id.
        SetCurrentUserID(2);
        window = std::make_unique<TWssgq>(WssgqCategories());
        window->InitializeTree();
        // Selecting the desk node brings its frame to the front; frame() below depends on that.
        window->TreeView1->setCurrentItem(window->DeskNode());
    }
    // Gives null while a frame of another class is in front, so use it only with the desk node
    // selected.
    TPendingFrame *frame() const { return qobject_cast<TPendingFrame *>(window->CurrentFrame()); }
    // Rows count from 0 here and record numbers from 1: goTo(2) sets record 3.
    void goTo(int row) const { frame()->DataSet()->SetRecNo(row + 1); }
};

// What a dialog shown by command was opened with: its mode and its view
// request; no dialog: mode 0.
struct Opened
{
    int mode = 0;
    QString view;
};

// Runs the command while a handler answers its dialogs. The handler is removed when this function
// returns, so the command has to show its dialog before it comes back.
Opened openedBy(ScriptedTransport &transport, const std::function<void()> &command)
{
    Opened opened;
    ModalSeam::ScopedHandler seam([&](QDialog *d) {
        // A dialog of another class is cancelled too but leaves mode 0 and an empty view.
        if (auto *dialog = qobject_cast<TCategoryDialog *>(d)) {
            opened.mode = dialog->OpenMode;
            // The view request is read while the dialog is up, and the method name comes from the
            // dialog's own declaration, so the same helper serves quotes and trades.
            opened.view = transport.lastParams(dialog->Decl().ViewMethod);
        }
        return int(mrCancel);
    });
    command();
    return opened;
}

} // namespace

// Every test builds its own Desk, so no filter, current row or recorded call carries over to the
// next one.
class tst_PendingFrame : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test, so the library directory and the message box
    // recording are set before any window exists.
    void initTestCase()
    {
        qputenv("WSSGQ_HOST_LIB_DIR", QByteArray(WSSGQ_TEST_HOST_LIB_DIR));
        MsgBoxSeam::setRecording(true);
    }

    // The columns under their titles, the category's caption from the
    // registry, and the rows the user may not verify grey and not verifiable.
    void listShowsEachChangeAndGreysWhatTheUserMayNotVerify()
    {
        Desk desk;
        TPendingFrame *frame = desk.frame();
        QVERIFY(frame);
        // The titles come joined by a bar, so one comparison covers their number, order and text.
        QCOMPARE(FrameDriver::ColumnTitles(frame), QStringLiteral("业务类别|账套|代码|名称|行情日期|修改类型|制作人|修改时间|修改内容"));
        const DataSetModel *model = frame->DBGridEh1->dataModel();
        QCOMPARE(model->rowCount(), 3);
        // The pending rows carry only the numbers 1106 and 1102; the captions shown have to be
        // looked up by them.
        QCOMPARE(model->displayText(0, 0), QStringLiteral("股权行情"));
        QCOMPARE(model->displayText(1, 0), QStringLiteral("买入"));
        QCOMPARE(model->displayText(0, 8), QStringLiteral("行情价格 1.25 → 1.30"));
        QCOMPARE(model->data(model->index(1, 2), Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
        // The verifiable row is checked as well, or a list that greyed every row would pass.
        QVERIFY(model->data(model->index(0, 2), Qt::ForegroundRole).value<QColor>() != QColor(Qt::gray));

        desk.goTo(0);
        // Update is called by hand after each move, so the enabled state is worked out for the row
        // just chosen and does not wait for an idle update.
        frame->acVerify->Update();
        QVERIFY(frame->acVerify->isEnabled());
        desk.goTo(1);
        frame->acVerify->Update();
        QVERIFY(!frame->acVerify->isEnabled());
        // Nothing is made, changed, deleted, copied or imported from here.
        for (QToolButton *b : {desk.window->btnAdd, desk.window->btnEdit, desk.window->btnDel, desk.window->btnUndo,
                               desk.window->btnCopy, desk.window->btnImport})
            QVERIFY(!b->isVisibleTo(desk.window.get()));
        // A hidden button says nothing about its action, so the actions are checked for being
        // disabled too.
        for (TAction *a : {desk.window->actCopy, desk.window->acImport}) {
            a->Update();
            QVERIFY(!a->isEnabled());
        }
        // Back on a category, its commands are there again.
        desk.window->TreeView1->setCurrentItem(desk.window->TreeView1->topLevelItem(1)->child(0)->child(0));
        // isVisibleTo tells whether the button would show if the window did. Desk does not call
        // show on the window, so plain isVisible would not do here.
        QVERIFY(desk.window->btnCopy->isVisibleTo(desk.window.get()));
        QVERIFY(desk.window->btnImport->isVisibleTo(desk.window.get()));
    }

    void filterLineBecomesTheListsAttributes_data()
    {
        QTest::addColumn<QString>("book");
        QTest::addColumn<int>("ywlb");
        QTest::addColumn<QString>("maker");
        QTest::addColumn<bool>("dated");
        QTest::addColumn<QString>("expected");
        // A 0 for the category and an empty maker mean that the box is left alone. An empty book
        // choice stays empty in this document, where a category's list sends two apostrophes.
        QTest::newRow("nothing chosen: everything")
            << "" << 0 << "" << false << "<param FundID=\"\" ywlb=\"\" maker=\"\" begin=\"\" end=\"\"/>";
        QTest::newRow("books and the public entry") << "0,1000,2001" << 0 << "" << false
                               << "<param FundID=\"0,1000,2001\" ywlb=\"\" maker=\"\" begin=\"\" end=\"\"/>";
        QTest::newRow("category") << "" << 11106 << "" << false
                                  << "<param FundID=\"\" ywlb=\"11106\" maker=\"\" begin=\"\" end=\"\"/>";
        QTest::newRow("maker") << "" << 0 << "1" << false
                               << "<param FundID=\"\" ywlb=\"\" maker=\"1\" begin=\"\" end=\"\"/>";
        // The test sets only the start; the end is the date the window has by itself over this
        // host. Dates carry dashes here, unlike the eight digits of a category's document.
        QTest::newRow("dates of the change")
            << "" << 0 << "" << true
            << "<param FundID=\"\" ywlb=\"\" maker=\"\" begin=\"2019-12-01\" end=\"2019-12-27\"/>";
        // Left as typed, the quote would end the maker attribute and the rest would read as a
        // second ywlb; escaped, the whole id stays one value.
        QTest::newRow("a maker id with markup is escaped")
            << "" << 0 << "7\" ywlb=\"1&<" << false
            << "<param FundID=\"\" ywlb=\"\" maker=\"7&quot; ywlb=&quot;1&amp;&lt;\" begin=\"\" end=\"\"/>";
    }
    void filterLineBecomesTheListsAttributes()
    {
        QFETCH(QString, book);
        QFETCH(int, ywlb);
        QFETCH(QString, maker);
        QFETCH(bool, dated);
        QFETCH(QString, expected);
        Desk desk;
        TWssgq *w = desk.window.get();
        QVERIFY(w->pnlDeskFilter->isVisibleTo(w));
        QVERIFY(!w->edtGqdm->isVisibleTo(w));
        QCOMPARE(w->ActiveBookSelector, w->cbbHQZT);
        w->ActiveBookSelector->SelectCodes(book);
        // The start is set for undated rows as well, which shows that begin stays empty until the
        // check box is clicked, whatever the picker holds.
        w->dtpKsrq->SetDateTime(EncodeDate(2019, 12, 1));
        if (ywlb)
            w->cbbDeskYwlb->setCurrentIndex(w->cbbDeskYwlb->findData(QString::number(ywlb)));
        if (!maker.isEmpty()) {
            // An id the box does not offer, such as the one with markup, is added first, since
            // findData would give -1 and select nothing.
            if (w->cbbDeskMaker->findData(maker) < 0)
                w->cbbDeskMaker->addItem(QStringLiteral("某人"), maker);
            w->cbbDeskMaker->setCurrentIndex(w->cbbDeskMaker->findData(maker));
        }
        // Each filter reloads the list: the last load carries them all.
        if (dated)
            w->cbxDeskDates->click();
        QCOMPARE(desk.host.transport.lastParams(kPending), expected);
    }

    void printNamesThePeriodOnlyWhenTheDatesFilter_data()
    {
        QTest::addColumn<bool>("dated");
        QTest::newRow("every date: no period") << false;
        QTest::newRow("by the date of the change") << true;
    }
    void printNamesThePeriodOnlyWhenTheDatesFilter()
    {
        QFETCH(bool, dated);
        Desk desk;
        if (dated)
            desk.window->cbxDeskDates->click();
        auto *print = qobject_cast<TRepPrintAction *>(desk.frame()->acPrint());
        QVERIFY(print);
        // The signal is emitted directly, so the period is filled in as for a print without
        // printing anything.
        emit print->aboutToPrint();
        // An invalid date stands for no period; begin and end must agree on it.
        QCOMPARE(print->BeginDate().isValid(), dated);
        QCOMPARE(print->EndDate().isValid(), dated);
    }

    void openingARowIsWhatItsCategorysListOpens_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<int>("mode");
        // The quote's maker is user 1, so user 2 gets the verify mode; the trade was made by user
        // 2 himself and opens for viewing.
        QTest::newRow("a quote to verify, 查看") << 0 << false << int(TCategoryDialog::omVerify);
        QTest::newRow("a quote to verify, double-click") << 0 << true << int(TCategoryDialog::omVerify);
        QTest::newRow("his own trade: view") << 1 << false << int(TCategoryDialog::omView);
    }
    // 查看 (or a double click) opens the row's category dialog in the mode the
    // row allows, with the very view request that category's list sends for
    // the record; the pending list reloads after it.
    void openingARowIsWhatItsCategorysListOpens()
    {
        QFETCH(int, row);
        QFETCH(bool, doubleClick);
        QFETCH(int, mode);
        Desk desk;
        desk.goTo(row);
        const int ywlb = desk.frame()->DataSet()->FindField(QStringLiteral("l_ywlb"))->Value().toInt();
        auto *category = qobject_cast<TCategoryListFrame *>(desk.window->CategoryFrame(ywlb));
        QVERIFY(category);
        // The category's list must be loaded before GetCurrentKey is asked; its scripted answer
        // holds just the one record, so that becomes the current row.
        category->RefreshList();
        const Opened fromList = openedBy(desk.host.transport, [&] {
            // The expected mode picks the callback the list would use: verifying and viewing are
            // separate handlers.
            const TEditNodeEvent open = mode == TCategoryDialog::omVerify ? category->OnVerifyNode : category->OnOpenNode();
            open(category->GetCurrentKey());
        });
        QCOMPARE(fromList.mode, mode);
        // Without this check two empty requests would compare equal below and prove nothing.
        QVERIFY(!fromList.view.isEmpty());

        // Forgets the calls made through the list, so the request and the count read below come
        // from the desk alone.
        desk.host.transport.clear();
        const Opened fromDesk = openedBy(desk.host.transport, [&] {
            if (doubleClick)
                desk.frame()->DataRowDoubleClicked();
            else
                desk.frame()->acOpen->Execute();
        });
        QCOMPARE(fromDesk.mode, mode);
        QCOMPARE(fromDesk.view, fromList.view);
        // One reload is expected although the dialog was answered with cancel.
        QCOMPARE(desk.host.transport.callCount(kPending), 1);
    }

    // A change of a category the tree has no list for opens nothing.
    void aRowWithoutItsCategorysListOpensNothing()
    {
        Desk desk;
        // The third row has category 1104, which is not among the module's fifteen; its l_kfh is
        // 1, as in the quote row that can be verified.
        desk.goTo(2);
        const Opened opened = openedBy(desk.host.transport, [&] { desk.frame()->acOpen->Execute(); });
        QCOMPARE(opened.mode, 0);
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(tst_PendingFrame)
#include "tst_pendingframe.moc"
