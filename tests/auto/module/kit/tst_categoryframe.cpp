// The category list frame built from a small declaration of the test's own:
// the grid, the list load, the record events, the key's requests, the
// questions before a change, the window's frame commands and the factory.
#include <kit/categoryframe.h>

#include <controls/combobook.h>
#include <controls/filedialogseam.h>
#include <controls/modalseam.h>
#include <controls/qvcontrols.h>
#include <controls/repexport.h>
#include <import/ImportInterfaceFrm.h>
#include <import/qvDataImportControl.h>
#include <kit/categorydialog.h>
#include <kit/listrange.h>
#include <values/datetime.h>
#include <workbook/workbook.h>

#include <support/framedriver.h>
#include <support/msgboxrecording.h>
#include <support/scriptedhost.h>
#include <support/sheetwriter.h>

#include <QMenu>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

// A filter document without begin and end, so frames loaded with it have no date range to announce
// against. Its Verify attribute stays "1" whatever workflow flag a test passes to the frame, which
// the factory test relies on.
const QString kDoc = QStringLiteral("<param FundID=\"1000\" ztbh=\"1000\" Verify=\"1\"/>");

// What the dialog unit was asked.
struct Unit
{
    QStringList calls;   // "add 1", "open 1 T01 2"
    // What both record callbacks return. False plays the part of a cancelled dialog, and then no
    // saved date is noted.
    bool answer = true;
    // Raised by the constructor of TTestDialog, so a test can tell that the declared dialog was
    // really made before it was refused.
    int dialogsMade = 0;
    Variant newKey;      // the record an add or a copy made, as the unit gives it
    QDate savedDay;      // the date of the record a save made, as a dialog notes it
};
// Global because the declaration's callbacks capture nothing and have to reach it. init() replaces
// it before each test and each data row, so no recorded call or prepared key leaks from one row to
// the next.
Unit unit;

// Deliberately a plain QObject without IImportTarget, so an import started with it is refused. The
// refusal message contains this class name, so renaming the class changes the text that the import
// test compares.
class TTestDialog : public QObject
{
    Q_OBJECT
public:
    TTestDialog() { ++unit.dialogsMade; }
};

// Returned by value: the form classes below each take a copy and change only the members they
// test, and the rest keeps the values given here.
TListDecl testDecl()
{
    TListDecl d;
    //           field     title    width  cells            display format  books
    d.Columns = {
        {"L_ZTBH", "账套",   120, Qt::AlignLeft,   {},         TBookColumn::BooksAndGroups},
        {"vc_dm",  "代码",    80},
        {"d_rq",   "日期",    90, Qt::AlignCenter},
        {"en_je",  "金额",    90, {},              "#,##0.00"},
        {"l_ss",   "所属",    90, {},              {},         TBookColumn::Books},
    };
    // Fixes the order of the key parts, which is not the column order: the book is part 0, the
    // date part 1 and the code part 2. OpenRecord and the key templates depend on this order. The
    // case differs from the declared columns, so fields have to be found regardless of case.
    d.LookField = QStringLiteral("L_ZTBH;D_RQ;VC_DM");
    d.ListMethod = QStringLiteral("Test_list");
    d.DeleteMethod = QStringLiteral("Test_Del");
    d.UndoMethod = QStringLiteral("Test_Undo");
    // Filled with the key parts in LookField order and then the workflow flag. The row from
    // listXml() with flag 1 gives ztbh 1000, rq 20240315, dm T01 and Verify 1.
    d.KeyTemplate = QStringLiteral("<Param ztbh=\"%s\" rq=\"%s\" dm=\"%s\" Verify=\"%d\"/>");
    // Has to agree with the template: three placeholders for key parts, with the last %d left for
    // the workflow flag.
    d.KeyParts = 3;
    d.Title = QStringLiteral("测试信息");
    d.Instructions = {QString(), QStringLiteral("第一字段：账套编号")};
    // The new key is handed over even when the answer is false. The cancelled rows need that, as
    // they check that the frame ignores a key from a dialog that was not accepted.
    d.AddRecord = [](int verify, Variant &newKey) {
        unit.calls << QStringLiteral("add %1").arg(verify);
        newKey = unit.newKey;
        // A date is noted only for an accepted save, which is what keeps a cancelled add silent. A
        // test that leaves savedDay alone passes an invalid QDate here.
        if (unit.answer)
            TSavedDates::Note(QStringLiteral("D_RQ"), unit.savedDay);
        return unit.answer;
    };
    // Logs the flag, the code and the mode. A three-part key is an array whose part 2 is the code,
    // giving for example "open 1 T01 2"; a one-field key is no array and is logged whole.
    d.OpenRecord = [](int verify, const Variant &key, int mode, Variant &newKey) {
        unit.calls << QStringLiteral("open %1 %2 %3").arg(verify).arg(key.isArray() ? key.at(2).toString() : key.toString()).arg(mode);
        // Only a copy makes a record, so the other modes hand back null and the frame has no new
        // row to look for.
        newKey = mode == TCategoryDialog::omCopy ? unit.newKey : Variant::null();
        // Viewing and verifying save nothing, so only an accepted edit or copy notes a date.
        if (unit.answer && (mode == TCategoryDialog::omEdit || mode == TCategoryDialog::omCopy))
            TSavedDates::Note(QStringLiteral("D_RQ"), unit.savedDay);
        return unit.answer;
    };
    d.ImportDialog = ImportDialogOf<TTestDialog>();
    // The field whose saved dates are held against the filter's range. The callbacks note it as
    // D_RQ and the import as d_rq, and both have to be matched with this name.
    d.RangeField = QStringLiteral("d_rq");
    // Counts declared columns only. The workflow's state column comes in front of them, so the
    // grid itself reports three frozen columns.
    d.FrozenColumns = 2;
    return d;
}

