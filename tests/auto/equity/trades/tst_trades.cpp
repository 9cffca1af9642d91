// The equity and debt trades end to end through the navigation window on a
// real store (its demo data, see the store's trade tests): both kinds, both
// directions, the maker's add with the amount rule, the checker's verify,
// the edit with its comparison view, the import, the type rule and the
// layout without contracts, every request as it is sent.
#include <debt/qvZqmmForm.h>
#include <debt/qvZqmmSet.h>
#include <equity/qvGqmmForm.h>
#include <equity/qvGqmmSet.h>

#include <controls/combobook.h>
#include <controls/comboboxvalue.h>
#include <controls/currencyedit.h>
#include <controls/datetimepicker.h>
#include <controls/filedialogseam.h>
#include <controls/qvcontrols.h>
#include <values/datetime.h>

#include <support/dialogdriver.h>
#include <support/framedriver.h>
#include <support/msgboxrecording.h>
#include <support/recordinghost.h>
#include <support/storehost.h>
#include <support/windowdriver.h>

#include <QTemporaryDir>
#include <QtTest>

#include <support/sheetwriter.h>

namespace {

// The numbers are the user ids the store answers for. Two are needed because what the maker enters
// stays pending until the checker verifies it.
enum User { Maker = 1, Checker = 2 };

// Every call as sent, then answered by the real store.
using Recorder = RecordingTransport;
using Host = RecordingStoreHost;

// The window on one trade category, its dates on the demo day.
struct Session : WindowSession<TMmListFrame>
{
    // Opens the window as the given user on one category and moves both dates to the demo day. The
    // list request carries them as begin and end, so without this the demo trades of 2019-12-27
    // would depend on the window's own dates.
    Session(int user, int ywlb) : WindowSession(user, ywlb)
    {
        window->dtpKsrq->SetDateTime(EncodeDate(2019, 12, 27));
        window->dtpJsrq->SetDateTime(EncodeDate(2019, 12, 27));
    }
    // Looks the trade up by its number and makes it the current record. field() and the commands
    // acEdit, acVerify, acDel and acUndo work on the current record, so this comes before each of
    // them and again after a command has changed the list.
    bool locateNumber(int bh) const { return frame->DataSet()->Locate(QStringLiteral("l_bh"), Variant(bh), true); }
    // Reads from the current record, so call locateNumber first. The field has to exist, as the
    // result of FindField is used without a test.
    QString field(const char *name) const { return frame->DataSet()->FindField(QString::fromLatin1(name))->AsString(); }
};

// A kind and direction as the tests use it.
struct Trade
{
    int ywlb;
    bool isBuy;
    bool debt;
    // The start of each request name, as in Gqmm_Add or Zqmm_Verify. The two kinds share their
    // checks here and differ by this prefix, the wording and the interest.
    QString prefix() const { return debt ? QStringLiteral("Zqmm") : QStringLiteral("Gqmm"); }
    QString word() const { return isBuy ? QStringLiteral("买入") : QStringLiteral("卖出"); }
    QString name() const { return debt ? QStringLiteral("债权") : QStringLiteral("股权"); }
    // The book's second item: GQ0001's second contract, the second debt's contract.
    QString contract() const { return debt ? QStringLiteral("ZHY0002") : QStringLiteral("HT0002"); }
    // Sent as zqnm in the add and edit requests. It has to belong to the same item as contract()
    // and market(), since the dialog fills all of them from the one contract chosen.
    QString item() const { return debt ? QStringLiteral("906") : QStringLiteral("9"); }
    QString market() const { return debt ? QStringLiteral("ZQ0002") : QStringLiteral("GQ0001"); }
    // The value of tzlx when nobody touches the type box, which opens on its first entry.
    QString type() const { return debt ? QStringLiteral("1") : QStringLiteral("2"); }
    // Picks the column of the trade's direction. The amount, for example, is in EN_MRJE for a buy
    // and in EN_MCJE for a sell.
    const char *own(const char *buy, const char *sell) const { return isBuy ? buy : sell; }
};

// The four rows shared by the tests that run for both kinds and both directions. Call it from a
// _data slot only; the column names are the ones fetchTrade() reads.
void addTradeRows()
{
    QTest::addColumn<int>("ywlb");
    QTest::addColumn<bool>("isBuy");
    QTest::addColumn<bool>("debt");
    QTest::newRow("equity buy") << 1102 << true << false;
    QTest::newRow("equity sell") << 1103 << false << false;
    QTest::newRow("debt buy") << 11102 << true << true;
    QTest::newRow("debt sell") << 11103 << false << true;
}

// QFETCH takes its values from the data row now running, so this works only in a test whose _data
// slot called addTradeRows().
Trade fetchTrade()
{
    QFETCH(int, ywlb);
    QFETCH(bool, isBuy);
    QFETCH(bool, debt);
    return {ywlb, isBuy, debt};
}

// Types like a user: the keys pass through the box's own filter and change handling, which is what
// sets off the amount rule. Selecting first makes the first key replace the old figure.
void typeInto(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

// Runs a command, fills the dialog it opens and confirms it. The return value is that of the
// command, so it is true only when the trade was accepted. Pass result to learn how OK itself
// ended.
bool withDialog(const std::function<bool()> &command, const std::function<void(TMmSetFrm *)> &fill, int *result = nullptr)
{
    return DialogDriver::run<TMmSetFrm>(command, DialogDriver::confirm<TMmSetFrm>(fill, result));
}

// The interest box exists only in the debt dialog. For an equity trade this is null, and callers
// have to test it.
TCurrencyEdit *interestBox(TMmSetFrm *d)
{
    auto *debt = qobject_cast<TZqmmSet *>(d);
    return debt ? debt->edtLX : nullptr;
}


} // namespace

// Each test opens a fresh store, so the first trade it adds gets the number 12 whatever ran
// before; the tests rely on that number to find it. The host is opened first, then a Session signs
// a user in and opens the window, and the commands are run through the frame's actions. Tests that
// need only the dialog skip the Session and set the user and the book themselves. What a callback
// sees is mostly copied into a local struct and compared after the dialog has closed.
class tst_Trades : public QObject
{
    Q_OBJECT

private slots:
    // Clears the handler before each test and data row, so that no row starts with the dialog
    // callback of another.
    void init() { ModalSeam::clearHandler(); }

