// The debts with their contracts and rate schedules end to end: the
// navigation window, the debt frame with its embedded contracts frame, the
// debt dialog with its rate window, and the real store with its
// maker/checker workflow. The demo data hold the fixed-rate debt ZQ0001
// (4, contract ZHY0001, traded) and the floating-rate debt ZQ0002 (5,
// contract ZHY0002, three verified rates).
#include <support/storehost.h>

#include <debt/ZqjbxxSet.h>
#include <debt/qvZqhyForm.h>
#include <debt/qvZqhySet.h>
#include <debt/qvZqjbxxForm.h>

#include <support/dialogdriver.h>
#include <support/msgboxrecording.h>
#include <support/sheetwriter.h>
#include <support/windowdriver.h>

#include "../ratesession.h"

#include <controls/comboboxvalue.h>
#include <controls/filedialogseam.h>
#include <controls/qvcontrols.h>
#include <framework/adodataset.h>
#include <hostintf/msgbox.h>
#include <hostintf/xmloperator.h>

#include <QtTest>

namespace {

// The user numbers the sessions sign in with. Two are needed because one user enters a change and
// the other verifies it.
enum User { Maker = 1, Checker = 2 };

using Boxes = MsgBoxSeam::ScopedRecording;

// A window opened for one user, with its debt frame. field() and number() read the current row of
// the debt list, so a test calls locate() first to say which debt it means. The signed-in user is
// shared by all sessions: one that is used again after another user's session needs
// SetCurrentUserID first.
struct Session : WindowSession<TqvZqjbxxForm>
{
    explicit Session(int user) : WindowSession(user, 11101) {}

    TZqhyForm *contracts() const { return frame->ZqhyForm1; }
    QString field(const char *name) const { return frame->DataSet()->FindField(QString::fromLatin1(name))->AsString(); }
    // The debt's number in the store, the one rates() asks by.
    int number() const { return frame->DataSet()->FindField(QStringLiteral("l_bh"))->AsInteger(); }
    QStringList contractCodes() const
    {
        QStringList codes;
        TADODataSet *ds = contracts()->DataSet();
        // A data set that is not active has no rows to walk, so the answer is an empty list.
        if (!ds->Active())
            return codes;
        // The walk moves the contract list's own cursor and leaves it at the end; the current row
        // of the debt list is not touched.
        for (ds->First(); !ds->Eof(); ds->Next())
            codes << ds->FindField(QStringLiteral("VC_HYDM"))->AsString();
        return codes;
    }
};

// A new debt typed into the add dialog.
void typeDebt(TZqjbxxSet *d, const char *code, const char *name)
{
    // Fills what the new debts of these tests have in common. The rate is left to the caller:
    // edtNll for a fixed debt, cbbJxfs 2 and the rate window for a floating one.
    d->edtGqdm->setText(QString::fromUtf8(code));
    d->edtGqmc->setText(QString::fromUtf8(name));
    d->edtMz->SetValue(100);
    d->cbbQjjj->SetValue(QStringLiteral("0"));
    d->dtpDqrq->SetDate(EncodeDate(2035, 12, 31));
    d->cbbFxfs->SetValue(QStringLiteral("1"));
}

} // namespace

// Each test runs on a StoreHost of its own, made in init() and dropped in cleanup(). The tests
// count on that: several of them change ZQ0002 and yet expect to find it at number 5 with its
// three verified rates.
class tst_DebtBasicInfo : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        host = std::make_unique<StoreHost>();
        QVERIFY2(host->open(), qPrintable(host->error));
        // A handler left by an earlier test must not answer the dialogs of this one.
        ModalSeam::clearHandler();
    }
    // Runs after the test function has returned, so the sessions, which are its locals, are gone
    // before their host.
    void cleanup() { host.reset(); }

    void aFixedAndAFloatingDebtAreAddedAndVerifiedWithTheirRates();
    void anEditIsComparedAndTheRateWindowShowsEachVersion();
    void anEditOfOnlyTheRatesMakesThemTheDebtsPendingChange();
    void aCopyGetsANewNumberAndTheCopiedRates();
    void aDebtIsDeletedOnlyWhenNothingRefersToIt();
    void theContractsFollowTheSelectedDebt();
    void anImportTakesTheValidRowsAndNamesTheFailingOnes();