// An import target whose rows are a date each (column 1), every one added
// as a category dialog adds it.
class TDatedRows : public QObject, public IImportTarget
{
    Q_OBJECT
    Q_INTERFACES(IImportTarget)
public:
    void SetImportMode(int) override {}
    // Reading starts at the first row, so a sheet for this target has no heading row and every
    // line in it counts as a record.
    int GetStartRow() override { return 1; }
    QString GetCaption() override { return QStringLiteral("测试信息"); }
    bool ReadRow(QStringList &, const Workbook &, int) override { return true; }
    bool ImportRow(QStringList &, const Workbook &Sheet, int Row) override
    {
        // Turns the cell text, such as 20240305, into a date and notes it, just as an accepted
        // dialog does. The count of rows outside the range is built from these notes.
        TSavedDates::Note(QStringLiteral("d_rq"), DateTimeToDate(qvStrToDateTime(Sheet.cells(Row, 1), 0)));
        return true;
    }
};

class TDatedImportForm : public TCategoryListFrame
{
    Q_OBJECT
public:
    explicit TDatedImportForm(QWidget *owner) : TCategoryListFrame(declOf(), owner) {}

private:
    // Static because it runs in the initializer of the base class, before this object exists. The
    // declOf() functions of the other forms are static for the same reason.
    static TListDecl declOf()
    {
        TListDecl d = testDecl();
        d.ImportDialog = ImportDialogOf<TDatedRows>();
        return d;
    }
};

// The filter bar's document with March 2024 as its range.
const QString kMarch = QStringLiteral("<param FundID=\"1000\" ztbh=\"1000\" begin=\"20240301\" end=\"20240331\" Verify=\"1\"/>");
const QString kEveryDate = QStringLiteral("<param FundID=\"1000\" ztbh=\"1000\" begin=\"\" end=\"\" Verify=\"1\"/>");

// The last notice a frame gave: text, from, to.
struct Notices
{
    // The frame is the context object, so the connection ends with it. The lambda writes through
    // this object, which therefore has to outlive any notice the frame may still give. Notices
    // given before construction are not seen, so where a test creates it decides which reloads
    // count.
    explicit Notices(TCategoryListFrame *frame)
    {
        QObject::connect(frame, &TCategoryListFrame::RangeNotice, frame,
                         [this](const QString &text, const QDate &from, const QDate &to) {
                             ++count;
                             last = {text, from, to};
                         });
    }
    int count = 0;
    // Starts as an empty text with two invalid dates, which is what rows expecting no notice
    // compare with. Each signal overwrites it, so a notice with an empty text wipes the one
    // before.
    std::tuple<QString, QDate, QDate> last;
};

class TTestForm : public TCategoryListFrame
{
    Q_OBJECT
public:
    explicit TTestForm(QWidget *owner) : TCategoryListFrame(testDecl(), owner) {}
};

// One asking before an undo too, both undo modes offered, one key field.
class TSingleKeyForm : public TCategoryListFrame
{
    Q_OBJECT
public:
    explicit TSingleKeyForm(QWidget *owner) : TCategoryListFrame(declOf(), owner) {}

private:
    static TListDecl declOf()
    {
        TListDecl d = testDecl();
        // This key field is in the recordset but not among the columns, so the key has to come
        // from the data set and not from what the grid shows.
        d.LookField = QStringLiteral("l_bh");
        // Both placeholders are numbers here: the first takes the key, the second the workflow
        // flag, giving bh 7 and Verify 1 for the row of listXml().
        d.KeyTemplate = QStringLiteral("<Param bh=\"%d\" Verify=\"%d\"/>");
        d.KeyParts = 1;
        // Having a question text is what makes an undo ask first. The base declaration has none
        // and sends its undo at once.
        d.UndoQuestion = QStringLiteral("请确认是否撤销所选的数据");
        d.UndoQuestionCaption = QStringLiteral("确认撤销");
        // Offering the second mode is what lets acUnVerify show once the workflow is on. With the
        // base declaration it stays hidden even then.
        d.VerifyModes = vmUndo | vmUnVerify;
        d.SortEnabled = false;
        return d;
    }
};

// An undo naming more of the key than the delete does.
class TLongerUndoForm : public TCategoryListFrame
{
    Q_OBJECT
public:
    explicit TLongerUndoForm(QWidget *owner) : TCategoryListFrame(declOf(), owner) {}

private:
    static TListDecl declOf()
    {
        TListDecl d = testDecl();
        // The delete stops after the book and the date. LookField still lists three fields, so the
        // current key keeps the code as its third part for the undo below.
        d.KeyTemplate = QStringLiteral("<Param ztbh=\"%s\" rq=\"%s\" Verify=\"%d\"/>");
        d.KeyParts = 2;
        // Set only where the undo differs. Without it the undo is filled from KeyTemplate, as the
        // key request tests show for the other forms.
        d.UndoKeyTemplate = QStringLiteral("<Param ztbh=\"%s\" rq=\"%s\" dm=\"%s\" Verify=\"%d\"/>");
        d.UndoKeyParts = 3;
        return d;
    }
};

// A dialog made with its argument (a direction).
class TDirectedDialog : public QObject
{
    Q_OBJECT
public:
    // There is no default constructor, so the factory made by ImportDialogOf has to carry the
    // argument until the dialog is created.
    explicit TDirectedDialog(bool isBuy) : IsBuy(isBuy) {}
    const bool IsBuy;
};

// One frame class for two categories: made with the category's Ywlb; its
// state column shows codes as captions.
class TPerCategoryForm : public TCategoryListFrame
{
    Q_OBJECT
public:
    // The parameter hides the member of the same name. That matters for declOf(Ywlb): the base
    // class is built before the member, so only the parameter holds a value at that point.
    TPerCategoryForm(QWidget *owner, int Ywlb) : TCategoryListFrame(declOf(Ywlb), owner), Ywlb(Ywlb) {}
    const int Ywlb;

private:
    static TListDecl declOf(int ywlb)
    {
        TListDecl d = testDecl();
        // A second column on l_ss, after the five declared ones, so the same value appears once as
        // a book and once as a caption. Codes and captions pair up by position: 2001 shows as 二号
        // and 7 as 七号.
        d.Columns << TListColumn{"l_ss", "状况", 60}.Codes({"2001", "7"}, {"二号", "七号"});
        // True for the category that makeFrame passes, so the test can see in the dialog that the
        // category reached the declaration.
        d.ImportDialog = ImportDialogOf<TDirectedDialog>(ywlb == 4242);
        return d;
    }
};

