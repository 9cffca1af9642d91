// The dividend, income and maturity flows end to end through the navigation
// window on a real store (its demo data: in book 1000 the equity contracts
// HT0001 (8) and HT0002 (9) of GQ0001, the debt contracts ZHY0001 (905)
// of ZQ0001 and ZHY0002 (906) of ZQ0002; book 2001 does not account by
// investment type): every member's list, add request to the character and
// instructions; the maker's add, the checker's verify, the edit with its
// comparison view, copy, delete and undo; the import with its failing rows.
#include <debt/ZqflowKinds.h>
#include <equity/GqflowKinds.h>
#include <kinds/FlowSet.h>
#include <kinds/qvFlowForm.h>

#include <controls/combobook.h>
#include <controls/comboboxvalue.h>
#include <controls/currencyedit.h>
#include <controls/datetimepicker.h>
#include <controls/filedialogseam.h>
#include <controls/qvcontrols.h>
#include <import/qvDataImportControl.h>
#include <values/datetime.h>

#include <support/dialogdriver.h>
#include <support/framedriver.h>
#include <support/msgboxrecording.h>
#include <support/recordinghost.h>
#include <support/storehost.h>
#include <support/windowdriver.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <xlsxwriter.h>

namespace {

// The two users are needed because one makes a change and the other verifies it.
enum User { Maker = 1, Checker = 2 };

using Recorder = RecordingTransport;
using Host = RecordingStoreHost;

// Opens the navigation window on one member as one user, with both date pickers on 2019-12-27. The
// list requests therefore carry that day as begin and end, and the flows the tests add on that day
// fall within the range.
struct Session : WindowSession<TFlowListFrame>
{
    Session(int user, int ywlb) : WindowSession(user, ywlb)
    {
        window->dtpKsrq->SetDateTime(EncodeDate(2019, 12, 27));
        window->dtpJsrq->SetDateTime(EncodeDate(2019, 12, 27));
    }
    // Moves the list to the row found. The frame's edit, verify, delete and copy work on the
    // current row, and field() reads from it, so a locate must come before them and again after
    // the list was reloaded.
    bool locate(const char *field, const Variant &value) const
    {
        return frame->DataSet()->Locate(QString::fromLatin1(field), value, true);
    }
    QString field(const char *name) const { return frame->DataSet()->FindField(QString::fromLatin1(name))->AsString(); }
};

// The equity kinds answer null for a number that is not theirs, and the debt kinds are asked next.
// The number must belong to one of the two families, since the second answer is used without a
// test.
const TFlowKind &kindOf(int ywlb)
{
    const TFlowKind *k = GqflowKinds::Of(ywlb);
    return k ? *k : *ZqflowKinds::Of(ywlb);
}

// Sends key events instead of setting the text, so the box's own handling of each keystroke takes
// part. With everything selected first, the new text replaces the old figure instead of joining
// it.
void typeInto(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

// "edtJE=12.5 edtLX=3": typed into the member's boxes.
void typeFigures(TFlowSetFrm *d, const QString &figures)
{
    // "edtJE=12.5" splits at the "=" into the box's name edtJE and the text 12.5. An unknown name
    // fails the test, but QVERIFY2 leaves only this helper, and the caller's lambda runs on.
    for (const QString &step : figures.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        TCurrencyEdit *box = d->Figure(step.section(QLatin1Char('='), 0, 0).toLatin1().constData());
        QVERIFY2(box, qPrintable(step));
        typeInto(box, step.section(QLatin1Char('='), 1));
    }
}

// The command opens the dialog modally; fill runs inside it and OK follows. Anything a test wants
// to know about the dialog has to be copied out by fill, because the dialog is closed when this
// returns.
bool withDialog(const std::function<bool()> &command, const std::function<void(TFlowSetFrm *)> &fill,
                int *result = nullptr)
{
    return DialogDriver::run<TFlowSetFrm>(command, DialogDriver::confirm<TFlowSetFrm>(fill, result));
}

// Every cell is written as text, dates and figures too, so the import has to read them from
// strings. An empty string writes no cell at all, which is how the rows present a missing value.
// workbook_close() writes the file and frees the book, so its result tells whether the file
// exists.
bool writeWorkbook(const QString &path, const QList<QStringList> &rows)
{
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].isEmpty())
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), rows[r][c].toUtf8().constData(), nullptr);
    return workbook_close(book) == LXW_NO_ERROR;
}

// The end of the last instruction line of all four debt members. Only the field's ordinal before
// it differs, as 2324 and 2322 have more figures than the other two.
const char *const kDebtType = "交易性金融资产(可填：持有至到期投资、交易性金融资产、可供出售金融资产、贷款和应收款项、持有金融资产、"
                              "持有待售金融资产；不核算投资类型时填：金融资产)";

} // namespace

class tst_Flows : public QObject
{
    Q_OBJECT

private slots:
    void init() { ModalSeam::clearHandler(); }

    // The categories' own class names are the flow design made for their member.
    void memberClassesAreMadeForTheirMember()
    {
        Host host;
        QVERIFY(host.open());
        QWidget owner;
        // Each pair holds the member of a list frame and that of the dialog belonging to it. A
        // dialog made for another member would show as an unequal pair, such as 2313 beside 2312.
        const QList<QPair<int, int>> made = {
            {TqvGqhlcqForm(&owner).Kind.Ywlb, TGqhlcqSet().Kind().Ywlb},
            {TqvGqhldzForm(&owner).Kind.Ywlb, TGqhldzSet().Kind().Ywlb},
            {TqvGqsgForm(&owner).Kind.Ywlb, TGqsgSet().Kind().Ywlb},
            {TZqsyzcForm(&owner).Kind.Ywlb, TtZqsyzcSet().Kind().Ywlb},
            {TZqsydzForm(&owner).Kind.Ywlb, TtZqsydzSet().Kind().Ywlb},
            {TZqdqzcForm(&owner).Kind.Ywlb, TtZqdqdcSet().Kind().Ywlb},
            {TZqdqForm(&owner).Kind.Ywlb, TtZqdqSet().Kind().Ywlb},
        };
        const QList<QPair<int, int>> expected = {{2312, 2312}, {2313, 2313}, {2314, 2314}, {2322, 2322},
                                                 {2323, 2323}, {2324, 2324}, {2325, 2325}};
        QCOMPARE(made, expected);
    }