private:
    // The debt's schedule as the store answers it, "date rate state" rows.
    QString rates(int number)
    {
        // A failed call gives a text that no expected schedule matches, so it cannot pass for a
        // debt without rates, which gives an empty string.
        QString xml;
        if (host->call(Maker, "TGQLL_List", FormatParam(QStringLiteral("<Param mainbh=\"%d\" verify=\"1\"/>"), {number}),
                       nullptr, &xml)
            < 0)
            return QStringLiteral("<failed>");
        return rateList(xml);
    }

    std::unique_ptr<StoreHost> host;
};

void tst_DebtBasicInfo::aFixedAndAFloatingDebtAreAddedAndVerifiedWithTheirRates()
{
    Boxes boxes;
    // Declared outside the block because the maker's session closes before the checker's opens,
    // and the number is needed again to read the schedule after the verification.
    int floating = 0;
    {
        Session maker(Maker);
        QVERIFY(maker.frame);
        RateSession fixed;
        // What is done in the dialog is handed over before run(), as Execute() does not return
        // until the dialog is finished.
        fixed.debt = [](TZqjbxxSet *d) {
            typeDebt(d, "ZQ0010", "海岳科技应收账款债权");
            d->edtNll->SetValue(3.655);
        };
        QVERIFY(fixed.run([&] { return maker.enabled(maker.frame->acAdd) && maker.frame->acAdd->Execute(); }));
        QVERIFY(maker.locate(QStringLiteral("ZQ0010")) >= 0);
        // l_xgbz is the debt's state: 1 for a new debt waiting for the checker, 0 once verified.
        // Further down, 2 is a pending edit and 3 a pending deletion.
        QCOMPARE(maker.field("l_xgbz"), QStringLiteral("1"));
        // The rate keeps its three decimals.
        QCOMPARE(maker.frame->DataSet()->FindField(QStringLiteral("EN_NLL"))->AsFloat(), 3.655);
        // A fixed debt has its rate in its own field and no schedule.
        QCOMPARE(rates(maker.number()), QString());

        RateSession add;
        // One entry for each opening of the rate window. This one adds two rows, and rows below
        // holds the values for them.
        add.openings = {[](TqvGqRateForm *w) { addRate(w); addRate(w); }};
        add.rows = {{EncodeDate(2020, 1, 1), 4.35}, {EncodeDate(2020, 7, 1), 4.1}};
        add.debt = [](TZqjbxxSet *d) {
            typeDebt(d, "ZQ0011", "东岭矿业委托贷款债权");
            d->cbbJxfs->SetValue(QStringLiteral("2"));
            // The click opens the rate window from inside the debt dialog; without it the opening
            // above would never be used.
            d->btnFxllsz->click();
        };
        QVERIFY(add.run([&] { return maker.frame->acAdd->Execute(); }));
        QVERIFY(maker.locate(QStringLiteral("ZQ0011")) >= 0);
        floating = maker.number();
        QCOMPARE(maker.field("L_JXFS"), QStringLiteral("2"));
        // Each entry is date, rate and state. Both are 1 here, waiting with their debt, and read 0
        // after the checker's turn below.
        QCOMPARE(rates(floating), QStringLiteral("20200101 4.35 1|20200701 4.1 1"));
    }
    Session checker(Checker);
    for (const char *code : {"ZQ0010", "ZQ0011"}) {
        QVERIFY(checker.locate(QString::fromLatin1(code)) >= 0);
        RateSession verify;
        QVERIFY(verify.run([&] { return checker.enabled(checker.frame->acVerify) && checker.frame->acVerify->Execute(); }));
        QVERIFY(checker.locate(QString::fromLatin1(code)) >= 0);
        QCOMPARE(checker.field("l_xgbz"), QStringLiteral("0"));
    }
    // The schedule followed its debt.
    QCOMPARE(rates(floating), QStringLiteral("20200101 4.35 0|20200701 4.1 0"));
    QVERIFY2(MsgBoxSeam::shown().isEmpty(), qPrintable(MsgBoxSeam::last().text));

    // An edit that changes nothing, rates included, is the host's to refuse;
    // the dialog stays open.
    Session maker(Maker);
    QVERIFY(maker.locate(QStringLiteral("ZQ0011")) >= 0);
    RateSession nothing;
    nothing.debt = [](TZqjbxxSet *d) { d->btnFxllsz->click(); };
    nothing.run([&] { return maker.frame->acEdit->Execute(); });
    // mrNone shows that the dialog was not closed by the refused confirmation; the result of run()
    // is left unchecked for that reason.
    QCOMPARE(nothing.debtResult, int(mrNone));
    QCOMPARE(MsgBoxSeam::last().text, QStringLiteral("记录没有修改"));
    QCOMPARE(MsgBoxSeam::last().caption, QStringLiteral("债权基本信息_编辑"));
    QCOMPARE(MsgBoxSeam::last().flags, 16);
}