    void framesShowTheirDirection_data() { addTradeRows(); }
    void framesShowTheirDirection()
    {
        const Trade t = fetchTrade();
        Host host;
        QVERIFY2(host.open(), qPrintable(host.store.error));
        MsgBoxSeam::ScopedRecording boxes;
        Session s(Maker, t.ywlb);
        QVERIFY(s.frame);
        QCOMPARE(s.frame->IsBuy, t.isBuy);
        const QString w = t.word();
        // Both directions and both kinds share one column layout. The word for buy or sell goes
        // into the titles of date, price, quantity, amount and interest, and a debt has the
        // interest column between the fee and the type.
        QString titles = "状态|账套|" + t.name() + "市场代码|" + t.name() + "市场名称|合约代码|合约名称|" + w + "日期|" + w
            + "价格|" + w + "数量|" + w + "金额|费用|";
        if (t.debt)
            titles += w + "利息|";
        QCOMPARE(FrameDriver::ColumnTitles(s.frame), titles + "投资类型|处理标志|修改人|复核人");
        QCOMPARE(s.frame->Decl().Title, t.name() + w + "信息");
        // The direction goes out as mmfx, 1 for a buy and 0 for a sell. The equal begin and end
        // dates are those the Session constructor set.
        QCOMPARE(host.recorder.last(t.prefix() + "_list"),
                 QStringLiteral("<param FundID=\"1000\" ztbh=\"1000\" begin=\"20191227\" end=\"20191227\" gqdm=\"\" gqmc=\"\""
                                " Verify=\"1\" showzddrhq=\"1\" showsghq=\"1\" mmfx=\"%1\"/>").arg(t.isBuy ? 1 : 0));
        // The demo's trades of the direction, with their captions.
        QVERIFY(s.frame->DataSet()->RecordCount() > 0);
        // Reads the quantity of the frame's own direction in the first record. A value of 0 would
        // mean the list shows trades of the other side or fills the wrong column.
        QVERIFY(s.frame->DataSet()->FindField(QString::fromLatin1(t.own("L_MRSL", "L_MCSL")))->AsFloat() != 0);
        QStringList lines = FrameDriver::ImportInstructions(s.frame);
        QCOMPARE(lines.value(1), "自动导入功能支持导入" + t.name() + w + "信息");
        QCOMPARE(lines.value(9), "第六字段：" + w + "费用，格式如：1.00，可为0");
        // The debt sheet has one more column, the interest, and so one more line of instructions.
        QCOMPARE(lines.size(), t.debt ? 12 : 11);
        if (t.debt)
            QCOMPARE(lines.value(10), "第七字段：" + w + "利息，格式如：1.00");
        QVERIFY2(MsgBoxSeam::shown().isEmpty(), qPrintable(MsgBoxSeam::last().text));
    }