    // Each member: its list (columns, request, demo row), its instructions
    // and its add request as typed, to the character, accepted by the store.
    void membersListAndAdd_data()
    {
        // Titles are joined with "|", figures use the notation of typeFigures, and add is the
        // whole request including its uneven blanks.
        QTest::addColumn<int>("ywlb");
        QTest::addColumn<QString>("titles");
        QTest::addColumn<QString>("figures");
        QTest::addColumn<QString>("add");
        QTest::addColumn<QString>("lastLine");
        // The debt rows share this tail too. Member 2314 spells its columns out because a share
        // count has no currency column.
        const QString equityTail = "|结算币种|投资类型|处理标志|编号|修改人|复核人";
        const QString debtHead = "状态|账套|除权日期|债权市场代码|债权市场名称|合约代码|合约名称|";
        // The dialog's contract and type are left as it opens them: the first contract, number 8,
        // and the first type offered. That gives tzlx 2 in the equity rows and 1 in the debt rows.
        QTest::newRow("2312") << 2312 << "状态|账套|除权日期|股权市场代码|股权市场名称|合约代码|合约名称|除权金额" + equityTail
                              << "edtJE=12.5"
                              << R"(<param  ztbh = "1000"  gqhybh="8"    jsbz="CNY"      gqdm="GQ0001" cqrq="20191227"    cqje="12.5"      tzlx = "2"    Verify = "1" />)"
                              << "第五字段：投资类型，格式如：交易性金融资产(可填：交易性金融资产、可供出售金融资产；不核算投资类型时填：金融资产)";
        // A negative amount is a valid figure here and goes out with its sign.
        QTest::newRow("2313") << 2313 << "状态|账套|到账日期|股权市场代码|股权市场名称|合约代码|合约名称|到账金额" + equityTail
                              << "edtJE=-8"
                              << R"(<param  ztbh = "1000"  gqhybh="8"    jsbz="CNY"      gqdm="GQ0001" dzrq="20191227"    dzje="-8"      tzlx = "2"    Verify = "1" />)"
                              << "第五字段：投资类型，格式如：交易性金融资产(可填：交易性金融资产、可供出售金融资产；不核算投资类型时填：金融资产)";
        // Shares are counted, not paid, so the request has sgsl in place of an amount and no jsbz.
        QTest::newRow("2314") << 2314 << "状态|账套|分红日期|股权市场代码|股权市场名称|合约代码|合约名称|送股数量|投资类型|处理标志|编号|修改人|复核人"
                              << "edtSGSL=26"
                              << R"(<param  ztbh = "1000"  gqhybh="8"    gqdm="GQ0001" fhrq="20191227"    sgsl="26"      tzlx = "2"    Verify = "1" />)"
                              << "第五字段：投资类型，格式如：交易性金融资产(可填：交易性金融资产、可供出售金融资产；不核算投资类型时填：金融资产)";
        // The interest of 0 goes empty.
        QTest::newRow("2322") << 2322 << debtHead + "除权金额|转出利息" + equityTail << "edtJE=100"
                              << R"(<param  ztbh = "1000"  gqhybh="905" jsbz="CNY"  gqdm="ZQ0001"      ywlb="2322" cqrq="20191227"    cqje="100"   lx=""    tzlx = "1"    Verify = "1" />)"
                              << QStringLiteral("第六字段：投资类型，格式如：") + kDebtType;
        // The list calls the figure 到账金额, yet the request names it cqje and the day cqrq, as for
        // 2322. The ywlb attribute tells the debt members apart.
        QTest::newRow("2323") << 2323 << "状态|账套|到账日期|债权市场代码|债权市场名称|合约代码|合约名称|到账金额" + equityTail
                              << "edtJE=100.25"
                              << R"(<param  ztbh = "1000"  gqhybh="905" jsbz="CNY"  gqdm="ZQ0001"      ywlb="2323" cqrq="20191227"    cqje="100.25"   tzlx = "1"    Verify = "1" />)"
                              << QStringLiteral("第五字段：投资类型，格式如：") + kDebtType;
        // The amount of 0 goes empty.
        QTest::newRow("2324") << 2324 << debtHead + "转出金额|转出本金|转出利息|转出数量" + equityTail
                              << "edtbj=90 edtLX=10 EdtSl=100.5"
                              << R"(<param  ztbh = "1000"  gqhybh="905" jsbz="CNY"  gqdm="ZQ0001"      ywlb="2324" cqrq="20191227"    cqje=""   lx="10"    bj="90"        tzlx = "1"    Verify = "1" l_ghsl= "100.5"/>)"
                              << QStringLiteral("第八字段：投资类型，格式如：") + kDebtType;
        QTest::newRow("2325") << 2325 << "状态|账套|到账日期|债权市场代码|债权市场名称|合约代码|合约名称|到账金额" + equityTail
                              << "edtJE=7"
                              << R"(<param  ztbh = "1000"  gqhybh="905" jsbz="CNY"  gqdm="ZQ0001"      ywlb="2325" cqrq="20191227"    cqje="7"   tzlx = "1"    Verify = "1" />)"
                              << QStringLiteral("第五字段：投资类型，格式如：") + kDebtType;
    }
    void membersListAndAdd()
    {
        QFETCH(int, ywlb);
        QFETCH(QString, titles);
        QFETCH(QString, figures);
        QFETCH(QString, add);
        QFETCH(QString, lastLine);
        const TFlowKind &k = kindOf(ywlb);
        // The host is declared before the session, so it is destroyed after it and the window can
        // still reach its store while closing. The message box recording likewise starts before
        // the window opens.
        Host host;
        QVERIFY2(host.open(), qPrintable(host.store.error));
        MsgBoxSeam::ScopedRecording boxes;
        Session s(Maker, ywlb);
        QVERIFY(s.frame);
        QCOMPARE(FrameDriver::ColumnTitles(s.frame), titles);
        QCOMPARE(host.recorder.last(k.Methods + "_list"),
                 QStringLiteral("<param FundID=\"1000\" ztbh=\"1000\" begin=\"20191227\" end=\"20191227\" gqdm=\"\" gqmc=\"\""
                                " Verify=\"1\" showzddrhq=\"1\" showsghq=\"1\" ywlb=\"%1\"/>").arg(ywlb));
        // The demo's flow of the member, and only it.
        QCOMPARE(s.frame->DataSet()->RecordCount(), 1);
        const QStringList lines = FrameDriver::ImportInstructions(s.frame);
        // value(1) gives an empty string if there are too few lines, so an empty list fails at
        // this comparison, and the test has returned before last() is called on it.
        QCOMPARE(lines.value(1), "自动导入功能支持导入" + k.Name);
        QCOMPARE(lines.last(), lastLine);

        QString caption;
        QVERIFY(withDialog([&] { return s.frame->acAdd->Execute(); }, [&](TFlowSetFrm *d) {
            caption = d->windowTitle();
            d->dtpDate->SetDate(EncodeDate(2019, 12, 27));
            typeFigures(d, figures);
        }));
        // Checked before the request, so that a refused add reports the message it showed instead
        // of a bare difference between two requests.
        QVERIFY2(MsgBoxSeam::shown().isEmpty(), qPrintable(MsgBoxSeam::last().text));
        QCOMPARE(caption, k.Name + "_新建");
        QCOMPARE(host.recorder.last(k.Methods + "_Add"), add);
        QCOMPARE(s.frame->DataSet()->RecordCount(), 2);
        // The added flow is the row in state 1, waiting to be verified. Together with the demo's
        // one flow the list has two.
        QVERIFY(s.locate("l_xgbz", 1));
        // Numbers below 2320 are the equity members, 2312 to 2314; the debt members start at 2322.
        // The same split is used in the tests that follow.
        QCOMPARE(s.field("vc_hydm"), ywlb < 2320 ? QStringLiteral("HT0001") : QStringLiteral("ZHY0001"));
    }