void tst_DebtBasicInfo::anEditIsComparedAndTheRateWindowShowsEachVersion()
{
    Boxes boxes;
    // The schedule of ZQ0002 before any change. It is expected twice: as what the first edit
    // starts from, and as the original the checker can look at.
    const QString verified = QStringLiteral("20190901 4.35 0|20200301 4.15 0|20200901 4.05 0");
    {
        Session maker(Maker);
        QVERIFY(maker.locate(QStringLiteral("ZQ0002")) >= 0);
        RateSession edit;
        edit.openings = {addRate};
        edit.rows = {{EncodeDate(2021, 3, 1), 3.95}};
        edit.debt = [](TZqjbxxSet *d) {
            d->edtGqmc->setText(QStringLiteral("远景置业委托贷款债权（展期）"));
            d->btnFxllsz->click();
        };
        QVERIFY(edit.run([&] { return maker.frame->acEdit->Execute(); }));
        // given holds the schedule the window had at each opening, before rows are added, so the
        // new rate of 3.95 is not in it.
        QCOMPARE(edit.given, QStringList{verified});
        QVERIFY(maker.locate(QStringLiteral("ZQ0002")) >= 0);
        QCOMPARE(maker.field("l_xgbz"), QStringLiteral("2"));

        // Edited again, the window starts from the modified version.
        RateSession again;
        again.debt = [](TZqjbxxSet *d) {
            d->btnFxllsz->click();
            // Cancelled, so the version from the first edit is the one the checker gets.
            d->BBtnCancel->click();
        };
        again.run([&] { return maker.frame->acEdit->Execute(); });
        QCOMPARE(again.given.size(), 1);
        // Three separators make four entries: the three verified ones and the one added by the
        // first edit.
        QCOMPARE(again.given.first().count(QLatin1Char('|')), 3);
        QVERIFY(again.given.first().endsWith(QStringLiteral("20210301 3.95 1")));
    }
    Session checker(Checker);
    QVERIFY(checker.locate(QStringLiteral("ZQ0002")) >= 0);
    // Filled while the dialog is open and compared after run(). A failing QCOMPARE returns only
    // from the function it stands in, so inside the callback it would not end the test.
    struct Look
    {
        bool panel = false;
        int nameColor = 0;
        int codeColor = 0;
        QString modifiedName;
        QString originalName;
    } look;
    RateSession verify;
    verify.debt = [&](TZqjbxxSet *d) {
        look.panel = d->VerifyPanel->isVisibleTo(d);
        look.nameColor = d->edtGqmc->FontColor();
        look.codeColor = d->edtGqdm->FontColor();
        look.modifiedName = d->edtGqmc->text();
        d->btnFxllsz->click();          // 查看修改数据
        // The dialog starts on the modified version, which the first opening of the rate window
        // shows. This button switches to the original for the second opening, and RadioButton2
        // goes back to the modified one.
        d->RadioButton1->click();
        look.originalName = d->edtGqmc->text();
        d->btnFxllsz->click();          // 查看原始数据
        d->RadioButton2->click();
    };
    QVERIFY(verify.run([&] { return checker.frame->acVerify->Execute(); }));
    QCOMPARE(look.panel, true);
    // 255 marks a changed field. The name was edited and the code was not, so only the name may
    // have it.
    QCOMPARE(look.nameColor, 255);
    QVERIFY(look.codeColor != 255);
    QCOMPARE(look.modifiedName, QStringLiteral("远景置业委托贷款债权（展期）"));
    QCOMPARE(look.originalName, QStringLiteral("远景置业委托贷款债权"));
    QCOMPARE(verify.modes, (QList<int>{1, 1}));
    // One opening for each version: the first must end with the added rate, the second must be the
    // schedule as it was before the edit.
    QCOMPARE(verify.given.size(), 2);
    QVERIFY(verify.given.at(0).endsWith(QStringLiteral("20210301 3.95 1")));
    QCOMPARE(verify.given.at(1), verified);
    // Verified: the modified schedule is the debt's.
    QCOMPARE(rates(5), QStringLiteral("20190901 4.35 0|20200301 4.15 0|20200901 4.05 0|20210301 3.95 0"));
    QVERIFY(checker.locate(QStringLiteral("ZQ0002")) >= 0);
    QCOMPARE(checker.field("vc_zqjc"), QStringLiteral("远景置业委托贷款债权（展期）"));
    QVERIFY2(MsgBoxSeam::shown().isEmpty(), qPrintable(MsgBoxSeam::last().text));
}