// Codes shown as captions (a host code list and fixed ones), a toolbar of
// its own and a widget below the grid.
class TToolbarForm : public TCategoryListFrame
{
    Q_OBJECT
public:
    explicit TToolbarForm(QWidget *owner) : TCategoryListFrame(declOf(), owner)
    {
        auto *menu = new QMenu(this);
        menu->addAction(QStringLiteral("复制"));
        // The menu has to be attached to the action itself; the toolbar button for the action then
        // offers it beside the plain click.
        acAdd->setMenu(menu);
        // A null entry becomes a separator, so these four actions and two nulls make the six
        // toolbar entries the test counts.
        bar = AddFrameToolBar({acOpen, nullptr, acAdd, acEdit, nullptr, actExcel});
        below = new QWidget(this);
        PlaceBelowGrid(below, 120);
    }
    QToolBar *bar;
    QWidget *below;

private:
    static TListDecl declOf()
    {
        TListDecl d = testDecl();
        // Replaces the inherited columns altogether. Behind the state column at index 0 these two
        // are at model indexes 1 and 2.
        d.Columns = {{"vc_dm", "币种", 70}, {"l_bz", "标志", 60}};
        // The captions come from the host and are shown together with the code, as in USD_美元. The
        // fixed list on the next column shows the caption alone.
        d.Columns[0].CodeListMethod = QStringLiteral("Get_Hqbzxx");
        // Paired with the captions in Picks by position, so both lists need the same length and
        // order: 1 is the second key and shows as 待复核.
        d.Columns[1].Keys = {QStringLiteral("0"), QStringLiteral("1")};
        d.Columns[1].Picks = {QStringLiteral("已复核"), QStringLiteral("待复核")};
        return d;
    }
};

// One row that holds more than the grid declares: l_bh serves as the one-field key and l_xgbz is
// never a declared column. The values have to follow the order of the field list, since nothing
// but position ties them together.
QString listXml()
{
    return ScriptedTransport::recordsetXml({{"L_ZTBH", ftInteger}, {"vc_dm", ftVarWChar, 20}, {"d_rq", ftDate},
                                            {"en_je", ftNumeric, 0, 18, 2}, {"l_ss", ftInteger}, {"l_bh", ftInteger},
                                            {"l_xgbz", ftInteger}},
                                           {{1000, "T01", Variant::fromDate(EncodeDate(2024, 3, 15)),
                                             Variant::fromDecimal(QStringLiteral("1234.5")), 2001, 7, 0}});
}

struct FrameHost : ScriptedHost
{
    FrameHost()
    {
        // The group joins the keys of a column declared with BooksAndGroups but not of one with
        // Books, which is how the two kinds are told apart in the grid test.
        setGroups({{9001, QStringLiteral("组一")}});
        transport.answer("Test_list", listXml());
        // Delete and undo return no rows, so an empty answer is enough for success. A test that
        // wants a refusal replaces it with fail() after the host is built.
        transport.answer("Test_Del", QString());
        transport.answer("Test_Undo", QString());
    }
};

template <class F = TTestForm>
F *makeFrame(QWidget *owner, int verify = 1)
{
    F *frame = FrameDriver::Make<F>(CreateCategoryFrame<F>, owner, 4242, verify, kDoc);
    frame->RefreshList();
    return frame;
}

} // namespace