    // A figure typed wrongly stays in its box, refused, and OK says so in
    // the box's words under its caption: never another number saved.
    void okRefusesAFigureTypedWrongly_data()
    {
        QTest::addColumn<int>("ywlb");
        QTest::addColumn<QString>("figures");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("held");      // the box's value, as a request would send it
        QTest::addColumn<QString>("message");
        // The box shows all that was typed but holds the last value that was allowed: 1234.5 stays
        // visible while the value remains 1234.
        QTest::newRow("a share count typed with a point") << 2314 << "edtSGSL=1234.5" << "edtSGSL" << "1234.5" << "1234"
                                                          << "送股数量只能输入整数";
        // The value stops at the second decimal: 12.34 was accepted, and the 5 typed after it
        // makes the text invalid without rounding the value.
        QTest::newRow("an amount with three decimals") << 2312 << "edtJE=12.345" << "edtJE" << "12.345" << "12.34"
                                                       << "除权金额最多2位小数";
        // The thirteenth digit passes the bound of 999999999999.99. After twelve digits the value
        // was 100000000000, and that is what the box still holds.
        QTest::newRow("a quantity past its bound") << 2324 << "edtbj=90 EdtSl=1000000000000" << "EdtSl" << "1000000000000"
                                                   << "100000000000" << "转出数量不能大于999999999999.99";
    }
    void okRefusesAFigureTypedWrongly()
    {
        QFETCH(int, ywlb);
        QFETCH(QString, figures);
        QFETCH(QString, box);
        QFETCH(QString, shown);
        QFETCH(QString, held);
        QFETCH(QString, message);
        const TFlowKind &k = kindOf(ywlb);
        Host host;
        QVERIFY2(host.open(), qPrintable(host.store.error));
        MsgBoxSeam::ScopedRecording boxes;
        Session s(Maker, ywlb);
        // The result starts at -1, which is not mrNone, so the comparison fails if OK was never
        // pressed.
        struct Look { QString shown, held, tip; bool focused = false; int result = -1; } look;
        withDialog([&] { return s.frame->acAdd->Execute(); }, [&](TFlowSetFrm *d) {
            d->show();
            d->dtpDate->SetDate(EncodeDate(2019, 12, 27));
            typeFigures(d, figures);
            TCurrencyEdit *edit = d->Figure(box.toLatin1().constData());
            // The qualified call reads the characters on display, while Text() gives the value in
            // the form a request uses. The two differ as soon as a figure is refused.
            look.shown = edit->QLineEdit::text();
            look.held = edit->Text();
            look.tip = edit->Refusal();
            // OK is pressed within the lambda because both its result and the focus must be read
            // while the dialog is open. A refusal leaves mrNone, so the dialog stays, and the
            // focus goes back to the box at fault.
            look.result = DialogDriver::pressOK(d);
            look.focused = d->focusWidget() == edit;
        });
        QCOMPARE(look.shown, shown);
        QCOMPARE(look.held, held);
        // The message is the figure's caption followed by the box's own refusal, such as 送股数量
        // followed by 只能输入整数.
        QCOMPARE(message.endsWith(look.tip), true);
        QCOMPARE(look.result, int(mrNone));
        QCOMPARE(MsgBoxSeam::last().text, message);
        QVERIFY(look.focused);
        // The recorder gives this text for a method that was not called, so the refused figure did
        // not reach the host.
        QCOMPARE(host.recorder.last(k.Methods + "_Add"), QStringLiteral("(not sent)"));
    }