// No field of the dialog changes here, only the schedule, yet the debt itself must go to state 2
// so that the checker gets to verify it. With the schedule unchanged too, the same steps end in a
// refusal, as the first test shows.
void tst_DebtBasicInfo::anEditOfOnlyTheRatesMakesThemTheDebtsPendingChange()
{
    Boxes boxes;
    Session maker(Maker);
    QVERIFY(maker.locate(QStringLiteral("ZQ0002")) >= 0);
    RateSession edit;
    edit.openings = {addRate};
    edit.rows = {{EncodeDate(2021, 3, 1), 3.95}};
    edit.debt = [](TZqjbxxSet *d) { d->btnFxllsz->click(); };
    QVERIFY(edit.run([&] { return maker.frame->acEdit->Execute(); }));
    QVERIFY2(MsgBoxSeam::shown().isEmpty(), qPrintable(MsgBoxSeam::last().text));
    QVERIFY(maker.locate(QStringLiteral("ZQ0002")) >= 0);
    QCOMPARE(maker.field("l_xgbz"), QStringLiteral("2"));
    QVERIFY(rates(5).endsWith(QStringLiteral("20210301 3.95 1")));

}

void tst_DebtBasicInfo::aCopyGetsANewNumberAndTheCopiedRates()
{
    Boxes boxes;
    Session maker(Maker);
    QVERIFY(maker.locate(QStringLiteral("ZQ0002")) >= 0);
    int number = 0;
    RateSession copy;
    copy.debt = [&](TZqjbxxSet *d) {
        // The copy has its number while the dialog is still open. The debt stored later must be
        // found under the same one.
        number = d->RecordId;
        QCOMPARE(d->windowTitle(), QStringLiteral("债权基本信息_复制"));
        d->edtGqdm->setText(QStringLiteral("ZQ0012"));
        d->btnFxllsz->click();
    };
    QVERIFY(copy.run([&] { return maker.enabled(maker.window->actCopy) && maker.window->actCopy->Execute(); }));
    QVERIFY(number > 5);
    // In the window the copied entries have a date and a rate but no state; they get state 1 when
    // the copy is saved.
    QCOMPARE(copy.given, QStringList{QStringLiteral("20190901 4.35|20200301 4.15|20200901 4.05")});
    QVERIFY(maker.locate(QStringLiteral("ZQ0012")) >= 0);
    QCOMPARE(maker.number(), number);
    QCOMPARE(rates(number), QStringLiteral("20190901 4.35 1|20200301 4.15 1|20200901 4.05 1"));
    // The debt that was copied keeps its own schedule, still verified.
    QCOMPARE(rates(5), QStringLiteral("20190901 4.35 0|20200301 4.15 0|20200901 4.05 0"));
    QVERIFY2(MsgBoxSeam::shown().isEmpty(), qPrintable(MsgBoxSeam::last().text));
}