    // Add (price, quantity, then amount), verify, edit with the comparison
    // view, verify again: every request to the character.
    void makerAndCheckerThroughTheWindow_data() { addTradeRows(); }
    void makerAndCheckerThroughTheWindow()
    {
        const Trade t = fetchTrade();
        Host host;
        QVERIFY2(host.open(), qPrintable(host.store.error));
        MsgBoxSeam::ScopedRecording boxes;
        // Filled inside the callback and compared after it. A failing QCOMPARE within the lambda
        // would leave only the lambda, and the trade would still be confirmed.
        struct Typed { double amount = 0, price = 0, amountAfter = 0, interestAmount = 0; QString caption; } typed;
        {
            Session maker(Maker, t.ywlb);
            QVERIFY(withDialog([&] { return maker.frame->acAdd->Execute(); }, [&](TMmSetFrm *d) {
                typed.caption = d->windowTitle();
                // Chooses the contract by its code in the extra column vc_hydm, not by position.
                // The item, the market code and the names follow from this choice and turn up in
                // the request below.
                d->cbbHYDM->setCurrentIndex(d->cbbHYDM->IndexOfExtraValue(QStringLiteral("vc_hydm"), t.contract()));
                d->dtpRq->SetDate(EncodeDate(2019, 12, 27));
                typeInto(d->edtJg, QStringLiteral("2.5"));
                typeInto(d->edtSl, QStringLiteral("100"));
                // 2.5 times 100 gives 250 before anything is typed into the amount.
                typed.amount = d->edtJe->Value();
                // Typing the amount turns the rule round: 333 divided by 100 gives the price 3.33,
                // and the amount stays as typed.
                typeInto(d->edtJe, QStringLiteral("333"));
                typed.price = d->edtJg->Value();
                typed.amountAfter = d->edtJe->Value();
                // Interest is kept apart from the amount, which is still 333 after 12.5 has been
                // typed here.
                if (TCurrencyEdit *lx = interestBox(d)) {
                    typeInto(lx, QStringLiteral("12.5"));
                    typed.interestAmount = d->edtJe->Value();
                }
            }));
            QCOMPARE(typed.caption, t.name() + t.word() + "信息_新建");
            QCOMPARE(typed.amount, 250.0);
            QCOMPARE(typed.price, 3.33);
            QCOMPARE(typed.amountAfter, 333.0);
            const QString d = QString::number(t.isBuy ? 1 : 0);
            // The root element is named differently by request: Parma for add and edit, Params for
            // verify, delete and undo, Param for the view. These are fixed texts and are compared
            // to the letter, as is the lx attribute that only a debt has.
            QCOMPARE(host.recorder.last(t.prefix() + "_Add"),
                     "<Parma ztbh=\"1000\" rq=\"20191227\" zqnm=\"" + t.item() + "\" gqdm=\"" + t.market() + "\" hydm=\""
                         + t.contract() + "\" jg=\"3.33\" sl=\"100\" je=\"333\" fy=\"0\"" + (t.debt ? " lx=\"12.5\"" : "")
                         + " tzlx=\"" + t.type() + "\" Jsbz=\"CNY\" mmfx=\"" + d + "\" Verify=\"1\"/>");
            if (t.debt)
                QCOMPARE(typed.interestAmount, 333.0);
            // The list has been loaded again after the add. The new trade waits with state 1, a
            // pending add, until the checker has verified it.
            QVERIFY(maker.locateNumber(12));
            QCOMPARE(maker.field("l_xgbz"), QStringLiteral("1"));
            QCOMPARE(maker.field(t.own("EN_MRJE", "EN_MCJE")), QStringLiteral("333"));
        }
        {
            // A session of its own for the second user. The braces end the maker's session first,
            // so that only one window is open and the signed-in user is the checker.
            Session checker(Checker, t.ywlb);
            QVERIFY(checker.locateNumber(12));
            QString caption;
            QVERIFY(withDialog([&] { return checker.frame->acVerify->Execute(); },
                               [&](TMmSetFrm *d) { caption = d->windowTitle(); }));
            QCOMPARE(caption, t.name() + t.word() + "信息_复核");
            QCOMPARE(host.recorder.last(t.prefix() + "_View"), QStringLiteral("<Param bh=\"12\" />"));
            // The template, then the stamp of the record as its view answered it.
            QCOMPARE(host.recorder.lastStamped(t.prefix() + "_Verify"),
                     QStringLiteral("<Params bh=\"12\" xgbz=\"1\" xgxh=\"#\"/>"));
            // Verifying reloads the list, so the record has to be found again before its state is
            // read.
            QVERIFY(checker.locateNumber(12));
            QCOMPARE(checker.field("l_xgbz"), QStringLiteral("0"));
        }
        {
            // Reopened on the contract it names, the price from the stored amount.
            Session maker(Maker, t.ywlb);
            QVERIFY(maker.locateNumber(12));
            QString contract;
            double price = 0;
            // Changes only the fee, from 0 to 7, so that the comparison view further down has one
            // known difference. The price shown is worked out from the stored figures: 333 divided
            // by 100 is 3.33.
            QVERIFY(withDialog([&] { return maker.frame->acEdit->Execute(); }, [&](TMmSetFrm *d) {
                contract = d->cbbHYDM->GetExtraValue(QStringLiteral("vc_hydm"));
                price = d->edtJg->Value();
                typeInto(d->edtFy, QStringLiteral("7"));
            }));
            QCOMPARE(contract, t.contract());
            QCOMPARE(price, 3.33);
            // An edit sends the add's fields again, with the trade's number in front and the state
            // and stamp of the record read at the end. The state is 0 because the trade was
            // verified before the edit.
            QCOMPARE(host.recorder.lastStamped(t.prefix() + "_Edit"),
                     "<Parma bh=\"12\" ztbh=\"1000\" rq=\"20191227\" zqnm=\"" + t.item() + "\" gqdm=\"" + t.market()
                         + "\" hydm=\"" + t.contract() + "\" jg=\"3.33\" sl=\"100\" je=\"333\" fy=\"7\""
                         + (t.debt ? " lx=\"12.5\"" : "") + " tzlx=\"" + t.type() + "\" Jsbz=\"CNY\" mmfx=\""
                         + (t.isBuy ? "1" : "0") + "\" Verify=\"1\" xgbz=\"0\" xgxh=\"#\"/>");
        }
        Session checker(Checker, t.ywlb);
        QVERIFY(checker.locateNumber(12));
        struct Look { bool panel = false; double changed = 0, original = 0; } look;
        // OK verifies the trade from whichever version is on view, so the callback goes back to
        // RadioButton2, the changed one, after its look at the original.
        QVERIFY(withDialog([&] { return checker.frame->acVerify->Execute(); }, [&](TMmSetFrm *d) {
            // isVisibleTo asks whether the panel would show with its dialog, so the answer does
            // not depend on the dialog itself being on the screen.
            look.panel = d->VerifyPanel->isVisibleTo(d);
            look.changed = d->edtFy->Value();
            d->RadioButton1->click();
            look.original = d->edtFy->Value();
            d->RadioButton2->click();
        }));
        QCOMPARE(look.panel, true);
        QCOMPARE(look.changed, 7.0);
        QCOMPARE(look.original, 0.0);
        // The state is now 2, a pending edit, where the first verify sent 1 for the pending add.
        QCOMPARE(host.recorder.lastStamped(t.prefix() + "_Verify"),
                 QStringLiteral("<Params bh=\"12\" xgbz=\"2\" xgxh=\"#\"/>"));

        // Delete and undo send the record's number.
        QVERIFY(checker.locateNumber(12));
        // Each confirmation needs its own answer, queued before the command that brings up the
        // box.
        MsgBoxSeam::setNextAnswer(IDOK);
        QVERIFY(checker.frame->acDel->Execute());
        QCOMPARE(host.recorder.last(t.prefix() + "_Del"), QStringLiteral("<Params bh=\"12\" Verify=\"1\"/>"));
        // The deleted trade is still in the list: the delete is itself a pending change, and that
        // is what the undo takes back.
        QVERIFY(checker.locateNumber(12));
        MsgBoxSeam::setNextAnswer(IDOK);
        QVERIFY(checker.frame->acUndo->Execute());
        QCOMPARE(MsgBoxSeam::last().text, QStringLiteral("请确认撤销所做操作"));
        QCOMPARE(host.recorder.last(t.prefix() + "_Undo"), QStringLiteral("<Params bh=\"12\" Verify=\"1\"/>"));
    }