    // The maker adds, the checker verifies; the maker edits, the checker
    // sees the comparison and verifies; a copy, a delete and its undo.
    void makerAndCheckerThroughTheWindow_data()
    {
        QTest::addColumn<int>("ywlb");
        QTest::addColumn<QString>("box");
        // The box named here is the one edited and compared later. The first add fills every
        // figure box of the member, whatever it is called.
        for (int ywlb : {2312, 2313, 2314, 2322, 2323, 2325})
            QTest::addRow("%d", ywlb) << ywlb << (ywlb == 2314 ? "edtSGSL" : "edtJE");
        QTest::addRow("2324") << 2324 << "edtbj";
    }
    void makerAndCheckerThroughTheWindow()
    {
        QFETCH(int, ywlb);
        QFETCH(QString, box);
        const TFlowKind &k = kindOf(ywlb);
        // Figure() takes a plain character pointer, so the bytes are kept in a variable that lives
        // as long as the lambdas using them.
        const QByteArray boxName = box.toLatin1();
        Host host;
        QVERIFY2(host.open(), qPrintable(host.store.error));
        MsgBoxSeam::ScopedRecording boxes;
        // Carries the new record from one session to the next. Its l_xgbz is 1 after the add, 0
        // once verified, 2 after the edit, 0 again, 3 after the delete and 0 after the undo.
        int number = 0;
        {
            // The block closes the maker's window before the checker's session begins. The host
            // outside it keeps the store, so the next user finds the record.
            Session maker(Maker, ywlb);
            QVERIFY(withDialog([&] { return maker.frame->acAdd->Execute(); }, [&](TFlowSetFrm *d) {
                // Takes the second contract and not the one preselected. When the edit later opens
                // on HT0002 or ZHY0002, that choice can only come from the record.
                d->cbbHydm->setCurrentIndex(1);
                d->dtpDate->SetDate(EncodeDate(2019, 12, 27));
                // Filling all boxes keeps the add from stopping at a figure that the member
                // requires.
                for (TCurrencyEdit *e : d->FigureBoxes)
                    typeInto(e, QStringLiteral("5"));
            }));
            QVERIFY2(MsgBoxSeam::shown().isEmpty(), qPrintable(MsgBoxSeam::last().text));
            QVERIFY(maker.locate("l_xgbz", 1));
            number = maker.field("l_bh").toInt();
        }
        {
            Session checker(Checker, ywlb);
            QVERIFY(checker.locate("l_bh", number));
            QString caption;
            QVERIFY(withDialog([&] { return checker.frame->acVerify->Execute(); },
                               [&](TFlowSetFrm *d) { caption = d->windowTitle(); }));
            QCOMPARE(caption, k.Name + "_新增复核");
            QCOMPARE(host.recorder.last(k.Methods + "_View"),
                     QStringLiteral("<Params l_bh=\"%1\" Verify=\"1\" Action=\"View\"/>").arg(number));
            // The template, then the stamp of the record as its view answered it.
            QCOMPARE(host.recorder.lastStamped(k.Methods + "_Verify"),
                     QStringLiteral("<Params l_bh=\"%1\" xgbz=\"1\" xgxh=\"#\"/>").arg(number));
            // The record is looked up again before reading it, since the row that is current after
            // the verification need not be the same one.
            QVERIFY(checker.locate("l_bh", number));
            QCOMPARE(checker.field("l_xgbz"), QStringLiteral("0"));
        }
        {
            // Reopened on the contract it names.
            Session maker(Maker, ywlb);
            QVERIFY(maker.locate("l_bh", number));
            QString contract;
            QVERIFY(withDialog([&] { return maker.frame->acEdit->Execute(); }, [&](TFlowSetFrm *d) {
                contract = d->cbbHydm->currentText();
                typeInto(d->Figure(boxName.constData()), QStringLiteral("7"));
            }));
            QVERIFY2(MsgBoxSeam::shown().isEmpty(), qPrintable(MsgBoxSeam::last().text));
            QCOMPARE(contract, ywlb < 2320 ? QStringLiteral("HT0002") : QStringLiteral("ZHY0002"));
            // An edit begins with the record's number, an add with the book. The copy further down
            // is told from an edit by the same difference.
            QVERIFY(host.recorder.last(k.Methods + "_Edit").startsWith(QStringLiteral("<param  l_bh=\"%1\"").arg(number)));
        }
        Session checker(Checker, ywlb);
        QVERIFY(checker.locate("l_bh", number));
        struct Look { QString caption; bool panel = false; double changed = 0, original = 0; } look;
        QVERIFY(withDialog([&] { return checker.frame->acVerify->Execute(); }, [&](TFlowSetFrm *d) {
            look.caption = d->windowTitle();
            look.panel = d->VerifyPanel->isVisibleTo(d);
            // The dialog opens on the changed values, so the box shows 7. RadioButton1 switches to
            // the record before the edit, with 5, and RadioButton2 returns to the changed one
            // before OK is pressed.
            look.changed = d->Figure(boxName.constData())->Value();
            d->RadioButton1->click();
            look.original = d->Figure(boxName.constData())->Value();
            d->RadioButton2->click();
        }));
        QCOMPARE(look.caption, k.Name + "_修改复核");
        QCOMPARE(look.panel, true);
        QCOMPARE(look.changed, 7.0);
        QCOMPARE(look.original, 5.0);
        QCOMPARE(host.recorder.lastStamped(k.Methods + "_Verify"),
                 QStringLiteral("<Params l_bh=\"%1\" xgbz=\"2\" xgxh=\"#\"/>").arg(number));

        // A copy is a new record.
        QVERIFY(checker.locate("l_bh", number));
        QString copyCaption;
        QVERIFY(withDialog([&] { return checker.frame->CopyRecord(); },
                           [&](TFlowSetFrm *d) { copyCaption = d->windowTitle(); }));
        QCOMPARE(copyCaption, k.Name + "_复制");
        QVERIFY(host.recorder.last(k.Methods + "_Add").startsWith(QStringLiteral("<param  ztbh = \"1000\"")));
        checker.frame->RefreshList();
        // Three rows: the demo's flow, the one added at the start and its copy. The list is
        // refreshed by the test itself before counting.
        QCOMPARE(checker.frame->DataSet()->RecordCount(), 3);

        // Delete and undo send the record's number.
        QVERIFY(checker.locate("l_bh", number));
        // Deleting and undoing each ask a question, and one prepared answer serves one question,
        // so it is set before either command.
        MsgBoxSeam::setNextAnswer(IDOK);
        QVERIFY(checker.frame->acDel->Execute());
        QCOMPARE(host.recorder.last(k.Methods + "_Del"), QStringLiteral("<Params l_bh=\"%1\" Verify=\"1\"/>").arg(number));
        QVERIFY(checker.locate("l_bh", number));
        // A deletion is pending at first: the row stays in the list in state 3, which is why the
        // undo can still find it.
        QCOMPARE(checker.field("l_xgbz"), QStringLiteral("3"));
        MsgBoxSeam::setNextAnswer(IDOK);
        QVERIFY(checker.frame->acUndo->Execute());
        QCOMPARE(host.recorder.last(k.Methods + "_Undo"), QStringLiteral("<Params l_bh=\"%1\" Verify=\"1\"/>").arg(number));
        QVERIFY(checker.locate("l_bh", number));
        QCOMPARE(checker.field("l_xgbz"), QStringLiteral("0"));
    }