void tst_DebtBasicInfo::aDebtIsDeletedOnlyWhenNothingRefersToIt()
{
    Boxes boxes;
    Session maker(Maker);
    // ZQ0001 has contracts and trades: the store keeps it.
    QVERIFY(maker.locate(QStringLiteral("ZQ0001")) >= 0);
    // Set before Execute(), because the deletion asks for confirmation while it runs.
    MsgBoxSeam::setNextAnswer(IDOK);
    maker.frame->acDel->Execute();
    QCOMPARE(MsgBoxSeam::last().caption, QStringLiteral("删除失败"));
    QVERIFY(maker.locate(QStringLiteral("ZQ0001")) >= 0);
    // A refused deletion leaves no pending change behind: the state is still 0, not 3.
    QCOMPARE(maker.field("l_xgbz"), QStringLiteral("0"));

    // A debt nothing refers to is deleted, its schedule with it.
    RateSession add;
    add.openings = {addRate};
    add.rows = {{EncodeDate(2020, 1, 1), 4.35}};
    add.debt = [](TZqjbxxSet *d) {
        typeDebt(d, "ZQ0013", "待删除债权");
        d->cbbJxfs->SetValue(QStringLiteral("2"));
        d->btnFxllsz->click();
    };
    QVERIFY(add.run([&] { return maker.frame->acAdd->Execute(); }));
    QVERIFY(maker.locate(QStringLiteral("ZQ0013")) >= 0);
    // Kept because the debt can no longer be located once it is deleted, while its schedule still
    // has to be asked for by number.
    const int number = maker.number();
    {
        Session checker(Checker);
        QVERIFY(checker.locate(QStringLiteral("ZQ0013")) >= 0);
        RateSession verify;
        QVERIFY(verify.run([&] { return checker.frame->acVerify->Execute(); }));
    }
    // The user signs in as the maker again.
    SetCurrentUserID(Maker);
    // The maker's list was read before the checker verified the debt, so it is loaded again before
    // the deletion is tried.
    maker.frame->RefreshList();
    QVERIFY(maker.locate(QStringLiteral("ZQ0013")) >= 0);
    MsgBoxSeam::setNextAnswer(IDOK);
    QVERIFY(maker.enabled(maker.frame->acDel));
    maker.frame->acDel->Execute();
    QVERIFY(maker.locate(QStringLiteral("ZQ0013")) >= 0);
    // Deleting a verified debt is a pending change as well: it stays in the list with state 3
    // until the checker verifies the deletion.
    QCOMPARE(maker.field("l_xgbz"), QStringLiteral("3"));
    Session checker(Checker);
    QVERIFY(checker.locate(QStringLiteral("ZQ0013")) >= 0);
    RateSession verify;
    QVERIFY(verify.run([&] { return checker.frame->acVerify->Execute(); }));
    // -1 means not found: after the verification the debt is gone from the list, and the next
    // check finds no rates under its number either.
    QCOMPARE(checker.locate(QStringLiteral("ZQ0013")), -1);
    QCOMPARE(rates(number), QString());
}