    void importKnowsItsDirection_data() { addTradeRows(); }
    void importKnowsItsDirection()
    {
        const Trade t = fetchTrade();
        Host host;
        QVERIFY2(host.open(), qPrintable(host.store.error));
        MsgBoxSeam::ScopedRecording boxes;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("trades.xlsx"));
        const QString typeCaption = t.debt ? QStringLiteral("持有至到期投资") : QStringLiteral("交易性金融资产");
        // One line of the sheet in the order the import expects: book, contract, date, price,
        // quantity, fee, then the interest for a debt only, and the type last. The lambda returns
        // a copy, so a caller can alter its row freely.
        const auto row = [&](const QString &contract, const QString &type) {
            QStringList cells{"1000", contract, "20191227", "2.5", "100", "1.5"};
            if (t.debt)
                cells << "3";
            return cells << type;
        };
        QStringList unknownBook = row(t.contract(), typeCaption);
        unknownBook[0] = QStringLiteral("9999");
        // Cells that hold no date or no number are refused, never read as
        // the working date or as 0.
        const auto unreadable = [&](int column, const char *text) {
            // Columns count from 1, as in the instructions and messages, and so need the shift by
            // one here.
            QStringList cells = row(t.contract(), typeCaption);
            cells[column - 1] = QString::fromUtf8(text);
            return cells;
        };
        QList<QStringList> sheet{row("账套", "投资类型"), row(t.contract(), typeCaption), row("HY9999", typeCaption),
                                 row(t.contract(), ""), row(t.contract(), "金融资产"), unknownBook,
                                 unreadable(3, "2019/13/01"), unreadable(4, "1,23.50"), unreadable(6, "免")};
        if (t.debt)
            sheet << unreadable(7, "三");
        QVERIFY(WriteSheet(file, sheet));
        Session s(Maker, t.ywlb);
        FileDialogSeam::clear();
        FileDialogSeam::setNextFileName(file);
        s.window->acImport->Execute();
        const QString w = t.word();
        // One good row and seven bad ones for equity; a debt adds the row with unreadable interest
        // and so has nine.
        const int records = t.debt ? 9 : 8;
        // A bad row does not stop the import: each gets its own message, in sheet order, and the
        // good row is still added. The refusals name the direction, as in the word in front of the
        // date, price and fee messages.
        QCOMPARE(MsgBoxSeam::last().text, QStringLiteral("文件中共有%1条记录，成功导入1条，导入失败%2条，信息如下：\r\n")
                                                  .arg(records)
                                                  .arg(records - 1)
                                              + "读取数据第3行出错：没有对应合约代码的" + t.name() + "信息\r\n"
                                              "读取数据第4行出错：" + w + "投资类型不能为空\r\n"
                                              "读取数据第5行出错：投资类型金融资产不正确\r\n"
                                              "读取数据第6行出错：账套代码9999不存在或没有权限\r\n"
                                              "读取数据第7行出错：" + w + "日期格式不正确\r\n"
                                              "读取数据第8行出错：" + w + "价格格式不正确\r\n"
                                              "读取数据第9行出错：" + w + "费用格式不正确"
                                              + (t.debt ? "\r\n读取数据第10行出错：" + w + "利息格式不正确" : QString()));
        // The sheet has no amount column; the import works it out as 2.5 times 100. The good row
        // comes before the bad ones, so a request sent for any of those would stand here in its
        // place.
        QVERIFY(host.recorder.last(t.prefix() + "_Add").contains(QStringLiteral(" jg=\"2.5\" sl=\"100\" je=\"250\" fy=\"1.5\"")
                                                                 + (t.debt ? " lx=\"3\"" : "")));
        QVERIFY(s.locateNumber(12));
        QCOMPARE(s.field(t.own("EN_MRJE", "EN_MCJE")), QStringLiteral("250"));
        // No column of the sheet gives the direction either. It comes from the frame the import
        // was started on.
        QCOMPARE(s.field("l_mmfx"), t.isBuy ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // Typed in order ("jg=2.5"): price, quantity and amount after the last.
    void amountRuleFollowsTheBoxTyped_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("price and quantity give the amount") << QStringList{"jg=2.5", "sl=100"} << "2.5/100/250";
        QTest::newRow("the amount gives the price") << QStringList{"jg=2.5", "sl=100", "je=333"} << "3.33/100/333";
        // A new quantity works forwards again: the amount drops from 250 to 0 and the price stays
        // at 2.5.
        QTest::newRow("quantity 0 gives amount 0") << QStringList{"jg=2.5", "sl=100", "sl=0"} << "2.5/0/0";
        // With no quantity there is nothing to divide by, so the price becomes 0 and replaces the
        // 2.5 typed before, while the amount of 80 stands.
        QTest::newRow("an amount without quantity sets price 0") << QStringList{"jg=2.5", "je=80"} << "0/0/80";
        // 100 divided by 3 is shown as 33.33. Multiplied back that would make 99.99, so the price
        // set by the rule must not set off the rule again.
        QTest::newRow("the price found does not change the amount") << QStringList{"sl=3", "je=100"} << "33.33/3/100";
        // 1 divided by 8 is 0.125, and the half goes up to 0.13.
        QTest::newRow("rounded halves away from zero") << QStringList{"sl=8", "je=1"} << "0.13/8/1";
        // Typing is different from dividing: the third decimal is not taken, so the price is 0.12
        // and not 0.13, and three times that is 0.36.
        QTest::newRow("a price keeps two decimals as typed") << QStringList{"jg=0.125", "sl=3"} << "0.12/3/0.36";
        // The refused point leaves the quantity at 2, never 25.
        QTest::newRow("the quantity is whole") << QStringList{"jg=2", "sl=2.5"} << "2/2/4";
    }
    void amountRuleFollowsTheBoxTyped()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, expected);
        Host host;
        QVERIFY2(host.open(), qPrintable(host.store.error));
        MsgBoxSeam::ScopedRecording boxes;
        SetCurrentUserID(Maker);
        SetCurrentAccountBook(QStringLiteral("1000"));
        QString seen;
        // Opens the dialog without a window, which is why user and book are set by hand above.
        // This table runs on a sell and amountRuleIsExact on a buy, so the rule is seen in both
        // directions.
        DialogDriver::run<TMmSetFrm>([&] { return qvGqmmSet::AddRecord(1, false); },
                                     DialogDriver::inspect<TMmSetFrm>([&](TMmSetFrm *d) {
                                         // Each step such as "sl=100" is split at the equals sign.
                                         // The part before it chooses the box, and any name other
                                         // than jg or sl means the amount.
                                         for (const QString &step : typed) {
                                             const QString box = step.section(QLatin1Char('='), 0, 0);
                                             TCurrencyEdit *edit = box == "jg" ? d->edtJg : box == "sl" ? d->edtSl : d->edtJe;
                                             typeInto(edit, step.section(QLatin1Char('='), 1));
                                         }
                                         // arg() writes a double with six significant digits,
                                         // which is enough for the small figures of this table.
                                         // The long ones in amountRuleIsExact are compared through
                                         // Text().
                                         seen = QStringLiteral("%1/%2/%3").arg(d->edtJg->Value()).arg(d->edtSl->Value())
                                                    .arg(d->edtJe->Value());
                                     }));
        QCOMPARE(seen, expected);
    }

    // The rule works on the decimals typed, not on doubles near them:
    // "price/quantity/amount" as the requests send them.
    void amountRuleIsExact_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a price of sixteen digits") << QStringList{"jg=12345678901234.56", "sl=1"}
                                                   << "12345678901234.56/1/12345678901234.56";
        // The product, 10000009989999.99, has sixteen digits and has to be right to the last of
        // them.
        QTest::newRow("a product past a double's digits") << QStringList{"jg=9999999.99", "sl=1000001"}
                                                          << "9999999.99/1000001/10000009989999.99";
        // The exact quotient is 12345678901234.565. Its half must round up to .57, which a double
        // slightly below that value would miss.
        QTest::newRow("a quotient's half rounds away from zero") << QStringList{"sl=2", "je=24691357802469.13"}
                                                                 << "12345678901234.57/2/24691357802469.13";
        // 0.04 divided by 3 is 0.0133 and goes down to 0.01; the amount keeps its 0.04.
        QTest::newRow("a quotient below half rounds down") << QStringList{"sl=3", "je=0.04"} << "0.01/3/0.04";
        // The sign carries through to the amount. Whether a negative price may be saved is left to
        // the checks of OK.
        QTest::newRow("a negative price") << QStringList{"jg=-1.25", "sl=3"} << "-1.25/3/-3.75";
    }
    void amountRuleIsExact()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, expected);
        Host host;
        QVERIFY2(host.open(), qPrintable(host.store.error));
        MsgBoxSeam::ScopedRecording boxes;
        SetCurrentUserID(Maker);
        SetCurrentAccountBook(QStringLiteral("1000"));
        QString seen;
        DialogDriver::run<TMmSetFrm>([&] { return qvGqmmSet::AddRecord(1, true); },
                                     DialogDriver::inspect<TMmSetFrm>([&](TMmSetFrm *d) {
                                         for (const QString &step : typed) {
                                             const QString box = step.section(QLatin1Char('='), 0, 0);
                                             TCurrencyEdit *edit = box == "jg" ? d->edtJg : box == "sl" ? d->edtSl : d->edtJe;
                                             typeInto(edit, step.section(QLatin1Char('='), 1));
                                         }
                                         // Reads the figures as text, since Value() returns a
                                         // double and would hide the very digits this test is
                                         // about.
                                         seen = d->edtJg->Text() + "/" + d->edtSl->Text() + "/" + d->edtJe->Text();
                                     }));
        QCOMPARE(seen, expected);
    }

    // A figure typed wrongly stays in its box, refused: the amount follows
    // the quantity the box holds, and OK names the box in its own words.
    void okRefusesAFigureTypedWrongly_data() { addTradeRows(); }
    void okRefusesAFigureTypedWrongly()
    {
        const Trade t = fetchTrade();
        struct Case { const char *box, *typed, *amount, *message; };
        // 100.5 was 1005 (an amount of 2512.5); 21 digits of fee were sent as 1E20.
        const Case cases[] = {{"edtSl", "100.5", "250", "数量只能输入整数"},
                              {"edtFy", "100000000000000000000", "250", "费用不能大于9999999999999999.99"}};
        for (const Case &c : cases) {
            // A new store and recorder for each case, so that "(not sent)" below speaks of this
            // case alone.
            Host host;
            QVERIFY2(host.open(), qPrintable(host.store.error));
            MsgBoxSeam::ScopedRecording boxes;
            SetCurrentUserID(Maker);
            SetCurrentAccountBook(QStringLiteral("1000"));
            struct Look { QString amount, shown; bool focused = false; int result = -1; } look;
            DialogDriver::run<TMmSetFrm>(
                [&] { return t.debt ? qvZqmmSet::AddRecord(1, t.isBuy) : qvGqmmSet::AddRecord(1, t.isBuy); },
                [&](TMmSetFrm *d) {
                    // The callback is passed directly, not through withDialog, because OK has to
                    // be refused here. It presses OK itself, looks at what is left and closes the
                    // dialog with mrCancel.
                    d->show();
                    d->cbbHYDM->setCurrentIndex(0);
                    typeInto(d->edtJg, QStringLiteral("2.5"));
                    typeInto(d->edtSl, QStringLiteral("100"));
                    TCurrencyEdit *box = d->findChild<TCurrencyEdit *>(QString::fromLatin1(c.box));
                    typeInto(box, QString::fromLatin1(c.typed));
                    look.amount = d->edtJe->Text();
                    // The qualified call reads the characters standing in the line edit, not the
                    // figure the currency box makes of them. The wrong entry must stay visible for
                    // the user to correct.
                    look.shown = box->QLineEdit::text();
                    look.result = DialogDriver::pressOK(d);
                    look.focused = d->focusWidget() == box;
                    return int(mrCancel);
                });
            QCOMPARE(look.amount, QString::fromLatin1(c.amount));
            QCOMPARE(look.shown, QString::fromLatin1(c.typed));
            QCOMPARE(look.result, int(mrNone));
            // The messages of the table leave out the direction, which the dialog puts in front,
            // so one text serves buy and sell.
            QCOMPARE(MsgBoxSeam::last().text, t.word() + QString::fromUtf8(c.message));
            QVERIFY2(look.focused, c.box);
            QCOMPARE(host.recorder.last(t.prefix() + "_Add"), QStringLiteral("(not sent)"));
        }
    }

    // A sheet's figure goes in as written or is the row's problem: never
    // rounded, never in exponent form.
    void importReadsFiguresAsWritten_data()
    {
        QTest::addColumn<int>("column");     // 4 price, 5 quantity, 6 fee
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("numberCell");
        QTest::addColumn<QString>("outcome");   // the request's figures, or the row's problem
        // The price times 100 moves the point by two places, and the amount must still show all
        // sixteen digits.
        QTest::newRow("a price of sixteen digits") << 4 << "12345678901234.56" << false
                                                   << "jg=\"12345678901234.56\" sl=\"100\" je=\"1234567890123456\" fy=\"1.5\"";
        // The exponent form is accepted as input, but the request has to spell the number out in
        // full.
        QTest::newRow("a fee in exponent form") << 6 << "1E15" << false
                                                << "jg=\"2.5\" sl=\"100\" je=\"250\" fy=\"1000000000000000\"";
        QTest::newRow("a fee as a number cell") << 6 << "1000000000000000" << true
                                                << "jg=\"2.5\" sl=\"100\" je=\"250\" fy=\"1000000000000000\"";
        QTest::newRow("a fee past the capacity") << 6 << "1E20" << false << "买入费用不能大于9999999999999999.99";
        QTest::newRow("a quantity with a fraction") << 5 << "100.5" << false << "买入数量只能是整数";
        // 2.555 is refused and not rounded to two decimals, so the stored price can never differ
        // from the one in the sheet.
        QTest::newRow("a price with three decimals") << 4 << "2.555" << false << "买入价格最多2位小数";
        // The check is on the value and not on how it is written: 100.000 is the whole number 100
        // and goes out as such.
        QTest::newRow("trailing zeros are no decimals") << 5 << "100.000" << false
                                                        << "jg=\"2.5\" sl=\"100\" je=\"250\" fy=\"1.5\"";
    }
    void importReadsFiguresAsWritten()
    {
        QFETCH(int, column);
        QFETCH(QString, cell);
        QFETCH(bool, numberCell);
        QFETCH(QString, outcome);
        Host host;
        QVERIFY2(host.open(), qPrintable(host.store.error));
        MsgBoxSeam::ScopedRecording boxes;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("trades.xlsx"));
        QStringList cells{"1000", "HT0002", "20191227", "2.5", "100", "1.5", "交易性金融资产"};
        // Puts the cell under test into a row that is otherwise good, so a refusal can only be
        // about this cell.
        cells[column - 1] = cell;
        SheetCells how;
        how.numbers = numberCell;
        how.textColumns = {0, 1, 2, 3, 4, 5, 6};
        // The other columns stay text. When numberCell is set, only the column under test is
        // written as a number cell, and codes and the date keep their form.
        how.textColumns.removeAll(column - 1);
        QVERIFY(WriteSheet(file, {{"账套"}, cells}, how));
        // Category 1102 is the equity buy, which is why the expected messages speak of a buy.
        Session s(Maker, 1102);
        FileDialogSeam::clear();
        FileDialogSeam::setNextFileName(file);
        s.window->acImport->Execute();
        if (outcome.startsWith(QLatin1String("jg="))) {
            QCOMPARE(MsgBoxSeam::last().text, QStringLiteral("文件中共有1条记录，成功导入1条"));
            const QString sent = host.recorder.last("Gqmm_Add");
            QVERIFY2(sent.contains(outcome), qPrintable(sent));
        } else {
            QCOMPARE(MsgBoxSeam::last().text, "文件中共有1条记录，成功导入0条，导入失败1条，信息如下：\r\n读取数据第2行出错：" + outcome);
            QCOMPARE(host.recorder.last("Gqmm_Add"), QStringLiteral("(not sent)"));
        }
    }

    // OK checks in order and focuses the control at fault; the dialog stays open.
    void okNamesTheFirstMissingValue_data()
    {
        QTest::addColumn<bool>("debt");
        QTest::addColumn<QString>("book");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // With 1002 as the current book the dialog opens with no book chosen. Price and quantity
        // are empty too, so this row also shows that the book is checked first.
        QTest::newRow("no book") << false << "1002" << "" << "账套不能为空" << "cmbZT";
        QTest::newRow("no price") << false << "1000" << "" << "买入价格不能为0" << "edtJg";
        // The price is given so that the check moves on to the next figure. In the row before,
        // both are missing and the price is the one named.
        QTest::newRow("no quantity") << true << "1000" << "1.5" << "买入数量不能为0" << "edtSl";
    }
    void okNamesTheFirstMissingValue()
    {
        QFETCH(bool, debt);
        QFETCH(QString, book);
        QFETCH(QString, price);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Host host;
        QVERIFY2(host.open(), qPrintable(host.store.error));
        MsgBoxSeam::ScopedRecording boxes;
        SetCurrentUserID(Maker);
        SetCurrentAccountBook(book);
        int result = -1;
        bool focused = false;
        // The third row runs the debt dialog, so the order of the checks is seen in both kinds.
        DialogDriver::run<TMmSetFrm>([&] { return debt ? qvZqmmSet::AddRecord(1, true) : qvGqmmSet::AddRecord(1, true); },
                                     [&](TMmSetFrm *d) {
                                         d->show();
                                         if (!price.isEmpty())
                                             typeInto(d->edtJg, price);
                                         result = DialogDriver::pressOK(d);
                                         const QWidget *at = d->findChild<QWidget *>(focus);
                                         QWidget *now = d->focusWidget();
                                         // The focus may sit on a part inside the control, such as
                                         // the edit line of a combo box, so an inner widget counts
                                         // as well. Both pointers are tested because either can be
                                         // null.
                                         focused = at && now && (at == now || at->isAncestorOf(now));
                                         return int(mrCancel);
                                     });
        QCOMPARE(result, int(mrNone));
        QCOMPARE(MsgBoxSeam::last().text, message);
        QCOMPARE(MsgBoxSeam::last().flags, 48);
        QVERIFY2(focused, qPrintable(focus));
        QCOMPARE(host.recorder.last(debt ? "Zqmm_Add" : "Gqmm_Add"), QStringLiteral("(not sent)"));
    }

    // JYQS_SFHSTZLX "1" (book 1000) offers the kind's types; "2" (2001) only 金融资产.
    void typeRuleFollowsTheBook_data()
    {
        QTest::addColumn<bool>("debt");
        QTest::addColumn<QString>("book");
        QTest::addColumn<QString>("captions");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("equity by type") << false << "1000" << "交易性金融资产|可供出售金融资产|持有待售金融资产" << false;
        // A book that does not tell types apart has one entry to offer, so the box is locked on
        // it.
        QTest::newRow("equity not by type") << false << "2001" << "金融资产" << true;
        QTest::newRow("debt by type") << true << "1000"
                                      << "持有至到期投资|交易性金融资产|可供出售金融资产|贷款和应收款项|持有金融资产|持有待售金融资产"
                                      << false;
        QTest::newRow("debt not by type") << true << "2001" << "金融资产" << true;
    }
    void typeRuleFollowsTheBook()
    {
        QFETCH(bool, debt);
        QFETCH(QString, book);
        QFETCH(QString, captions);
        QFETCH(bool, readOnly);
        Host host;
        QVERIFY2(host.open(), qPrintable(host.store.error));
        MsgBoxSeam::ScopedRecording boxes;
        SetCurrentUserID(Maker);
        SetCurrentAccountBook(book);
        // The index starts at -2, a value no combo box returns (-1 is an empty choice), so a
        // callback that never ran cannot pass as a result.
        struct Look { QString captions; bool readOnly = false; int index = -2; bool tabStop = false; int color = 0; } look;
        const auto inspect = DialogDriver::inspect<TMmSetFrm>([&](TMmSetFrm *d) {
            look = {d->cbbTzlx->captions().join(QLatin1Char('|')), d->cbbTzlx->ReadOnly(), d->cbbTzlx->currentIndex(),
                    d->cbbTzlx->property("TabStop").toBool(), d->cbbTzlx->property("Color").toInt()};
        });
        DialogDriver::run<TMmSetFrm>([&] { return debt ? qvZqmmSet::AddRecord(1, true) : qvGqmmSet::AddRecord(1, true); },
                                     inspect);
        QCOMPARE(look.captions, captions);
        QCOMPARE(look.readOnly, readOnly);
        // Read-only with the look of one: tinted, skipped by Tab.
        QCOMPARE(look.tabStop, !readOnly);
        QCOMPARE(look.color, readOnly ? TBaseDialogForm::ReadOnlyColor : TBaseDialogForm::EditableColor);
        // The first type is chosen from the start in all four rows, so a trade has a type even if
        // nobody opens the list.
        QCOMPARE(look.index, 0);
        // The contracts are asked for with the current book, by one method for debts and another
        // for equities.
        QCOMPARE(host.recorder.last(debt ? "Hydm_Zq_List" : "Hydm_Wss_List"), "<Param ztbh=\"" + book + "\" />");
    }

    // With the switch "0" the instruments are traded themselves.
    void layoutWithoutContracts_data()
    {
        QTest::addColumn<bool>("debt");
        QTest::newRow("equity") << false;
        QTest::newRow("debt") << true;
    }
    void layoutWithoutContracts()
    {
        QFETCH(bool, debt);
        Host host;
        QVERIFY2(host.open(), qPrintable(host.store.error));
        QString error;
        // The switch is written before the Session is made, since the window and its dialog read
        // it when they set themselves up. Each kind has a switch of its own, so turning off one
        // leaves the other's layout alone.
        QVERIFY(host.store.store->setSysParam(0, debt ? "FBZQZQDMQFHY" : "FBZQGQDMQFHY", "0", &error));
        MsgBoxSeam::ScopedRecording boxes;
        Session s(Maker, debt ? 11102 : 1102);
        // The contract columns are hidden, not removed: FindColumn still finds them, and only
        // Visible changes.
        QCOMPARE(s.frame->FindColumn("VC_HYDM", false)->Visible(), false);
        QCOMPARE(s.frame->FindColumn("VC_HYMC", false)->Visible(), false);
        const QString n = debt ? QStringLiteral("债权") : QStringLiteral("股权");
        struct Look { QString code, name, items; bool marketShown = true; int dateY = 0, height = 0; } look;
        DialogDriver::run<TMmSetFrm>([&] { return s.frame->acAdd->Execute(); },
                                     DialogDriver::inspect<TMmSetFrm>([&](TMmSetFrm *d) {
                                         look = {d->Label8->text(), d->Label4->text(), d->cbbHYDM->captions().join(QLatin1Char('|')),
                                                 d->edtGqdm->isVisibleTo(d), d->dtpRq->y(), d->height()};
                                     }));
        QCOMPARE(look.code, n + "市场代码＊");
        QCOMPARE(look.name, n + "市场名称");
        // The box that offers contracts now lists the market codes themselves, and its label
        // changes to match.
        QCOMPARE(look.items, debt ? QStringLiteral("ZQ0001|ZQ0002") : QStringLiteral("GQ0001|GQ0002"));
        QCOMPARE(look.marketShown, false);
        // Hiding the market code box leaves a gap, so the controls below move up by 30 and the
        // dialog shrinks by 40. For equity the date goes from 125 to 95 and the height from 303 to
        // 263; for a debt it is 119 to 89 and 285 to 245.
        QCOMPARE(look.dateY, (debt ? 119 : 125) - 30);
        QCOMPARE(look.height, (debt ? 285 : 303) - 40);
    }
};

QTEST_MAIN(tst_Trades)
#include "tst_trades.moc"