    void importReportsEachRow_data()
    {
        QTest::addColumn<int>("ywlb");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("log");   // past ten failures the lines go to the log
        const QString t = QStringLiteral("交易性金融资产");
        // Columns are book, contract, date, figure and type. Only the first row is meant to
        // succeed, and its lower-case code must still find HT0002. The others each break one rule:
        // a missing, unknown or double book, a missing contract, two bad dates, a bad figure, a
        // type that book 1000 does not use, and two contracts that are not equity contracts.
        const QList<QStringList> equity{
            {"1000", "ht0002", "20191227", "2.6", t},
            {"", "HT0001", "20191227", "1", t},
            {"9999", "HT0001", "20191227", "1", t},
            {"1000,2001", "HT0001", "20191227", "1", t},
            {"1000", "", "20191227", "1", t},
            {"1000", "HT0001", "18991230", "1", t},
            {"1000", "HT0001", "x", "1", t},
            {"1000", "HT0001", "20191227", "abc", t},
            {"1000", "HT0001", "20191227", "1", "金融资产"},
            {"1000", "HY9999", "20191227", "1", t},
            {"1000", "ZHY0001", "20191227", "1", t},
        };
        const QString p = QStringLiteral("读取失败：导入数据中第");
        // Builds the ten lines for sheet rows 3 to 12. The sheet has a heading, so the first data
        // row is row 2 and the second is row 3. The wording differs between members only in the
        // names of the date and the figure and in the text for a missing contract.
        const auto equityLines = [p](const QString &date, const QString &figure, const QString &missing) {
            return p + "3行的账套编号不能为空\r\n" + p + "4行的账套编号不存在或没有权限\r\n"
                   + p + "5行的账套编号不存在或没有权限\r\n" + p + "6行的合约代码不能为空\r\n"
                   + p + "7行的" + date + "格式不正确\r\n" + p + "8行的" + date + "格式不正确\r\n"
                   + p + "9行的" + figure + "格式不正确\r\n" + p + "10行的投资类型格式不正确\r\n"
                   + p + "11行的" + missing + "\r\n" + p + "12行的" + missing;
        };
        // Eleven rows, one imported and ten refused: ten failures still fit in the box. Member
        // 2314 refuses the 2.6 as well, which makes eleven, so its box only names the log and the
        // log gets the lines.
        QTest::newRow("2312") << 2312 << equity
                              << "文件中共有11条记录，成功导入1条，导入失败10条，信息如下：\r\n"
                                     + equityLines("除权日期", "除权金额", "合约代码对应的合约信息不存在")
                              << "";
        // A share count is whole: 2.6 is the row's problem, never 3.
        QTest::newRow("2314") << 2314 << equity
                              << "文件中共有11条记录，成功导入0条，导入失败11条 \r\n   错误信息保存至log\\impLog.log"
                              << p + "2行的送股数量只能是整数\r\n"
                                     + equityLines("分红日期", "送股数量", "股合约代码对应的合约信息不存在") + "\r\n";
        // The debt reader: a date or a figure its cell does not hold is refused.
        const QString d = QStringLiteral("贷款和应收款项");
        // Columns are book, contract, date, amount, principal, interest, quantity and type. The
        // first row has an amount of 0 and is still accepted. HT0001 exists but is an equity
        // contract, so the debt import does not find it. A wrong type and an empty one have
        // separate messages.
        QTest::newRow("2324") << 2324
                              << QList<QStringList>{{"1000", "zhy0002", "20191227", "0", "90", "10", "100", d},
                                                    {"9999", "ZHY0001", "20191227", "1", "90", "10", "100", d},
                                                    {"1000", "HT0001", "20191227", "1", "90", "10", "100", d},
                                                    {"1000", "ZHY0001", "20191227", "1", "90", "10", "-5", d},
                                                    {"1000", "ZHY0001", "20191227", "1", "90", "10", "5", "其他"},
                                                    {"1000", "ZHY0001", "20191227", "1", "90", "10", "5", ""}}
                              << "文件中共有6条记录，成功导入1条，导入失败5条，信息如下：\r\n"
                                 "读取数据第3行出错：账套代码9999不存在或没有权限\r\n"
                                 "读取数据第4行出错：没有对应合约代码的债权信息\r\n"
                                 "读取数据第5行出错：转出数量不能小于0\r\n"
                                 "读取数据第6行出错：投资类型其他不正确\r\n"
                                 "读取数据第7行出错：投资类型不能为空"
                              << "";
        // Columns are book, contract, date, amount, interest and type. An empty interest is
        // allowed, as the first row shows, but an empty amount counts as 0 and is refused. An
        // empty date has its own message, apart from one that cannot be read, and "1,5" is no
        // figure.
        QTest::newRow("2322") << 2322
                              << QList<QStringList>{{"1000", "ZHY0002", "20191227", "3", "", d},
                                                    {"1000", "ZHY0002", "20191227", "", "1", d},
                                                    {"1000", "ZHY0002", "27.12.2019", "3", "", d},
                                                    {"1000", "ZHY0002", "", "3", "", d},
                                                    {"1000", "ZHY0002", "20191227", "3", "1,5", d}}
                              << "文件中共有5条记录，成功导入1条，导入失败4条，信息如下：\r\n"
                                 "读取数据第3行出错：除权金额不能为0\r\n"
                                 "读取数据第4行出错：除权日期格式不正确\r\n"
                                 "读取数据第5行出错：除权日期不能为空\r\n"
                                 "读取数据第6行出错：转出利息格式不正确"
                              << "";
    }
    void importReportsEachRow()
    {
        QFETCH(int, ywlb);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, report);
        QFETCH(QString, log);
        const TFlowKind &k = kindOf(ywlb);
        Host host;
        QVERIFY2(host.open(), qPrintable(host.store.error));
        MsgBoxSeam::ScopedRecording boxes;
        QTemporaryDir dir;
        // Sends the log to the temporary folder, where the test reads it back as log/impLog.log
        // and which is removed at the end.
        ImportLogSeam::setLogFolder(dir.path());
        const QString file = dir.filePath(QStringLiteral("flows.xlsx"));
        // The heading row needs only one cell, because the import takes its data from the second
        // row on.
        QList<QStringList> sheet{{"账套"}};
        sheet << rows;
        QVERIFY(writeWorkbook(file, sheet));
        Session s(Maker, ywlb);
        FileDialogSeam::clear();
        // The name is handed to the next file dialog, so none opens on screen. The clear before it
        // drops a name that an earlier row may have left unused.
        FileDialogSeam::setNextFileName(file);
        s.window->acImport->Execute();
        // The log folder is reset right after the import and before the first comparison. A
        // failing comparison returns at once, and the following tests would then keep writing to a
        // folder that is gone.
        ImportLogSeam::setLogFolder(QString());
        QCOMPARE(MsgBoxSeam::last().text, report);
        // The equity import asks the host for a contract's number by book and code. The last row
        // names ZHY0001, so that is the last question recorded.
        if (ywlb < 2320)
            QCOMPARE(host.recorder.last("getGqhybh"), QStringLiteral("<Params ztbh=\"1000\" hydm=\"ZHY0001\"/>"));
        // A log is expected where no row was imported. Nothing was added then, so the test ends
        // here and does not look for a new row. The file is opened without text mode, which keeps
        // its "\r\n" as written.
        if (!log.isEmpty()) {
            QFile written(dir.filePath(QStringLiteral("log/impLog.log")));
            QVERIFY(written.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(written.readAll()), log);
            QCOMPARE(host.recorder.last(k.Methods + "_Add"), QStringLiteral("(not sent)"));
            return;
        }
        QVERIFY(s.locate("l_xgbz", 1));
        QCOMPARE(s.field("vc_hydm"), ywlb < 2320 ? QStringLiteral("HT0002") : QStringLiteral("ZHY0002"));
        // The 0 in the sheet goes out as an empty amount, just as it does from the dialog.
        if (ywlb == 2324)
            QVERIFY(host.recorder.last(k.Methods + "_Add").contains(QStringLiteral(" cqje=\"\" ")));
        if (ywlb == 2312)
            QVERIFY(host.recorder.last(k.Methods + "_Add").contains(" cqje=\"2.6\" "));
    }

    // A day before the pickers' first (0001-01-01, a "no date" of some
    // exports) is refused like an unreadable one, never stored as the
    // pickers' empty day.
    void importRefusesADayThePickersCannotShow_data()
    {
        QTest::addColumn<int>("ywlb");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("message");
        // All four days are refused with the same words as an unreadable date, whether written
        // with dashes or without; only the date's name follows the member.
        QTest::newRow("2312 00010101") << 2312 << "00010101" << "除权日期格式不正确";
        QTest::newRow("2312 17000101") << 2312 << "17000101" << "除权日期格式不正确";
        QTest::newRow("2313 00010101") << 2313 << "00010101" << "到账日期格式不正确";
        QTest::newRow("2314 0001-01-01") << 2314 << "0001-01-01" << "分红日期格式不正确";
    }
    void importRefusesADayThePickersCannotShow()
    {
        QFETCH(int, ywlb);
        QFETCH(QString, date);
        QFETCH(QString, message);
        Host host;
        QVERIFY2(host.open(), qPrintable(host.store.error));
        MsgBoxSeam::ScopedRecording boxes;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("flows.xlsx"));
        QVERIFY(writeWorkbook(file, {{"账套"}, {"1000", "HT0001", date, "5", "交易性金融资产"}}));
        Session s(Maker, ywlb);
        FileDialogSeam::clear();
        FileDialogSeam::setNextFileName(file);
        s.window->acImport->Execute();
        // The single data row is sheet row 2, after the heading. One record read, none imported
        // and one failed must agree with no add having been sent.
        QCOMPARE(MsgBoxSeam::last().text, "文件中共有1条记录，成功导入0条，导入失败1条，信息如下：\r\n读取失败：导入数据中第2行的" + message);
        QCOMPARE(host.recorder.last(kindOf(ywlb).Methods + "_Add"), QStringLiteral("(not sent)"));
    }

    // The contract box is an editable drop-down that finds a contract by any
    // part of its code.
    void theContractIsFoundByAnyPartOfItsCode_data()
    {
        QTest::addColumn<int>("ywlb");
        QTest::addColumn<QString>("contract");
        // The typed 0002 is the end of the code, not its start, so a search by prefix would find
        // nothing. The codes ending in 0001 must not match either.
        QTest::newRow("2312") << 2312 << "HT0002";
        QTest::newRow("2322") << 2322 << "ZHY0002";
    }
    void theContractIsFoundByAnyPartOfItsCode()
    {
        QFETCH(int, ywlb);
        QFETCH(QString, contract);
        Host host;
        QVERIFY2(host.open(), qPrintable(host.store.error));
        MsgBoxSeam::ScopedRecording boxes;
        Session s(Maker, ywlb);
        QString found;
        bool editable = false;
        DialogDriver::run<TFlowSetFrm>([&] { return s.frame->acAdd->Execute(); },
                                       DialogDriver::inspect<TFlowSetFrm>([&](TFlowSetFrm *d) {
                                           editable = d->cbbHydm->isEditable();
                                           // A combo box that is not editable has no line edit, so
                                           // the lambda leaves before using it. The QVERIFY after
                                           // the dialog then reports the failure.
                                           if (!editable)
                                               return;
                                           d->cbbHydm->lineEdit()->clear();
                                           QTest::keyClicks(d->cbbHydm->lineEdit(), QStringLiteral("0002"));
                                           // What counts is the entry the typing selected, read
                                           // through its vc_hydm value, and not the text left in
                                           // the box.
                                           found = d->cbbHydm->GetExtraValue(QStringLiteral("vc_hydm"));
                                       }));
        QVERIFY(editable);
        QCOMPARE(found, contract);
    }

    // A contract number the book's list does not hold is refused, never
    // saved against the contract selected before.
    void importRefusesANumberNotInTheList_data()
    {
        QTest::addColumn<int>("ywlb");
        QTest::addColumn<QString>("message");
        QTest::newRow("2312") << 2312 << "合约代码对应的合约信息不存在";
        QTest::newRow("2314") << 2314 << "股合约代码对应的合约信息不存在";
    }
    void importRefusesANumberNotInTheList()
    {
        QFETCH(int, ywlb);
        QFETCH(QString, message);
        Host host;
        QVERIFY2(host.open(), qPrintable(host.store.error));
        // The recorder answers 11 in place of the store's number, while book 1000 lists only 8 and
        // 9. HT0002 is a valid code in that book, so the refusal can only come from the number.
        host.recorder.forced.insert(QStringLiteral("getGqhybh"), 11); // book 2001's contract HT0002
        MsgBoxSeam::ScopedRecording boxes;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("flows.xlsx"));
        QVERIFY(writeWorkbook(file, {{"账套"}, {"1000", "HT0002", "20191227", "5", "交易性金融资产"}}));
        Session s(Maker, ywlb);
        FileDialogSeam::clear();
        FileDialogSeam::setNextFileName(file);
        s.window->acImport->Execute();
        QCOMPARE(MsgBoxSeam::last().text, "文件中共有1条记录，成功导入0条，导入失败1条，信息如下：\r\n读取失败：导入数据中第2行的" + message);
        QCOMPARE(host.recorder.last(kindOf(ywlb).Methods + "_Add"), QStringLiteral("(not sent)"));
    }

    // With the workflow off the view asks without Action and loads the row.
    void viewWithoutTheWorkflow()
    {
        Host host;
        QVERIFY2(host.open(), qPrintable(host.store.error));
        MsgBoxSeam::ScopedRecording boxes;
        // No session is opened here, so the user has to be set by hand before the dialog is called
        // directly.
        SetCurrentUserID(Maker);
        double amount = 0;
        // The 0 after the kind turns the workflow off and becomes Verify="0" in the view request.
        // 931 is the demo's dividend flow and the closing 1 asks for a view.
        DialogDriver::run<TFlowSetFrm>([&] { return FlowSet::OpenRecord(GqflowKinds::Gqhlcq(), 0, Variant(931), 1); },
                                       DialogDriver::inspect<TFlowSetFrm>([&](TFlowSetFrm *d) {
                                           amount = d->Figure("edtJE")->Value();
                                       }));
        QCOMPARE(host.recorder.last("Gqhlcq_View"), QStringLiteral("<Params l_bh=\"931\" Verify=\"0\"/>"));
        QCOMPARE(amount, 12000.0);
    }

    // A cancelled add or edit still reloads the list; a view does not.
    void addAndEditReloadWhateverTheOutcome()
    {
        Host host;
        QVERIFY2(host.open(), qPrintable(host.store.error));
        MsgBoxSeam::ScopedRecording boxes;
        Session s(Maker, 2312);
        // Counts the list requests recorded so far. Opening the window has already sent some, so
        // the test compares differences from a first count and not totals.
        const auto lists = [&] {
            return std::count_if(host.recorder.calls.cbegin(), host.recorder.calls.cend(),
                                 [](const auto &c) { return c.first == QLatin1String("Gqhlcq_list"); });
        };
        // Looks at the dialog without doing anything and does not press OK, so nothing is saved.
        const auto cancel = DialogDriver::inspect<TFlowSetFrm>([](TFlowSetFrm *) {});
        const auto before = lists();
        DialogDriver::run<TFlowSetFrm>([&] { return s.frame->acAdd->Execute(); }, cancel);
        QCOMPARE(lists(), before + 1);
        // The reload after the add may have moved the current row, so the demo's flow is located
        // again before each command that opens it.
        QVERIFY(s.locate("l_bh", 931));
        DialogDriver::run<TFlowSetFrm>([&] { return s.frame->acEdit->Execute(); }, cancel);
        QCOMPARE(lists(), before + 2);
        QVERIFY(s.locate("l_bh", 931));
        DialogDriver::run<TFlowSetFrm>([&] { return s.frame->acOpen->Execute(); }, cancel);
        QCOMPARE(lists(), before + 2);
    }

    // With the switch "0" the instruments are named themselves: the market
    // rows go, the rows below move up, the list hides the contract columns.
    void layoutWithoutContracts_data()
    {
        QTest::addColumn<int>("ywlb");
        QTest::addColumn<QString>("codeLabel");
        QTest::addColumn<int>("typeY");
        QTest::addColumn<int>("height");
        // The positions are written as the usual value less the shift: the type box moves from 150
        // to 120 and the height shrinks from 231 to 191. Member 2324 has its own spacing and moves
        // by 32 and 34.
        QTest::newRow("2312") << 2312 << "股权市场代码＊" << 150 - 30 << 231 - 40;
        QTest::newRow("2322") << 2322 << "债权市场代码＊" << 180 - 30 << 257 - 40;
        QTest::newRow("2324") << 2324 << "债权市场代码＊" << 220 - 32 << 297 - 34;
    }
    void layoutWithoutContracts()
    {
        QFETCH(int, ywlb);
        QFETCH(QString, codeLabel);
        QFETCH(int, typeY);
        QFETCH(int, height);
        const TFlowKind &k = kindOf(ywlb);
        Host host;
        QVERIFY2(host.open(), qPrintable(host.store.error));
        QString error;
        // The switch is stored before the session opens, because the window and its dialogs take
        // their layout from it when they are created. Each family names its own switch in
        // LayoutSwitch.
        QVERIFY(host.store.store->setSysParam(0, k.LayoutSwitch, "0", &error));
        MsgBoxSeam::ScopedRecording boxes;
        Session s(Maker, ywlb);
        QCOMPARE(s.frame->FindColumn("vc_hydm", false)->Visible(), false);
        QCOMPARE(s.frame->FindColumn("vc_hymc", false)->Visible(), false);
        // marketShown starts as true, the opposite of what is expected, so a dialog that was never
        // inspected fails the test.
        struct Look { QString code, name; bool marketShown = true; int typeY = 0, height = 0; } look;
        DialogDriver::run<TFlowSetFrm>([&] { return s.frame->acAdd->Execute(); },
                                       DialogDriver::inspect<TFlowSetFrm>([&](TFlowSetFrm *d) {
                                           // isVisibleTo(d) tells whether the box would show once
                                           // the dialog does, so the answer does not depend on the
                                           // dialog being on screen.
                                           look = {d->Label1->text(), d->Label9->text(), d->edtGQDM->isVisibleTo(d),
                                                   d->cbbTzlx->y(), d->height()};
                                       }));
        QCOMPARE(look.code, codeLabel);
        QCOMPARE(look.name, k.KindName + "市场名称");
        QCOMPARE(look.marketShown, false);
        QCOMPARE(look.typeY, typeY);
        QCOMPARE(look.height, height);
    }

    // JYQS_SFHSTZLX "1" (book 1000) offers the member's types; "2" (2001) only 金融资产, fixed.
    void typeRuleFollowsTheBook_data()
    {
        QTest::addColumn<int>("ywlb");
        QTest::addColumn<QString>("book");
        QTest::addColumn<QString>("captions");
        QTest::addColumn<bool>("readOnly");
        // Book 1000 gives a choice and leaves the box open. In book 2001 the single entry makes
        // the box read-only. Equity and debt offer different lists under the same rule.
        QTest::newRow("equity by type") << 2312 << "1000" << "交易性金融资产|可供出售金融资产" << false;
        QTest::newRow("equity not by type") << 2314 << "2001" << "金融资产" << true;
        QTest::newRow("debt by type") << 2324 << "1000"
                                      << "持有至到期投资|交易性金融资产|可供出售金融资产|贷款和应收款项|持有金融资产|持有待售金融资产"
                                      << false;
    }
    void typeRuleFollowsTheBook()
    {
        QFETCH(int, ywlb);
        QFETCH(QString, book);
        QFETCH(QString, captions);
        QFETCH(bool, readOnly);
        const TFlowKind &k = kindOf(ywlb);
        Host host;
        QVERIFY2(host.open(), qPrintable(host.store.error));
        MsgBoxSeam::ScopedRecording boxes;
        SetCurrentUserID(Maker);
        // The book is set before the dialog opens, since the types offered depend on it. Without a
        // session there is no window to choose the book.
        SetCurrentAccountBook(book);
        // The index starts at -2 because -1 is what a combo box reports when nothing is selected;
        // -2 can only mean that the dialog was not inspected.
        struct Look { QString captions; bool readOnly = false; int index = -2; } look;
        DialogDriver::run<TFlowSetFrm>([&] { return FlowSet::AddRecord(k, 1); },
                                       DialogDriver::inspect<TFlowSetFrm>([&](TFlowSetFrm *d) {
                                           look = {d->cbbTzlx->captions().join(QLatin1Char('|')), d->cbbTzlx->ReadOnly(),
                                                   d->cbbTzlx->currentIndex()};
                                       }));
        QCOMPARE(look.captions, captions);
        QCOMPARE(look.readOnly, readOnly);
        // The first type is preselected in every row, so a read-only box still holds a value to
        // save.
        QCOMPARE(look.index, 0);
    }
};

QTEST_MAIN(tst_Flows)
#include "tst_flows.moc"