void tst_DebtBasicInfo::theContractsFollowTheSelectedDebt()
{
    Boxes boxes;
    Session maker(Maker);
    QVERIFY(!maker.contracts()->isHidden());
    QVERIFY(maker.locate(QStringLiteral("ZQ0001")) >= 0);
    // Selecting the debt with locate() is enough; the contracts frame then lists that debt's
    // contracts and no others.
    QCOMPARE(maker.contractCodes(), QStringList{"ZHY0001"});
    QVERIFY(maker.locate(QStringLiteral("ZQ0002")) >= 0);
    QCOMPARE(maker.contractCodes(), QStringList{"ZHY0002"});
    // The steps type only a code and a name. The debt comes from the selection, and so the new
    // contract turns up under ZQ0002 below.
    QVERIFY(DialogDriver::run<TZqhySet>([&] { return maker.enabled(maker.contracts()->acAdd) && maker.contracts()->acAdd->Execute(); },
                                        DialogDriver::confirm<TZqhySet>([](TZqhySet *d) {
                                            QCOMPARE(d->windowTitle(), QStringLiteral("债权合约信息_新建"));
                                            QCOMPARE(d->cbbBz->GetValue(), QStringLiteral("CNY"));
                                            d->edtHydm->setText(QStringLiteral("ZHY0003"));
                                            d->edtHymc->setText(QStringLiteral("远景置业委托贷款二期"));
                                        })));
    QVERIFY(maker.locate(QStringLiteral("ZQ0002")) >= 0);
    QStringList codes = maker.contractCodes();
    // Sorted because the order in which the contracts are listed is not what is checked.
    codes.sort();
    QCOMPARE(codes, (QStringList{"ZHY0002", "ZHY0003"}));
    QVERIFY2(MsgBoxSeam::shown().isEmpty(), qPrintable(MsgBoxSeam::last().text));
}

void tst_DebtBasicInfo::anImportTakesTheValidRowsAndNamesTheFailingOnes()
{
    const QString path = host->dir.filePath(QStringLiteral("debts.xlsx"));
    // The headings are row 1 of the sheet, so the three records are rows 2 to 4, and the message
    // counts the failures by these row numbers.
    QVERIFY(WriteSheet(path, {{"账套", "代码", "名称", "币种", "面值", "发行方", "发行日期", "全价净价", "年利率", "起息日",
                               "到期日", "首次付息日", "付息频率", "计算方法", "SPPI", "贷款"},
                              {"1000", "ZQ0020", "导入一", "CNY_人民币", "100", "甲公司", "20200101", "净价", "3.655", "20200101",
                               "20230101", "", "按年付息", "按实际天数计息（2.29计息）", "通过", "否"},
                              {"1000", "ZQ0021", "导入二", "CNY_人民币", "100", "", "20200101", "净价", "4", "20200101",
                               "20230101", "", "每日付息", "按实际天数计息（2.29计息）", "通过", "否"},
                              {"1000", "ZQ0001", "重复代码", "CNY_人民币", "100", "", "20200101", "净价", "4", "20200101",
                               "20230101", "", "按年付息", "按实际天数计息（2.29计息）", "未经测试", "否"}}));
    Boxes boxes;
    Session maker(Maker);
    FileDialogSeam::clear();
    // Stands in for the user's choice in the file dialog, so it has to be set before the import is
    // executed.
    FileDialogSeam::setNextFileName(path);
    QVERIFY(maker.enabled(maker.window->acImport));
    maker.window->acImport->Execute();
    const QString message = MsgBoxSeam::last().text;
    // Row 3 fails while it is read, as 每日付息 is not a known frequency. Row 4 can be read but not
    // imported, since ZQ0001 exists already. Only the start of the message is compared, so the
    // reason given for row 4 is left open.
    QVERIFY2(message.startsWith(QStringLiteral("文件中共有3条记录，成功导入1条，导入失败2条，信息如下：\r\n"
                                               "读取数据第3行出错：没有付息频率每日付息对应的[付息频率]信息\r\n"
                                               "导入第4行数据失败：")),
             qPrintable(message));
    QVERIFY(maker.locate(QStringLiteral("ZQ0020")) >= 0);
    // An imported debt waits for the checker just like one typed into the dialog.
    QCOMPARE(maker.field("l_xgbz"), QStringLiteral("1"));
    QCOMPARE(maker.frame->DataSet()->FindField(QStringLiteral("EN_NLL"))->AsFloat(), 3.655);
    // The rate came with the sheet and the debt has 0 here, where the floating debts above have 2.
    QCOMPARE(maker.field("L_JXFS"), QStringLiteral("0"));
}

QTEST_MAIN(tst_DebtBasicInfo)
#include "tst_basicinfo.moc"