class tst_CategoryFrame : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and every data row. A modal handler left behind
    // by one row would otherwise answer for the next.
    void init()
    {
        unit = Unit();
        ModalSeam::clearHandler();
    }

    void aFrameHasItsOwnToolbarCaptionsAndAWidgetBelow()
    {
        FrameHost host;
        // Set before the frame is made, because makeFrame loads the list at once and this form's
        // columns need these two fields.
        host.transport.answer("Test_list", ScriptedTransport::recordsetXml({{"vc_dm", ftVarWChar, 10}, {"l_bz", ftInteger}},
                                                                           {{"USD", 1}}));
        MsgBoxSeam::ScopedRecording boxes;
        QWidget owner;
        owner.resize(600, 500);
        auto *frame = makeFrame<TToolbarForm>(&owner);
        frame->resize(600, 500);
        // Positions are settled only once the widget is shown and its events are processed.
        // Without both steps the geometry checks below would compare sizes from before the layout.
        frame->show();
        QApplication::processEvents();
        DataSetModel *model = frame->DBGridEh1->dataModel();
        QCOMPARE(model->displayText(0, 1), QStringLiteral("USD_美元"));
        QCOMPARE(model->displayText(0, 2), QStringLiteral("待复核"));
        QCOMPARE(frame->bar->actions().size(), 6);
        QCOMPARE(frame->bar->actions().at(1)->isSeparator(), true);
        auto *add = qobject_cast<QToolButton *>(frame->bar->widgetForAction(frame->acAdd));
        QVERIFY(add);
        // In this mode a click on the button still adds, and only the arrow opens the menu. The
        // instant mode would take the plain click away.
        QCOMPARE(add->popupMode(), QToolButton::MenuButtonPopup);
        QCOMPARE(frame->bar->height(), 37);
        // Compared strictly, here and for the widget below, so that the three parts are stacked
        // without sharing a pixel row.
        QVERIFY(frame->bar->geometry().bottom() < frame->DBGridEh1->geometry().top());
        QVERIFY(frame->DBGridEh1->geometry().bottom() < frame->below->geometry().top());
        QCOMPARE(frame->below->height(), 120);
    }

    void gridAndSwitchesFollowTheDeclaration()
    {
        FrameHost host;
        MsgBoxSeam::ScopedRecording boxes;
        QWidget owner;
        TTestForm *frame = makeFrame(&owner);
        // The document goes to the host unchanged, with nothing added or reordered by the frame.
        QCOMPARE(host.transport.lastParams("Test_list"), kDoc);

        DataSetModel *model = frame->DBGridEh1->dataModel();
        // The frame adds three columns of its own: the state in front and two names at the end.
        // Declared column n is therefore at model index n when counted from 1.
        QCOMPARE(FrameDriver::ColumnTitles(frame), QStringLiteral("状态|账套|代码|日期|金额|所属|修改人|复核人"));
        QCOMPARE(model->displayText(0, 1), QStringLiteral("1000_测试账套一"));
        QCOMPARE(model->displayText(0, 4), QStringLiteral("1,234.50"));
        QCOMPARE(model->displayText(0, 5), QStringLiteral("2001_测试"));
        TColumnEh *book = frame->FindColumn("L_ZTBH", false);
        QCOMPARE(book->Width(), 120);
        QCOMPARE(book->Alignment(), Qt::Alignment(Qt::AlignLeft));
        // The list for books and groups holds the two books, then 0, then the group set up by
        // FrameHost. The Books column checked next holds only the two books.
        QCOMPARE(book->KeyList(), (QStringList{"1000", "2001", "0", "9001"}));
        QCOMPARE(frame->FindColumn("l_ss", false)->KeyList(), (QStringList{"1000", "2001"}));
        QCOMPARE(frame->FindColumn("d_rq", false)->Alignment(), Qt::Alignment(Qt::AlignCenter));
        QCOMPARE(frame->LookField(), QStringLiteral("L_ZTBH;D_RQ;VC_DM"));
        QCOMPARE(frame->GetCurrentKey().count(), 3);
        QCOMPARE(frame->FindEnabled(), false);
        QCOMPARE(frame->SortEnabled(), true);
        // The book and the code stay in view, after the workflow's state column.
        QCOMPARE(frame->DBGridEh1->FrozenCols(), 3);
        QCOMPARE(frame->VerifyEnabled(), true);
        QCOMPARE(frame->acUnVerify->isVisible(), false);
        // The two actions differ in type, and a braced list in a range loop needs a single one,
        // hence the casts to the shared base.
        for (TRepExportAction *report : {static_cast<TRepExportAction *>(frame->actExcel), static_cast<TRepExportAction *>(frame->actPrint)}) {
            QCOMPARE(report->Title(), QStringLiteral("测试信息"));
            QCOMPARE(report->Target(), frame->DBGridEh1);
            QVERIFY(report->ShowTitle());
        }
        // Read by property name, not through the members actExcel and actPrint, so the frame has
        // to publish both actions under these names too.
        QCOMPARE(frame->property("acExcel").value<QAction *>()->text(), QStringLiteral("导出"));
        QCOMPARE(frame->property("acPrint").value<QAction *>()->text(), QStringLiteral("打印"));
        QCOMPARE(frame->actExcel->SheetName(), QStringLiteral("测试信息"));
        // The report actions as every list and the window make them.
        QCOMPARE(frame->actExcel->statusTip(), QStringLiteral("导出到Excel文件"));
        QCOMPARE(frame->actExcel->property("ImageIndex").toInt(), 22);
        QVERIFY(frame->actExcel->OpenAfterExport());
        QCOMPARE(frame->actPrint->statusTip(), QStringLiteral("打印预览"));
        QCOMPARE(frame->actPrint->property("ImageIndex").toInt(), 0);
    }

    void failedListLoadKeepsTheRows()
    {
        FrameHost host;
        MsgBoxSeam::ScopedRecording boxes;
        QWidget owner;
        TTestForm *frame = makeFrame(&owner);
        // Set only after a good first load, so there is a row to lose. A frame that emptied its
        // data set before asking the host would fail the count below.
        host.transport.fail("Test_list", -1, QStringLiteral("主机拒绝"));
        frame->RefreshList();
        QCOMPARE(frame->ADODataSet1->RecordCount(), 1);
        QCOMPARE(MsgBoxSeam::last().text, QStringLiteral("主机拒绝"));
        QCOMPARE(MsgBoxSeam::last().caption, QStringLiteral("获取数据错误"));
        QCOMPARE(MsgBoxSeam::last().flags, 16);
    }

    // 复核 and 撤销 of several selected rows go to the bulk review, and only
    // a declaration with a dialog unit lets several rows be selected. The
    // unit here reads nothing, so the review leaves every row out.
    void severalRowsGoToTheBulkReviewWhereItCanTakeThem_data()
    {
        // Selecting several rows needs both the unit and the switch. The last two rows of the
        // table take away one each, and the command then acts on the current record alone.
        QTest::addColumn<bool>("hasUnit");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("multi");
        QTest::newRow("verify, a dialog unit") << true << true << "verify" << true;
        QTest::newRow("undo, a dialog unit") << true << true << "undo" << true;
        QTest::newRow("verify, no dialog unit") << false << true << "verify" << false;
        QTest::newRow("undo, switched off") << true << false << "undo" << false;
    }
    void severalRowsGoToTheBulkReviewWhereItCanTakeThem()
    {
        QFETCH(bool, hasUnit);
        QFETCH(bool, switchOn);
        QFETCH(QString, command);
        QFETCH(bool, multi);
        FrameHost host;
        host.transport.answer("Test_list", ScriptedTransport::recordsetXml(
                                               {{"L_ZTBH", ftInteger}, {"vc_dm", ftVarWChar, 20}, {"d_rq", ftDate}, {"l_xgbz", ftInteger}},
                                               {{1000, "T01", Variant::fromDate(EncodeDate(2024, 3, 15)), 1},
                                                {1000, "T02", Variant::fromDate(EncodeDate(2024, 3, 15)), 2}}));
        MsgBoxSeam::ScopedRecording boxes;
        QWidget owner;
        // The declaration depends on the data row, so a plain TCategoryListFrame is built from it
        // and installed by hand instead of through a form class and makeFrame.
        TListDecl decl = testDecl();
        if (hasUnit)
            decl.Review = std::make_shared<TReviewUnit>();
        decl.MultiSelect = switchOn;
        auto *frame = new TCategoryListFrame(decl, &owner);
        // The frame calls this for its filter document. Returning true tells it that the document
        // is there to load with.
        InstallCategoryFrame(frame, &owner, 1, [](QString &xml) {
            xml = kDoc;
            return true;
        });
        frame->RefreshList();
        QCOMPARE(frame->MultiSelect(), multi);
        // Selecting everything is attempted in all cases. Where several rows are not allowed it
        // leaves one of the two selected.
        frame->DBGridEh1->selectAll();
        QCOMPARE(frame->SelectedCount(), multi ? 2 : 1);
        // Drops the calls made by the load, so the counts below belong to the command alone.
        host.transport.clear();
        // The handlers as the actions run them (the window's rules enable them).
        const bool verify = command == "verify";
        if (verify)
            frame->OnVerifyNode(frame->GetCurrentKey());
        else
            frame->OnUndoNode(frame->GetCurrentKey());
        // The bulk review neither opens a dialog nor sends an undo here. Since the unit reads
        // nothing, both records are reported as left out, which gives the two 2s in the text.
        if (multi) {
            QVERIFY(unit.calls.isEmpty());
            QCOMPARE(host.transport.callCount("Test_Undo"), 0);
            QCOMPARE(MsgBoxSeam::last().text, verify ? QStringLiteral("共2条，其中2条不能由您复核") : QStringLiteral("共2条，其中2条不能由您撤销"));
        } else {
            // For a single record, verifying opens the dialog in mode 3 and sends no undo, while
            // an undo sends one request without opening a dialog.
            QCOMPARE(unit.calls, verify ? QStringList{"open 1 T01 3"} : QStringList());
            QCOMPARE(host.transport.callCount("Test_Undo"), verify ? 0 : 1);
        }
    }

    void recordCommandsCallTheUnitInTheirModes_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("call");
        // The last number of an open call is its mode: 1 view, 2 edit, 3 verify, 4 copy. An add
        // has neither a key nor a mode.
        QTest::newRow("add") << "add" << "add 1";
        QTest::newRow("view") << "open" << "open 1 T01 1";
        QTest::newRow("edit") << "edit" << "open 1 T01 2";
        QTest::newRow("verify") << "verify" << "open 1 T01 3";
        QTest::newRow("copy") << "copy" << "open 1 T01 4";
    }

    void recordCommandsCallTheUnitInTheirModes()
    {
        QFETCH(QString, command);
        QFETCH(QString, call);
        FrameHost host;
        MsgBoxSeam::ScopedRecording boxes;
        QWidget owner;
        TTestForm *frame = makeFrame(&owner);
        host.transport.clear();
        // The handler takes a reference it may write to, so it needs a real object. The one held
        // by the unique_ptr lives until the end of the statement, long enough for the call.
        if (command == "add")
            frame->OnAddNode(*std::make_unique<Variant>());
        else if (command == "open")
            frame->OnOpenNode()(frame->GetCurrentKey());
        else if (command == "edit")
            frame->acEdit->Execute();
        else if (command == "verify")
            frame->OnVerifyNode(Variant::null());  // the verify handler takes the current row's key
        else
            QVERIFY(frame->CopyRecord());
        QCOMPARE(unit.calls, QStringList{call});
        // An edit that the dialog accepted reloads the list.
        QCOMPARE(host.transport.callCount("Test_list"), command == "edit" ? 1 : 0);
    }

    // The record an add or a copy made becomes the current row (its
    // contracts below are then its own); without a key, or when the list
    // does not hold it, the row stays where it was.
    void anAddedOrCopiedRecordBecomesTheCurrentRow_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<Variant>("newKey");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<int>("current");
        // All rows start on record 8. Key 9 is in the list and is moved to, 99 is not, and the
        // cancelled rows offer 9 to prove that it is not used.
        QTest::newRow("add") << "add" << Variant(9) << true << 9;
        QTest::newRow("copy") << "copy" << Variant(9) << true << 9;
        QTest::newRow("add without a key") << "add" << Variant::null() << true << 8;
        QTest::newRow("add of a record the list does not show") << "add" << Variant(99) << true << 8;
        QTest::newRow("cancelled add") << "add" << Variant(9) << false << 8;
        QTest::newRow("cancelled copy") << "copy" << Variant(9) << false << 8;
    }

    void anAddedOrCopiedRecordBecomesTheCurrentRow()
    {
        QFETCH(QString, command);
        QFETCH(Variant, newKey);
        QFETCH(bool, saved);
        QFETCH(int, current);
        FrameHost host;
        // The rows differ only in l_bh, so nothing but the key field can tell them apart when the
        // frame looks for the new record.
        const auto row = [](int bh) {
            return QVector<Variant>{1000, "T01", Variant::fromDate(EncodeDate(2024, 3, 15)), Variant::fromDecimal("1"), 2001, bh, 0};
        };
        host.transport.answer("Test_list",
                              ScriptedTransport::recordsetXml({{"L_ZTBH", ftInteger}, {"vc_dm", ftVarWChar, 20}, {"d_rq", ftDate},
                                                               {"en_je", ftNumeric, 0, 18, 2}, {"l_ss", ftInteger},
                                                               {"l_bh", ftInteger}, {"l_xgbz", ftInteger}},
                                                              {row(7), row(8), row(9)}));
        MsgBoxSeam::ScopedRecording boxes;
        QWidget owner;
        auto *frame = makeFrame<TSingleKeyForm>(&owner);
        // The middle row is chosen on purpose: a reload that fell back to the first or the last
        // row would show up as 7 or 9.
        QVERIFY(frame->ADODataSet1->Locate(QStringLiteral("l_bh"), Variant(8), false));
        unit.newKey = newKey;
        unit.answer = saved;
        if (command == "add") {
            // The add action reloads by itself, unlike CopyRecord(), which only keeps the new key
            // for the reload that follows.
            frame->acAdd->Execute();
        } else {
            // As the window does: the copy, then a reload.
            QCOMPARE(frame->CopyRecord(), saved);
            if (saved)
                frame->RefreshList();
        }
        QCOMPARE(frame->GetCurrentKey().toInt(), current);
        // The copy's key is used once: a later reload keeps the row the user is on.
        QVERIFY(frame->ADODataSet1->Locate(QStringLiteral("l_bh"), Variant(7), false));
        frame->RefreshList();
        QCOMPARE(frame->GetCurrentKey().toInt(), 7);
    }

    // A record saved with a date outside the filter's range is said to be
    // there after the reload, with the range that shows it; one inside, a
    // cancelled dialog or a view says nothing.
    void aSaveOutsideTheRangeIsAnnounced_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QDate>("savedDay");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        const QString outside = QStringLiteral("已保存1条，日期不在当前查询范围内");
        const QDate first(2024, 3, 1), last(2024, 3, 31);
        QTest::newRow("add inside") << "add" << QDate(2024, 3, 15) << true << QString() << QDate() << QDate();
        // The end of the range belongs to the range, so a record saved on 31 March is not
        // announced.
        QTest::newRow("add on the last day") << "add" << last << true << QString() << QDate() << QDate();
        // The offered range is the filter's own, stretched only as far as needed: a save on 10
        // February moves the start and keeps 31 March, while one on 2 May keeps 1 March and moves
        // the end.
        QTest::newRow("add before") << "add" << QDate(2024, 2, 10) << true << outside << QDate(2024, 2, 10) << last;
        QTest::newRow("copy after") << "copy" << QDate(2024, 5, 2) << true << outside << first << QDate(2024, 5, 2);
        QTest::newRow("edit moved out") << "edit" << QDate(2023, 12, 31) << true << outside << QDate(2023, 12, 31) << last;
        QTest::newRow("cancelled add") << "add" << QDate(2024, 2, 10) << false << QString() << QDate() << QDate();
    }

    void aSaveOutsideTheRangeIsAnnounced()
    {
        QFETCH(QString, command);
        QFETCH(QDate, savedDay);
        QFETCH(bool, saved);
        QFETCH(QString, text);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        FrameHost host;
        MsgBoxSeam::ScopedRecording boxes;
        QWidget owner;
        // Flag 2 leaves the workflow off, so no notice about pending records can mix with those
        // about saved ones. The import test does the same.
        auto *frame = FrameDriver::Make<TTestForm>(CreateCategoryFrame<TTestForm>, &owner, 4242, 2, kMarch);
        frame->RefreshList();
        // Created after the first load, so only what follows the command is recorded.
        Notices notices(frame);
        unit.savedDay = savedDay;
        unit.answer = saved;
        if (command == "add") {
            frame->acAdd->Execute();
        } else if (command == "edit") {
            frame->acEdit->Execute();
        } else {
            frame->CopyRecord();
            frame->RefreshList();
        }
        QCOMPARE(std::get<0>(notices.last), text);
        QCOMPARE(std::get<1>(notices.last), from);
        QCOMPARE(std::get<2>(notices.last), to);
        // Said once: the next reload says nothing more.
        frame->RefreshList();
        // For the rows that were announced this needs a fresh notice with an empty text, since the
        // recorder keeps the last one until another arrives. A reload that stayed silent would
        // leave the old text standing.
        QCOMPARE(std::get<0>(notices.last), QString());
    }

    // An import counts its rows outside the range, and 显示's range holds
    // them all.
    void anImportCountsItsRowsOutsideTheRange()
    {
        FrameHost host;
        MsgBoxSeam::ScopedRecording boxes;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("rows.xlsx"));
        // Two of the four dates lie in March. 2 January and 15 June do not, which gives the counts
        // 4 and 2 and, as the outermost dates on either side, the range expected below.
        QVERIFY(WriteSheet(file, {{"20240305"}, {"20240102"}, {"20240320"}, {"20240615"}}));
        QWidget owner;
        auto *frame = FrameDriver::Make<TDatedImportForm>(CreateCategoryFrame<TDatedImportForm>, &owner, 4242, 2, kMarch);
        frame->RefreshList();
        Notices notices(frame);
        FileDialogSeam::clear();
        // Names the file in advance, so the import gets its path without a real file dialog.
        FileDialogSeam::setNextFileName(file);
        frame->ImportData();
        // The notes gathered by the import are turned into a notice by this reload, not by
        // ImportData() itself.
        frame->RefreshList();  // as the window does after an import
        QCOMPARE(std::get<0>(notices.last), QStringLiteral("导入4条，其中2条不在当前查询范围内"));
        QCOMPARE(std::get<1>(notices.last), QDate(2024, 1, 2));
        QCOMPARE(std::get<2>(notices.last), QDate(2024, 6, 15));
    }

    // With the workflow on, the pending records outside the range that the
    // user may verify are counted from the store's pending list of the
    // category and the list's books: his own (l_kfh 0) are not.
    void aCheckerSeesPendingRecordsOutsideTheRange_data()
    {
        QTest::addColumn<int>("verify");
        QTest::addColumn<bool>("checker");
        QTest::addColumn<QString>("text");
        QTest::newRow("workflow on") << 1 << true << QStringLiteral("另有2条待复核记录不在当前日期范围内");
        QTest::newRow("workflow off") << 2 << true << QString();
        QTest::newRow("a user who verifies nowhere") << 1 << false << QString();
    }

    void aCheckerSeesPendingRecordsOutsideTheRange()
    {
        QFETCH(int, verify);
        QFETCH(bool, checker);
        QFETCH(QString, text);
        FrameHost host;
        // The last value becomes l_kfh, which says whether the user may verify that record.
        const auto row = [](const QDate &day, int mayVerify) {
            return QVector<Variant>{4242, Variant::fromDate(DateToDateTime(day)), mayVerify};
        };
        const QString pending = QStringLiteral("<param FundID=\"1000\" ywlb=\"4242\"/>");
        // Bound to these exact parameters: the book and the category, without the filter's dates.
        // A list cut to the range could not hold the records this notice is about. Of the four
        // rows, 10 March is inside the range and 1 February is not his to verify, leaving 5
        // January and 2 April.
        host.transport.answerFor("Wssgq_PendingList", pending,
                                 ScriptedTransport::recordsetXml({{"l_ywlb", ftInteger}, {"d_rq", ftDate}, {"l_kfh", ftInteger}},
                                                                 {row({2024, 3, 10}, 1), row({2024, 1, 5}, 1),
                                                                  row({2024, 4, 2}, 1), row({2024, 2, 1}, 0)}));
        MsgBoxSeam::ScopedRecording boxes;
        QWidget owner;
        auto *frame = FrameDriver::Make<TTestForm>(CreateCategoryFrame<TTestForm>, &owner, 4242, verify, kMarch);
        // Has to be set before the reload, which is when the frame decides whether to ask for the
        // pending list.
        frame->setProperty("CountsPendingOutside", checker);
        // Here the first load is the one under test, so the recorder is connected before it. This
        // is also why makeFrame, which loads at once, is not used.
        Notices notices(frame);
        frame->RefreshList();
        QCOMPARE(std::get<0>(notices.last), text);
        QCOMPARE(host.transport.callCount("Test_list"), 1);
        // With the workflow off or for a user who verifies nowhere, the request is not sent at
        // all, so those users cost the host no extra call.
        QCOMPARE(host.transport.callCount("Wssgq_PendingList"), !text.isEmpty() ? 1 : 0);
        if (!text.isEmpty()) {
            QCOMPARE(host.transport.lastParams("Wssgq_PendingList"), pending);
            QCOMPARE(std::get<1>(notices.last), QDate(2024, 1, 5));
            QCOMPARE(std::get<2>(notices.last), QDate(2024, 4, 2));
        }
    }

    void keyRequestsFillTheTemplate_data()
    {
        QTest::addColumn<bool>("single");
        QTest::addColumn<int>("verify");
        QTest::addColumn<QString>("expected");
        QTest::newRow("three parts, the date as eight digits")
            << false << 1 << "<Param ztbh=\"1000\" rq=\"20240315\" dm=\"T01\" Verify=\"1\"/>";
        // The flag goes into the request as given, so 0 is written out and not dropped. The date
        // is written as plain digits, not as the list displays it.
        QTest::newRow("the workflow off") << false << 0 << "<Param ztbh=\"1000\" rq=\"20240315\" dm=\"T01\" Verify=\"0\"/>";
        QTest::newRow("one key field") << true << 1 << "<Param bh=\"7\" Verify=\"1\"/>";
    }

    void keyRequestsFillTheTemplate()
    {
        QFETCH(bool, single);
        QFETCH(int, verify);
        QFETCH(QString, expected);
        FrameHost host;
        MsgBoxSeam::ScopedRecording boxes;
        QWidget owner;
        // The two form types are unrelated pointers, so one branch is cast to the shared base to
        // give the conditional a single type.
        TCategoryListFrame *frame = single ? static_cast<TCategoryListFrame *>(makeFrame<TSingleKeyForm>(&owner, verify))
                                           : makeFrame(&owner, verify);
        QCOMPARE(frame->KeyParams(frame->GetCurrentKey()), expected);
        // The one-field form asks before an undo and no answer is prepared here, so this relies on
        // the recording's default answer letting the undo go ahead.
        QCOMPARE(frame->UndoRecord(frame->GetCurrentKey()), true);
        QCOMPARE(host.transport.lastParams("Test_Undo"), expected);
    }

    void anUndoMayNameMoreOfTheKeyThanTheDelete()
    {
        FrameHost host;
        MsgBoxSeam::ScopedRecording boxes;
        QWidget owner;
        auto *frame = makeFrame<TLongerUndoForm>(&owner);
        // Delete and undo get the same three-part key. The delete uses its first two parts and the
        // undo all three.
        QVERIFY(frame->DeleteRecord(frame->GetCurrentKey()));
        QCOMPARE(host.transport.lastParams("Test_Del"), QStringLiteral("<Param ztbh=\"1000\" rq=\"20240315\" Verify=\"1\"/>"));
        QVERIFY(frame->UndoRecord(frame->GetCurrentKey()));
        QCOMPARE(host.transport.lastParams("Test_Undo"),
                 QStringLiteral("<Param ztbh=\"1000\" rq=\"20240315\" dm=\"T01\" Verify=\"1\"/>"));
    }

    void deleteAndUndoAskWhereDeclaredAndReport_data()
    {
        QTest::addColumn<bool>("single");       // the declaration that asks before an undo
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("answer");        // to the question; 0: none expected
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("lastText");
        QTest::addColumn<QString>("lastCaption");
        QTest::addColumn<int>("lastFlags");

        // For a confirmed delete the last message is still the question, which also proves that
        // success is not reported in a box of its own.
        QTest::newRow("delete confirmed") << false << "delete" << int(IDOK) << false << true
                                          << "请确认是否删除所选的数据" << "确认删除" << 289;
        QTest::newRow("delete cancelled") << false << "delete" << int(IDCANCEL) << false << false
                                          << "请确认是否删除所选的数据" << "确认删除" << 289;
        QTest::newRow("delete refused") << false << "delete" << int(IDOK) << true << true << "主机拒绝" << "删除失败" << 48;
        // No question is declared and the host accepts, so no message may appear at all. An empty
        // expected text stands for that below.
        QTest::newRow("undo without a question") << false << "undo" << 0 << false << true << "" << "" << 0;
        QTest::newRow("undo refused, untitled") << false << "undo" << 0 << true << true << "主机拒绝" << "" << 48;
        QTest::newRow("undo asked and cancelled") << true << "undo" << int(IDCANCEL) << false << false
                                                  << "请确认是否撤销所选的数据" << "确认撤销" << 289;
    }

    void deleteAndUndoAskWhereDeclaredAndReport()
    {
        QFETCH(bool, single);
        QFETCH(QString, command);
        QFETCH(int, answer);
        QFETCH(bool, fails);
        QFETCH(bool, sent);
        QFETCH(QString, lastText);
        QFETCH(QString, lastCaption);
        QFETCH(int, lastFlags);

        FrameHost host;
        MsgBoxSeam::ScopedRecording boxes;
        QWidget owner;
        TCategoryListFrame *frame = single ? static_cast<TCategoryListFrame *>(makeFrame<TSingleKeyForm>(&owner))
                                           : makeFrame(&owner);
        const QString method = command == "delete" ? QStringLiteral("Test_Del") : QStringLiteral("Test_Undo");
        if (fails)
            host.transport.fail(method, -1, QStringLiteral("主机拒绝"));
        // Zero prepares no answer, for the rows where the frame must not ask.
        if (answer)
            MsgBoxSeam::setNextAnswer(answer);
        const Variant key = frame->GetCurrentKey();
        const bool changed = command == "delete" ? frame->DeleteRecord(key) : frame->UndoRecord(key);
        // True only when the request was sent and the host took it. A cancelled question and a
        // refusal both give false, and only the call count tells them apart.
        QCOMPARE(changed, sent && !fails);
        QCOMPARE(host.transport.callCount(method), sent ? 1 : 0);
        QCOMPARE(MsgBoxSeam::shown().isEmpty(), lastText.isEmpty());
        if (!lastText.isEmpty()) {
            QCOMPARE(MsgBoxSeam::last().text, lastText);
            QCOMPARE(MsgBoxSeam::last().caption, lastCaption);
            QCOMPARE(MsgBoxSeam::last().flags, lastFlags);
        }
    }

    void importMakesTheDeclaredDialogAndInstructionsListTheLines()
    {
        FrameHost host;
        MsgBoxSeam::ScopedRecording boxes;
        QWidget owner;
        TTestForm *frame = makeFrame(&owner);
        FileDialogSeam::clear();
        frame->ImportData();
        // The factory's dialog is no import target: refused before any file dialog.
        QCOMPARE(unit.dialogsMade, 1);
        QCOMPARE(FileDialogSeam::asked(), 0);
        QCOMPARE(MsgBoxSeam::last().text, QStringLiteral("TTestDialog不是有效的导出接口"));

        // The declared lines come through complete, including the empty first one.
        QCOMPARE(FrameDriver::ImportInstructions(frame), frame->Decl().Instructions);
    }

    void aFrameClassServingTwoCategoriesIsMadeForEach()
    {
        FrameHost host;
        MsgBoxSeam::ScopedRecording boxes;
        QWidget owner;
        auto *frame = makeFrame<TPerCategoryForm>(&owner);
        QCOMPARE(frame->Ywlb, 4242);
        QCOMPARE(frame->DBGridEh1->dataModel()->displayText(0, 6), QStringLiteral("二号"));
        // The declaration's factory hands over ownership, so the test has to hold the dialog and
        // it is freed when the test ends.
        const std::unique_ptr<QObject> dialog = frame->Decl().ImportDialog();
        QCOMPARE(qobject_cast<TDirectedDialog *>(dialog.get())->IsBuy, true);
    }

    void factoryInstallsTheFrameInTheWindow_data()
    {
        QTest::addColumn<int>("verify");
        QTest::addColumn<bool>("workflow");
        // Only the value 1 turns the workflow on. Both 0 and 2 leave it off, so the flag must not
        // be treated as a plain true or false.
        QTest::newRow("1 switches the workflow on") << 1 << true;
        QTest::newRow("0 off") << 0 << false;
        QTest::newRow("2 off") << 2 << false;
    }

    void factoryInstallsTheFrameInTheWindow()
    {
        QFETCH(int, verify);
        QFETCH(bool, workflow);
        FrameHost host;
        MsgBoxSeam::ScopedRecording boxes;
        QWidget owner;
        owner.resize(600, 400);
        auto *frame = makeFrame<TSingleKeyForm>(&owner, verify);
        // The flag is kept as given, so 2 can still be told from 0 even though both leave the
        // workflow off.
        QCOMPARE(frame->VerifyFlag, verify);
        QCOMPARE(frame->VerifyEnabled(), workflow);
        QCOMPARE(frame->objectName(), QString());
        QCOMPARE(frame->parentWidget(), &owner);
        // The frame fills the owner's whole content area as soon as it is installed, without the
        // window being shown.
        QCOMPARE(frame->geometry(), owner.contentsRect());
        // Follows the workflow because this form declares the second undo mode. With flag 0 or 2
        // the action is hidden in spite of that.
        QCOMPARE(frame->acUnVerify->isVisible(), workflow);
        QCOMPARE(frame->SortEnabled(), false);
        // Holds for flags 0 and 2 as well: the list request carries the filter document's own
        // Verify, not the frame's flag.
        QVERIFY(host.transport.lastParams("Test_list").contains(QStringLiteral("Verify=\"1\"")));
    }
};

// Supplies main() with the application object that the widgets need. The moc file has to be
// included after it because the Q_OBJECT classes are defined in this source file and not in a
// header.
QTEST_MAIN(tst_CategoryFrame)
#include "tst_categoryframe.moc"
